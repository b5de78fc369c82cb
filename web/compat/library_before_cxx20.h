// The few C++20 library parts the layers use that emscripten's libc++ (13) lacks, given to every
// file of the web build: the ranges algorithms in their plain forms and make_unique_for_overwrite.
// A later libc++ has them, and then this adds nothing.
#pragma once

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <type_traits>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 15000

namespace std {

template <typename T>
requires(!is_array_v<T>) unique_ptr<T> make_unique_for_overwrite() { return unique_ptr<T>(new T); }

namespace ranges {

struct KelpoIdentity
{
    template <typename T>
    constexpr T&& operator()(T&& value) const noexcept
    {
        return std::forward<T>(value);
    }
};

template <typename Range, typename Value, typename Projection = KelpoIdentity>
constexpr auto find(Range&& range, const Value& value, Projection projection = {})
{
    return std::find_if(std::begin(range), std::end(range),
        [&](const auto& element) { return std::invoke(projection, element) == value; });
}

template <typename Range, typename Predicate>
constexpr bool any_of(Range&& range, Predicate predicate)
{
    return std::any_of(std::begin(range), std::end(range), predicate);
}

template <typename Range, typename Value>
constexpr auto lower_bound(Range&& range, const Value& value)
{
    return std::lower_bound(std::begin(range), std::end(range), value);
}

template <typename Range, typename Compare = std::less<>, typename Projection = KelpoIdentity>
constexpr void sort(Range&& range, Compare compare = {}, Projection projection = {})
{
    std::sort(std::begin(range), std::end(range), [&](const auto& first, const auto& second) {
        return std::invoke(
            compare, std::invoke(projection, first), std::invoke(projection, second));
    });
}

} // namespace ranges
} // namespace std

#endif

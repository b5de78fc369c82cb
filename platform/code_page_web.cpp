// Code pages through the browser's own decoders, and the user's from the browser's language.
#include "platform/code_page.h"
#include "platform/code_page_system.h"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <memory>

namespace platform {
namespace {

// JavaScript, which clang-format would take for C++.
// clang-format off
// The bytes decoded by the browser's TextDecoder for Windows' code page (windows-874 to
// windows-1258, Shift_JIS for 932, GBK, EUC-KR as Windows extends it, Big5), refusing what the
// code page does not define; a malloc'ed UTF-8 text of *textLength bytes, or null.
EM_JS(char*, KelpoDecodeCodePage,
    (int codePage, const unsigned char* bytes, int length, int* textLength), {
    const text = Module.kelpoDecode(codePage, HEAPU8.subarray(bytes, bytes + length));
    if (text === null)
        return 0;
    const size = lengthBytesUTF8(text) + 1;
    const copy = _malloc(size);
    stringToUTF8(text, copy, size);
    HEAP32[textLength >> 2] = size - 1;
    return copy;
});

// The text in the code page, from a table built by decoding every byte sequence the code page
// has: the browser has decoders of code pages only. A malloc'ed buffer of *length bytes, or null
// for a character without a form there.
EM_JS(unsigned char*, KelpoEncodeCodePage, (int codePage, const char* text, int* length), {
    const bytes = Module.kelpoEncode(codePage, UTF8ToString(text));
    if (bytes === null)
        return 0;
    const copy = _malloc(bytes.length + 1);
    HEAPU8.set(bytes, copy);
    HEAP32[length >> 2] = bytes.length;
    return copy;
});

// The browser's language as BCP 47 tags it ("ru-RU", "sr-Latn-RS", "zh-Hant"); a malloc'ed text.
EM_JS(char*, KelpoBrowserLanguage, (), {
    const language = (typeof navigator !== 'undefined' && navigator.language) || "";
    const size = lengthBytesUTF8(language) + 1;
    const copy = _malloc(size);
    stringToUTF8(language, copy, size);
    return copy;
});
// clang-format on

struct TFree
{
    void operator()(void* memory) const noexcept { std::free(memory); }
};

} // namespace

std::optional<std::string> SystemUtf8FromCodePage(int codePage, std::string_view bytes)
{
    int length = 0;
    const std::unique_ptr<char, TFree> text(KelpoDecodeCodePage(codePage,
        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()),
        &length));
    if (!text)
        return std::nullopt;
    return std::string(text.get(), length);
}

std::optional<std::string> SystemCodePageFromUtf8(int codePage, std::string_view text)
{
    const std::string terminated(text);
    int length = 0;
    const std::unique_ptr<unsigned char, TFree> bytes(
        KelpoEncodeCodePage(codePage, terminated.c_str(), &length));
    if (!bytes)
        return std::nullopt;
    return std::string(reinterpret_cast<const char*>(bytes.get()), length);
}

int UserAnsiCodePage()
{
    const std::unique_ptr<char, TFree> language(KelpoBrowserLanguage());
    return AnsiCodePageOfLanguageTag(language.get());
}

} // namespace platform

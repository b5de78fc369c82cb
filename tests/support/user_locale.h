// The user's locale for the length of a test, which decides the user's ANSI code page.
#pragma once

#include "platform/code_page.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

// On POSIX systems LANG names the locale, with LC_ALL and LC_CTYPE unset, and the locale need not
// exist on the machine. On Windows the code page is the system's, which a test cannot change:
// there a locale is in effect only when its code page is the one the system has (Wine takes it
// from the locale it runs in).
class TUserLocale
{
public:
    explicit TUserLocale(const std::string& name)
        : Name(name)
    {
#ifndef _WIN32
        ::unsetenv("LC_ALL");
        ::unsetenv("LC_CTYPE");
        ::setenv("LANG", name.c_str(), 1);
#endif
    }
    ~TUserLocale()
    {
#ifndef _WIN32
        for (const auto& [variable, value] : Saved) {
            if (value)
                ::setenv(variable, value->c_str(), 1);
            else
                ::unsetenv(variable);
        }
#endif
    }
    TUserLocale(const TUserLocale&) = delete;
    TUserLocale& operator=(const TUserLocale&) = delete;

    bool InEffect() const
    {
        return platform::UserAnsiCodePage() == platform::AnsiCodePageOfLocale(Name);
    }

private:
    static std::pair<const char*, std::optional<std::string>> Saving(const char* variable)
    {
        const char* value = std::getenv(variable);
        return { variable, value ? std::optional<std::string>(value) : std::nullopt };
    }

    std::string Name;
    const std::pair<const char*, std::optional<std::string>> Saved[3]
        = { Saving("LC_ALL"), Saving("LC_CTYPE"), Saving("LANG") };
};

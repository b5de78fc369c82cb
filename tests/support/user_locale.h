// The user's locale for the length of a test, which decides the user's ANSI code page.
#pragma once

#include "platform/code_page.h"

#include <cstdlib>
#include <optional>
#include <string>

// On POSIX systems the environment names the locale, which need not exist on the machine. On
// Windows the code page is the system's, which a test cannot change: there a locale is in effect
// only when its code page is the one the system has (Wine takes it from the locale it runs in).
class TUserLocale
{
public:
    explicit TUserLocale(const std::string& name)
        : Name(name)
    {
#ifndef _WIN32
        ::setenv("LC_ALL", name.c_str(), 1);
#endif
    }
    ~TUserLocale()
    {
#ifndef _WIN32
        if (Saved)
            ::setenv("LC_ALL", Saved->c_str(), 1);
        else
            ::unsetenv("LC_ALL");
#endif
    }
    TUserLocale(const TUserLocale&) = delete;
    TUserLocale& operator=(const TUserLocale&) = delete;

    bool InEffect() const
    {
        return platform::UserAnsiCodePage() == platform::AnsiCodePageOfLocale(Name);
    }

private:
    static std::optional<std::string> Variable(const char* name)
    {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    }

    std::string Name;
    std::optional<std::string> Saved = Variable("LC_ALL");
};

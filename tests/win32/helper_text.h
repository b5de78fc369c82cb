// Texts between the test helpers that read another program's windows and the Python tests that
// run them: the helpers print what they find as UTF-8, a finding a line, and take paths as UTF-8
// with %XX escapes.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

inline std::string Utf8(std::wstring_view text)
{
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    std::string bytes(
        WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, bytes.data(), static_cast<int>(bytes.size()),
        nullptr, nullptr);
    return bytes;
}

inline std::wstring Wide(std::string_view text)
{
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    std::wstring wide(MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), static_cast<int>(wide.size()));
    return wide;
}

// A path given as UTF-8 with %XX escapes, so that any name passes the command line intact.
inline std::string Unescaped(std::string_view text)
{
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            bytes += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            bytes += text[i];
        }
    }
    return bytes;
}

// Line breaks written so that one finding stays on one line.
inline std::string Escaped(std::string_view text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

// Ends the helper, saying why on standard error, with its own name: each helper has one.
[[noreturn]] void Fail(const char* what);

// The window's text, asked of the program that owns it; nothing when it does not answer.
inline std::optional<std::wstring> WindowText(HWND window)
{
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 10000, &length))
        return std::nullopt;
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
        SMTO_NORMAL, 10000, &copied);
    text.resize(copied);
    return text;
}

// The window's text, or the end of the helper, saying what did not answer.
inline std::wstring TextOrFail(HWND window, const char* what)
{
    auto text = WindowText(window);
    if (!text)
        Fail(what);
    return *text;
}

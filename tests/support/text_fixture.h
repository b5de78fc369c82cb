// Figure-like contents for tests.
#pragma once

#include <string>

// Printable text, different for every salt, so that no difference can leave 0..255.
inline std::string Text(std::size_t length, unsigned salt)
{
    std::string text(length, ' ');
    unsigned state = salt * 2654435761u + 1;
    for (auto& c : text) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(' ' + (state >> 16) % 95);
    }
    return text;
}

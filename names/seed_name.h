// The seed name rule: the bytes a difference file records for its seed's file name, which seed
// names they accept, and how they read. Windows records and compares the name in the ANSI code
// page of the machine, Windows-1252 on Western machines, 1251 on Russian ones, 932 on Japanese
// ones; Linux holds names as bytes, normally UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace names {

// The bytes Encode records for a seed's file name, given as the file system holds it: the name
// written in codePage when every character of it has a form there, else in Windows-1252 when it
// has one there, else the name's own bytes. ASCII names are recorded unchanged.
std::string RecordedSeedName(std::string_view fileName, int codePage);

// Whether a seed's file name matches the recorded bytes: it is the same bytes, or the recorded
// bytes read in one of Windows' ANSI code pages, as a machine of that language recorded them,
// whether or not they are also valid UTF-8. Exact and case-sensitive.
bool SeedNameMatches(std::string_view fileName, std::string_view recorded);

// The recorded bytes as UTF-8 text to show: the bytes themselves when they are valid UTF-8,
// else read in codePage, the user's, else in Windows-1252. The five bytes Windows-1252 leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) then read as the control characters of the same
// value, U+0081 and so on, as Windows reads them, so that every byte stands for a character.
std::string ReadableSeedName(std::string_view recorded, int codePage);

} // namespace names

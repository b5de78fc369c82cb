// The seed name rule: the bytes a difference file records for its seed's file name, which seed
// names they accept, and how they read. Windows records and compares the name in its ANSI code
// page, Windows-1252 on Western machines; Linux holds names as bytes, normally UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace names {

// Whether the bytes are UTF-8 text: no stray, overlong or surrogate sequence.
bool IsValidUtf8(std::string_view text);

// The bytes Encode records for a seed's file name, given as the file system holds it: the name
// in Windows-1252 when it is valid UTF-8 and every character of it has a Windows-1252 form,
// otherwise the name's own bytes. ASCII names are recorded unchanged.
std::string RecordedSeedName(std::string_view fileName);

// Whether a seed's file name matches the recorded bytes: it is the same bytes or, when the
// recorded bytes are not valid UTF-8, the same bytes as the recorded ones read as Windows-1252
// and written in UTF-8. Exact and case-sensitive.
bool SeedNameMatches(std::string_view fileName, std::string_view recorded);

// The recorded bytes as UTF-8 text to show: the bytes themselves when they are valid UTF-8,
// otherwise read as Windows-1252. The five bytes Windows-1252 leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) read as the control characters of the same value, U+0081 and so on, as
// Windows reads them, so that every byte stands for one character and back.
std::string ReadableSeedName(std::string_view recorded);

} // namespace names

// Text functions on path names. They work on characters only and never touch the file system.
// Both '\' and '/' separate folders, so that a name recorded on Windows splits the same way.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace names {

// The last n characters of the text, or the whole text when it is shorter.
std::string RightChars(std::uint8_t n, std::string_view text);

// From the last '.' of the whole path to its end, dot included: "C:\Figs\Robot.obj" gives
// ".obj", "C:\my.figures\Robot" gives ".figures\Robot". A path without a '.' gives "".
std::string FileExtension(std::string_view path);

// The characters between the last '.' and the nearest separator before it: "Robot" for
// "C:\Figs\Robot.obj". Without a '.' it is the name after the last separator, so that
// FileBaseName + FileExtension is always the name without its folder.
std::string FileBaseName(std::string_view path);

// The folder of a path: the text before its last separator, "C:\Figs" for "C:\Figs\Robot.obj".
// A separator that is the whole folder stays, "/" for "/robot.obj" and "C:\" for
// "C:\robot.obj"; a name without a separator has no folder, "".
std::string FolderOf(std::string_view path);

// The text with copies of ch removed, as the mode letter (any case) selects: R every trailing
// copy, L every leading copy, B both, A every copy anywhere; any other letter changes nothing.
// Mode A counts kept characters in 8 bits and fails with "Range check error" past 254 of them.
std::string StripChar(char mode, char ch, std::string_view text);

} // namespace names

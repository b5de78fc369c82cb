// Failures of file operations and the conversion, carrying the text the user sees.
#pragma once

#include <stdexcept>
#include <string>

namespace platform {

inline constexpr const char* FileNotFoundText = "File not found";
inline constexpr const char* InvalidFilenameText = "Invalid filename";
inline constexpr const char* TooManyOpenFilesText = "Too many open files";
inline constexpr const char* FileAccessDeniedText = "File access denied";
inline constexpr const char* ReadBeyondEndText = "Read beyond end of file";
inline constexpr const char* DiskFullText = "Disk full";
inline constexpr const char* RangeCheckErrorText = "Range check error";
inline constexpr const char* FileAlreadyExistsText = "File already exists";
inline constexpr const char* FileChangedText = "File changed while it was read";
inline constexpr const char* NotEnoughMemoryText = "Not enough memory";

// A failed operation. what() is the failure text exactly as the user sees it
// ("File not found", "I/O error 28"); Path() names the file it concerns, or is empty.
class TFailure : public std::runtime_error
{
public:
    explicit TFailure(const std::string& text, std::string path = {});
    const std::string& Path() const noexcept { return FilePath; }

private:
    std::string FilePath;
};

// The failure text for a system error code (errno on POSIX) other than the ones that depend on the
// path (a missing file or folder): "Too many open files", "File access denied" (also for a folder),
// "Invalid filename" (a name too long, links in a loop), "I/O error n".
std::string SystemFailureText(int errorCode);

} // namespace platform

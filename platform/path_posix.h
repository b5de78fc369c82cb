// Paths and the failures of the system's file calls, shared by the POSIX file code.
#pragma once

#include "platform/failure.h"

#include <string>

namespace platform {

// The folder a path names its file in, "." for a bare name.
std::string FolderOf(const std::string& path);
// The path's last part.
std::string NameOf(const std::string& path);
bool FolderExists(const std::string& path);

// An open or a look-up that failed with the code: a missing file and a missing folder report the
// same code, and the user is told which it is.
TFailure OpenFailure(int errorCode, const std::string& path);
TFailure SystemFailure(int errorCode, const std::string& path);

} // namespace platform

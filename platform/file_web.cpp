// The file layer in a browser's page, which has no file system: the browser hands the engine its
// files as streams (engine/byte_stream.h). A name leads to no file, so opening one fails as a
// missing file does and no output can be created by name.
#include "platform/failure.h"
#include "platform/file.h"

namespace platform {

bool RegularFileExists(const std::string&) { return false; }

std::optional<TFileState> RegularFileState(const std::string&) { return std::nullopt; }

bool SameExistingFile(const std::string&, const std::string&) { return false; }

std::string PathAsOpened(const std::string& path) { return path; }

TInputFile TInputFile::Open(const std::string& path) { throw TFailure(FileNotFoundText, path); }

void TInputFile::CloseQuietly() noexcept { }

void TInputFile::Close() { }

int TInputFile::ReadFromFile(std::span<unsigned char>) { return 0; }

void CheckOutputTarget(const std::string& path, TExistingTarget)
{
    throw TFailure(FileAccessDeniedText, path);
}

TOutputFile TOutputFile::Create(const std::string& path, TExistingTarget)
{
    throw TFailure(FileAccessDeniedText, path);
}

void TOutputFile::Discard() noexcept { }

void TOutputFile::WriteToFile(std::span<const unsigned char>) { }

void TOutputFile::Commit() { }

void TOutputFile::TSystemStateDeleter::operator()(TSystemState*) const noexcept { }

} // namespace platform

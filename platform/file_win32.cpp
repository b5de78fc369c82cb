// The file operations on Windows, through the wide-character functions: the program's paths are
// UTF-8, the system's UTF-16, so that every file name Windows can hold can be opened. Unlike on
// POSIX systems, a symbolic link named as an output's target is replaced, not followed.
#include "platform/failure.h"
#include "platform/file.h"
#include "platform/path_rules_win32.h"
#include "platform/utf16_win32.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include <windows.h>

namespace platform {

// Windows keeps all of an output in its handle and paths.
struct TOutputFile::TSystemState
{
};

void TOutputFile::TSystemStateDeleter::operator()(TSystemState* state) const noexcept
{
    delete state;
}

namespace {

// NoHandle is -1, the value INVALID_HANDLE_VALUE has as a pointer: a failed open's handle.
constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE SystemHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

TFailure SystemFailure(DWORD errorCode, const std::string& path)
{
    return TFailure(SystemFailureText(static_cast<int>(errorCode)), path);
}

// The path as the wide functions take it: absolute, with the "\\?\" prefix that lifts the limit
// of 260 characters, so that a temporary name beside a target never makes a path too long that
// the target itself fits. A device name ("NUL", "\\.\COM1") stays as the system spells it, and
// so does a path given with the prefix, which Windows takes literally: a name in it that ends in
// a dot or a space is opened as it is (PathAsOpened).
std::wstring SystemPath(const std::string& path)
{
    const auto wide = WideText(path);
    if (!wide || wide->empty() || wide->find(L'\0') != std::wstring::npos)
        throw TFailure(InvalidFilenameText, path);
    if (wide->starts_with(L"\\\\?\\"))
        return *wide;
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetFullPathNameW(
            wide->c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0)
            throw SystemFailure(::GetLastError(), path);
        const bool fits = length < full.size();
        full.resize(length);
        if (fits)
            break;
    }
    if (full.starts_with(L"\\\\?\\") || full.starts_with(L"\\\\.\\"))
        return full;
    if (full.starts_with(L"\\\\"))
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

// A handle closed when it goes out of scope, for the files only looked at.
class TScopedHandle
{
public:
    explicit TScopedHandle(HANDLE handle)
        : Handle(handle)
    { }
    ~TScopedHandle()
    {
        if (Handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(Handle);
    }
    TScopedHandle(const TScopedHandle&) = delete;
    TScopedHandle& operator=(const TScopedHandle&) = delete;

    HANDLE Get() const noexcept { return Handle; }
    bool IsOpen() const noexcept { return Handle != INVALID_HANDLE_VALUE; }

private:
    HANDLE Handle;
};

// Opens an existing file, folder or device to look at, not to read or write.
HANDLE OpenToQuery(const std::wstring& systemPath)
{
    return ::CreateFileW(systemPath.c_str(), 0, ShareAll, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// A file on a disk, not a folder, a device or a pipe.
bool IsRegularFile(HANDLE handle, BY_HANDLE_FILE_INFORMATION& information)
{
    return ::GetFileType(handle) == FILE_TYPE_DISK
        && ::GetFileInformationByHandle(handle, &information)
        && (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::int64_t SizeOf(const BY_HANDLE_FILE_INFORMATION& information)
{
    return static_cast<std::int64_t>(information.nFileSizeHigh) << 32 | information.nFileSizeLow;
}

std::int64_t ModifiedTimeOf(const BY_HANDLE_FILE_INFORMATION& information)
{
    const FILETIME& time = information.ftLastWriteTime;
    return static_cast<std::int64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime;
}

// The stamp of an open file; a change time the file system does not keep counts as none.
TFileStamp StampOf(HANDLE file, const BY_HANDLE_FILE_INFORMATION& information)
{
    FILE_BASIC_INFO basic{};
    const bool changeKept
        = ::GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic);
    return { ModifiedTimeOf(information), changeKept ? basic.ChangeTime.QuadPart : 0,
        static_cast<std::int64_t>(information.nNumberOfLinks) };
}

// Whether the file holds a byte at the offset, read without moving the file's position.
bool HoldsByteAt(HANDLE file, std::int64_t offset)
{
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    unsigned char byte;
    DWORD count = 0;
    return ::ReadFile(file, &byte, 1, &count, &at) && count > 0;
}

std::wstring FolderOf(const std::wstring& systemPath)
{
    return systemPath.substr(0, systemPath.find_last_of(L'\\'));
}

std::wstring NameOf(const std::wstring& systemPath)
{
    return systemPath.substr(systemPath.find_last_of(L'\\') + 1);
}

std::wstring TemporaryNameBeside(const std::wstring& systemPath)
{
    static std::atomic<unsigned> counter{ 0 };
    static const unsigned processSalt = std::random_device{}();
    const unsigned unique = processSalt ^ (::GetCurrentProcessId() << 12) ^ counter++;
    wchar_t suffix[16];
    std::swprintf(suffix, 16, L"%08x", unique);
    return FolderOf(systemPath) + L"\\.kelpo-" + suffix + L".tmp";
}

// An unfinished output is marked for deletion from its creation until its commit, so that the
// system removes it whenever the process ends before, even when it is killed. Only the steps
// that create and mark it, and that unmark and move it, leave a named file if the process ends
// in their midst: a console interrupt waits for them.
SRWLOCK OutputSteps = SRWLOCK_INIT;

class TOutputStepsGuard
{
public:
    TOutputStepsGuard() { ::AcquireSRWLockExclusive(&OutputSteps); }
    ~TOutputStepsGuard() { ::ReleaseSRWLockExclusive(&OutputSteps); }
    TOutputStepsGuard(const TOutputStepsGuard&) = delete;
    TOutputStepsGuard& operator=(const TOutputStepsGuard&) = delete;
};

bool MarkForDeletion(HANDLE handle, bool deleted)
{
    FILE_DISPOSITION_INFO disposition = {};
    disposition.DeleteFile = deleted ? TRUE : FALSE;
    return ::SetFileInformationByHandle(
        handle, FileDispositionInfo, &disposition, sizeof disposition);
}

// Runs on the system's thread for console events. The process then ends as it would have; the
// system deletes the marked output as it closes the handles.
BOOL WINAPI EndAfterOutputSteps(DWORD)
{
    // Held until the process ends: no output step begins after this.
    ::AcquireSRWLockExclusive(&OutputSteps);
    return FALSE;
}

} // namespace

void RemoveUnfinishedOutputOnInterrupt(TInterruptDuringCommit)
{
    ::SetConsoleCtrlHandler(EndAfterOutputSteps, TRUE);
}

bool RegularFileExists(const std::string& path)
{
    if (NamesAReservedDevice(path))
        return false;
    try {
        const TScopedHandle file(OpenToQuery(SystemPath(path)));
        BY_HANDLE_FILE_INFORMATION information;
        return file.IsOpen() && IsRegularFile(file.Get(), information);
    } catch (const TFailure&) {
        return false;
    }
}

std::optional<TFileState> RegularFileState(const std::string& path)
{
    if (NamesAReservedDevice(path))
        return std::nullopt;
    try {
        const TScopedHandle file(OpenToQuery(SystemPath(path)));
        BY_HANDLE_FILE_INFORMATION information;
        if (!file.IsOpen() || !IsRegularFile(file.Get(), information))
            return std::nullopt;
        return TFileState{ information.dwVolumeSerialNumber,
            static_cast<std::uint64_t>(information.nFileIndexHigh) << 32
                | information.nFileIndexLow,
            SizeOf(information), ModifiedTimeOf(information),
            StampOf(file.Get(), information).Changed };
    } catch (const TFailure&) {
        return std::nullopt;
    }
}

bool SameExistingFile(const std::string& first, const std::string& second)
{
    // A device is no file, and opening one even to look at it may set it going.
    if (NamesAReservedDevice(first) || NamesAReservedDevice(second))
        return false;
    try {
        const TScopedHandle firstFile(OpenToQuery(SystemPath(first)));
        const TScopedHandle secondFile(OpenToQuery(SystemPath(second)));
        BY_HANDLE_FILE_INFORMATION a;
        BY_HANDLE_FILE_INFORMATION b;
        return firstFile.IsOpen() && secondFile.IsOpen()
            && ::GetFileInformationByHandle(firstFile.Get(), &a)
            && ::GetFileInformationByHandle(secondFile.Get(), &b)
            && a.dwVolumeSerialNumber == b.dwVolumeSerialNumber
            && a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
    } catch (const TFailure&) {
        return false;
    }
}

TInputFile TInputFile::Open(const std::string& path)
{
    if (NamesAReservedDevice(path))
        throw TFailure(FileAccessDeniedText, path);
    // Shared for reading, writing and deletion, so that a run never stops another program from
    // using or replacing the file; a change it makes fails the run when the input is closed.
    const HANDLE handle = ::CreateFileW(SystemPath(path).c_str(), GENERIC_READ, ShareAll, nullptr,
        OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        throw SystemFailure(::GetLastError(), path);
    // A folder fails to open above; a device or pipe has no size to convert.
    BY_HANDLE_FILE_INFORMATION information;
    if (!IsRegularFile(handle, information)) {
        ::CloseHandle(handle);
        throw TFailure(FileAccessDeniedText, path);
    }
    return TInputFile(reinterpret_cast<std::intptr_t>(handle), path, SizeOf(information),
        StampOf(handle, information));
}

namespace {

// A file in the temporary folder that the system removes once it is closed, even when the
// process is killed.
HANDLE TemporaryFileRemovedOnClose()
{
    std::wstring folder(MAX_PATH + 1, L'\0');
    folder.resize(::GetTempPathW(static_cast<DWORD>(folder.size()), folder.data()));
    std::wstring name(MAX_PATH + 1, L'\0');
    if (folder.empty() || !::GetTempFileNameW(folder.c_str(), L"klp", 0, name.data()))
        throw SystemFailure(::GetLastError(), StandardInputName);
    const HANDLE handle = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, ShareAll,
        nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD errorCode = ::GetLastError();
        ::DeleteFileW(name.c_str());
        throw SystemFailure(errorCode, StandardInputName);
    }
    return handle;
}

// Copies what the handle gives, to its end (a pipe ends when its writer closes it), into the file.
void CopyToEnd(HANDLE from, HANDLE to)
{
    std::vector<unsigned char> chunk(TransferChunkSize);
    for (;;) {
        DWORD count = 0;
        if (!::ReadFile(from, chunk.data(), static_cast<DWORD>(chunk.size()), &count, nullptr)) {
            if (::GetLastError() == ERROR_BROKEN_PIPE)
                return;
            throw SystemFailure(::GetLastError(), StandardInputName);
        }
        if (count == 0)
            return;
        DWORD written = 0;
        if (!::WriteFile(to, chunk.data(), count, &written, nullptr))
            throw SystemFailure(::GetLastError(), StandardInputName);
        if (written < count)
            throw TFailure(DiskFullText, StandardInputName);
    }
}

HANDLE Duplicated(HANDLE handle, const char* name)
{
    HANDLE duplicate = nullptr;
    if (!::DuplicateHandle(::GetCurrentProcess(), handle, ::GetCurrentProcess(), &duplicate, 0,
            FALSE, DUPLICATE_SAME_ACCESS))
        throw SystemFailure(::GetLastError(), name);
    return duplicate;
}

} // namespace

TInputFile TInputFile::OpenStandardInput()
{
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    BY_HANDLE_FILE_INFORMATION information;
    LARGE_INTEGER position{};
    HANDLE handle;
    if (input && input != INVALID_HANDLE_VALUE && IsRegularFile(input, information)
        && ::SetFilePointerEx(input, {}, &position, FILE_CURRENT) && position.QuadPart == 0) {
        handle = Duplicated(input, StandardInputName);
    } else {
        handle = TemporaryFileRemovedOnClose();
        try {
            CopyToEnd(input, handle);
        } catch (...) {
            ::CloseHandle(handle);
            throw;
        }
        if (!::SetFilePointerEx(handle, {}, nullptr, FILE_BEGIN)
            || !::GetFileInformationByHandle(handle, &information)) {
            const DWORD errorCode = ::GetLastError();
            ::CloseHandle(handle);
            throw SystemFailure(errorCode, StandardInputName);
        }
    }
    return TInputFile(reinterpret_cast<std::intptr_t>(handle), StandardInputName,
        SizeOf(information), StampOf(handle, information));
}

void TInputFile::CloseQuietly() noexcept
{
    if (Handle.IsOpen())
        ::CloseHandle(SystemHandle(Handle.Get()));
}

// One read from the file; 0 only at its end.
int TInputFile::ReadFromFile(std::span<unsigned char> buffer)
{
    DWORD count = 0;
    if (!::ReadFile(SystemHandle(Handle.Get()), buffer.data(), static_cast<DWORD>(buffer.size()),
            &count, nullptr))
        throw SystemFailure(::GetLastError(), FilePath);
    return static_cast<int>(count);
}

void TInputFile::Close()
{
    const HANDLE handle = SystemHandle(Handle.Release());
    BY_HANDLE_FILE_INFORMATION information;
    const bool measured = ::GetFileInformationByHandle(handle, &information);
    const DWORD measureError = ::GetLastError();
    const TFileStamp stamp = measured ? StampOf(handle, information) : TFileStamp{};
    const bool dataBeyond = HoldsByteAt(handle, SizeAtOpen);
    if (!::CloseHandle(handle))
        throw SystemFailure(::GetLastError(), FilePath);
    if (!measured)
        throw SystemFailure(measureError, FilePath);
    if (SizeOf(information) != SizeAtOpen || stamp.ContentMayDifferFrom(StampAtOpen) || dataBeyond)
        throw TFailure(FileChangedText, FilePath);
}

namespace {

// Where the output goes and whether a file is there to be replaced; refuses as Create would.
struct TTarget
{
    std::wstring Path;
    bool Exists = false;
};

TTarget ResolveTarget(const std::string& path, TExistingTarget existing)
{
    if (NamesAReservedDevice(path))
        throw TFailure(FileAccessDeniedText, path);
    TTarget target{ SystemPath(path) };
    {
        const TScopedHandle file(OpenToQuery(target.Path));
        const DWORD errorCode = ::GetLastError();
        if (!file.IsOpen() && errorCode != ERROR_FILE_NOT_FOUND)
            throw SystemFailure(errorCode, path);
        BY_HANDLE_FILE_INFORMATION information;
        // Only a file is replaced; a folder or a device is refused before anything is written.
        if (file.IsOpen() && !IsRegularFile(file.Get(), information))
            throw TFailure(FileAccessDeniedText, path);
        target.Exists = file.IsOpen();
        if (target.Exists && existing == TExistingTarget::Keep)
            throw TFailure(FileAlreadyExistsText, path);
        // On Windows the attribute, not only the permissions, makes a file read-only.
        if (target.Exists && (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0)
            throw TFailure(FileAccessDeniedText, path);
    }
    if (target.Exists) {
        // Refused as writing to it would be: permissions, or another program holding it.
        const TScopedHandle writable(::CreateFileW(target.Path.c_str(), GENERIC_WRITE, ShareAll,
            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!writable.IsOpen())
            throw SystemFailure(::GetLastError(), path);
    }
    // A name too long for the folder's file system would fail only at the move, after the whole
    // run; the folder's volume tells the limit now.
    const TScopedHandle folder(OpenToQuery(FolderOf(target.Path)));
    DWORD longestName = 0;
    if (folder.IsOpen()
        && ::GetVolumeInformationByHandleW(
            folder.Get(), nullptr, 0, nullptr, &longestName, nullptr, nullptr, 0)
        && NameOf(target.Path).size() > longestName)
        throw TFailure(InvalidFilenameText, path);
    return target;
}

} // namespace

void CheckOutputTarget(const std::string& path, TExistingTarget existing)
{
    ResolveTarget(path, existing);
}

TOutputFile TOutputFile::Create(const std::string& path, TExistingTarget existing)
{
    const TTarget target = ResolveTarget(path, existing);
    const std::wstring& targetPath = target.Path;
    const bool replaces = target.Exists;

    for (;;) {
        std::wstring temporaryPath = TemporaryNameBeside(targetPath);
        HANDLE handle;
        {
            const TOutputStepsGuard steps;
            handle = ::CreateFileW(temporaryPath.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ,
                nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (handle == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_FILE_EXISTS)
                continue;
            if (handle == INVALID_HANDLE_VALUE)
                throw SystemFailure(::GetLastError(), path);
            if (!MarkForDeletion(handle, true)) {
                const DWORD errorCode = ::GetLastError();
                ::CloseHandle(handle);
                ::DeleteFileW(temporaryPath.c_str());
                throw SystemFailure(errorCode, path);
            }
        }
        return TOutputFile(reinterpret_cast<std::intptr_t>(handle), path, Utf8Text(targetPath),
            Utf8Text(temporaryPath), existing, replaces);
    }
}

// The file is still marked for deletion: closing it removes it.
void TOutputFile::Discard() noexcept
{
    if (Handle.IsOpen())
        ::CloseHandle(SystemHandle(Handle.Release()));
}

// One write of all the bytes; the system storing only part of them is a full disk.
void TOutputFile::WriteToFile(std::span<const unsigned char> bytes)
{
    if (bytes.empty())
        return;
    DWORD count = 0;
    if (!::WriteFile(SystemHandle(Handle.Get()), bytes.data(), static_cast<DWORD>(bytes.size()),
            &count, nullptr))
        throw SystemFailure(::GetLastError(), FilePath);
    if (count < bytes.size())
        throw TFailure(DiskFullText, FilePath);
}

TOutputFile TOutputFile::StandardOutput()
{
    const HANDLE handle = Duplicated(::GetStdHandle(STD_OUTPUT_HANDLE), StandardOutputName);
    TOutputFile output(reinterpret_cast<std::intptr_t>(handle), StandardOutputName,
        StandardOutputName, {}, TExistingTarget::Replace, false);
    output.IsStream = true;
    return output;
}

void TOutputFile::CommitStream()
{
    const HANDLE handle = SystemHandle(Handle.Release());
    // A pipe or a console keeps nothing to put on a disk.
    const bool synced = ::GetFileType(handle) != FILE_TYPE_DISK || ::FlushFileBuffers(handle);
    const DWORD syncError = ::GetLastError();
    if (!::CloseHandle(handle) && synced)
        throw SystemFailure(::GetLastError(), FilePath);
    if (!synced)
        throw SystemFailure(syncError, FilePath);
}

void TOutputFile::Commit()
{
    Flush();
    if (IsStream)
        return CommitStream();
    // The content is on the disk before its name leads to it: after a power cut the target holds
    // the old file or the new one whole, never a file cut short or empty.
    if (!::FlushFileBuffers(SystemHandle(Handle.Get())))
        throw SystemFailure(::GetLastError(), FilePath);

    const auto temporaryPath = WideText(TemporaryPath).value();
    const auto targetPath = WideText(TargetPath).value();
    const TOutputStepsGuard steps;
    if (!MarkForDeletion(SystemHandle(Handle.Get()), false))
        throw SystemFailure(::GetLastError(), FilePath);
    const bool closed = ::CloseHandle(SystemHandle(Handle.Release()));
    // Without replacing, the check and the move are one step: a file that appeared meanwhile
    // stays as it is. Written through, the move returns once the new name is on the disk.
    const DWORD flags = MOVEFILE_WRITE_THROUGH
        | (Existing == TExistingTarget::Replace ? MOVEFILE_REPLACE_EXISTING : 0);
    const bool published
        = closed && ::MoveFileExW(temporaryPath.c_str(), targetPath.c_str(), flags);
    const DWORD errorCode = ::GetLastError();
    if (published)
        return;
    ::DeleteFileW(temporaryPath.c_str());
    if (errorCode == ERROR_ALREADY_EXISTS || errorCode == ERROR_FILE_EXISTS)
        throw TFailure(FileAlreadyExistsText, FilePath);
    throw SystemFailure(errorCode, FilePath);
}

} // namespace platform

// The file operations on POSIX systems. An output holds its target's folder open from its
// creation on and makes every name there relative to it: a folder renamed meanwhile still gets
// the output, and no temporary name is ever too long for a path the target fits in.
#include "platform/failure.h"
#include "platform/file.h"
#include "platform/file_testing.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <locale.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace platform {

// The replaced file's owner, group, mode and extended attributes, taken over by its replacement.
struct TKeptAttributes
{
    struct stat Status = {};
    std::vector<std::pair<std::string, std::string>> Extended; // name, value
};

// How a file without a name gets one: by its descriptor, or through the process's view of its
// own descriptors in /proc where linking by descriptor needs a right the user lacks.
enum class TLinkWay { ByDescriptor, ThroughProcessView };

struct TOutputFile::TSystemState
{
    int Folder = -1;
    TLinkWay Link = TLinkWay::ByDescriptor;
    TKeptAttributes Kept; // of the replaced file, if any
};

void TOutputFile::TSystemStateDeleter::operator()(TSystemState* state) const noexcept
{
    if (state->Folder >= 0)
        ::close(state->Folder);
    delete state;
}

namespace {

bool NamedTemporaryFilesOnly = false;

// Tries to find a free temporary name this many times; each try is a fresh random name, so only a
// file system that refuses every name ends there.
constexpr int TemporaryNameAttempts = 100;

// The signals whose default action ends the process. SIGKILL cannot be caught, and SIGXFSZ is
// ignored so that a write past the file-size limit fails as a write.
sigset_t EndingSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signalNumber : { SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS,
             SIGFPE, SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU,
             SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSYS })
        sigaddset(&signals, signalNumber);
    for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber)
        sigaddset(&signals, signalNumber);
    return signals;
}

std::string FolderOf(const std::string& path)
{
    const auto separator = path.find_last_of('/');
    if (separator == std::string::npos)
        return ".";
    if (separator == 0)
        return "/";
    return path.substr(0, separator);
}

std::string NameOf(const std::string& path)
{
    const auto separator = path.find_last_of('/');
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

bool FolderExists(const std::string& path)
{
    struct stat status = {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// A missing file and a missing folder report the same code; the user is told which it is.
TFailure OpenFailure(int errorCode, const std::string& path)
{
    if (errorCode == ENOTDIR || (errorCode == ENOENT && !FolderExists(FolderOf(path))))
        return TFailure(InvalidFilenameText, path);
    if (errorCode == ENOENT)
        return TFailure(FileNotFoundText, path);
    // A socket, or a device with nothing behind it: a node that is no file.
    if (errorCode == ENXIO)
        return TFailure(FileAccessDeniedText, path);
    return TFailure(SystemFailureText(errorCode), path);
}

TFailure SystemFailure(int errorCode, const std::string& path)
{
    return TFailure(SystemFailureText(errorCode), path);
}

int Descriptor(std::intptr_t handle) { return static_cast<int>(handle); }

std::int64_t ModifiedNanoseconds(const struct stat& status)
{
    return static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000
        + status.st_mtim.tv_nsec;
}

// A name in the output's folder that no run may leave behind, kept where a signal handler may
// read it: a fixed buffer, and a flag set only once the buffer holds the whole name.
struct TUnfinishedName
{
    char Name[NAME_MAX + 1];
    volatile std::sig_atomic_t Known = 0;
};

// The folder of the output being written, its named temporary file, and the name its commit
// claims where the file system can neither rename without replacing nor link.
volatile std::sig_atomic_t UnfinishedFolder = -1;
TUnfinishedName UnfinishedTemporary;
TUnfinishedName UnfinishedClaim;

void Remember(TUnfinishedName& slot, int folder, const std::string& name)
{
    slot.Known = 0;
    if (name.size() >= sizeof slot.Name)
        return;
    std::memcpy(slot.Name, name.c_str(), name.size() + 1);
    UnfinishedFolder = folder;
    slot.Known = 1;
}

void Forget(TUnfinishedName& slot) { slot.Known = 0; }

extern "C" void RemoveUnfinishedOutputAndEnd(int signalNumber)
{
    for (TUnfinishedName* slot : { &UnfinishedTemporary, &UnfinishedClaim })
        if (slot->Known)
            ::unlinkat(UnfinishedFolder, slot->Name, 0);
    ::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);
}

// Holds back the ending signals for the few steps in which a name exists that the handler does
// not know of yet, or no longer, so that no moment is left in which one would leave it behind.
// Only single steps are held, never a loop: a signal that came meanwhile ends the process as soon
// as the step is done.
class TInterruptsHeld
{
public:
    TInterruptsHeld()
    {
        const sigset_t signals = EndingSignals();
        ::pthread_sigmask(SIG_BLOCK, &signals, &Previous);
    }
    ~TInterruptsHeld() { ::pthread_sigmask(SIG_SETMASK, &Previous, nullptr); }
    TInterruptsHeld(const TInterruptsHeld&) = delete;
    TInterruptsHeld& operator=(const TInterruptsHeld&) = delete;

private:
    sigset_t Previous;
};

// A fresh name for a temporary file, recognisable as Kelpo's and never the target's own.
std::string TemporaryNameFor(std::string_view targetName)
{
    static std::mt19937_64 random(
        (static_cast<std::uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}());
    for (;;) {
        char digits[17];
        std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(random()));
        std::string name = ".kelpo-" + std::string(digits) + ".tmp";
        if (name != targetName)
            return name;
    }
}

// One character of UTF-8 text, advancing past it; a byte that begins no character stands for
// itself, so that any name can be compared.
char32_t NextCharacter(std::string_view text, std::size_t& at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    const int length = lead < 0x80 ? 1
        : (lead >> 5) == 0x6       ? 2
        : (lead >> 4) == 0xE       ? 3
        : (lead >> 3) == 0x1E      ? 4
                                   : 0;
    if (length <= 1 || at + length > text.size()) {
        ++at;
        return lead;
    }
    char32_t character = lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) {
            ++at;
            return lead;
        }
        character = character << 6 | (next & 0x3F);
    }
    at += length;
    return character;
}

// Whether two names are the same but for case, as exFAT and FAT compare names.
bool EqualIgnoringCase(std::string_view first, std::string_view second)
{
    static const locale_t unicode = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    const auto upper = [](char32_t character) -> char32_t {
        if (unicode)
            return static_cast<char32_t>(::towupper_l(static_cast<wint_t>(character), unicode));
        return character < 0x80 ? static_cast<char32_t>(std::toupper(static_cast<int>(character)))
                                : character;
    };
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < first.size() && j < second.size()) {
        const char32_t a = NextCharacter(first, i);
        const char32_t b = NextCharacter(second, j);
        if (a != b && upper(a) != upper(b))
            return false;
    }
    return i == first.size() && j == second.size();
}

bool FolderLists(const std::string& folder, std::string_view name)
{
    DIR* listing = ::opendir(folder.c_str());
    if (!listing)
        return false;
    bool listed = false;
    while (const dirent* entry = ::readdir(listing))
        if (name == entry->d_name) {
            listed = true;
            break;
        }
    ::closedir(listing);
    return listed;
}

std::vector<std::string> PartsOf(const std::string& absolutePath)
{
    std::vector<std::string> parts;
    std::size_t begin = 1;
    while (begin <= absolutePath.size()) {
        const std::size_t end = std::min(absolutePath.find('/', begin), absolutePath.size());
        if (end > begin)
            parts.push_back(absolutePath.substr(begin, end - begin));
        begin = end + 1;
    }
    return parts;
}

// Whether two paths to existing files of one device, whose file numbers differ, still name one
// folder entry: a file system that ignores case but numbers files by the name they were looked
// up by (exFAT or FAT through FUSE) gives each spelling its own number. Spellings that differ
// in more than case, or that the folder lists both as they are, are two entries.
bool SameEntryInAnotherCase(const std::string& first, const std::string& second)
{
    char firstResolved[PATH_MAX];
    char secondResolved[PATH_MAX];
    if (!::realpath(first.c_str(), firstResolved) || !::realpath(second.c_str(), secondResolved))
        return false;
    const auto firstParts = PartsOf(firstResolved);
    const auto secondParts = PartsOf(secondResolved);
    if (firstParts.size() != secondParts.size())
        return false;
    std::string folder = "/";
    for (std::size_t i = 0; i < firstParts.size(); ++i) {
        const std::string& a = firstParts[i];
        const std::string& b = secondParts[i];
        if (a != b
            && (!EqualIgnoringCase(a, b) || (FolderLists(folder, a) && FolderLists(folder, b))))
            return false;
        folder += (i == 0 ? "" : "/") + a;
    }
    return true;
}

// Where the output goes: the path itself, or the regular file a symbolic link at it leads to, so
// that the link stays. Also tells whether a file is there to be replaced.
struct TTarget
{
    std::string Path;
    bool Exists = false;
    struct stat Status = {};
};

TTarget ResolveTarget(const std::string& path, TExistingTarget existing)
{
    TTarget target{ path };
    struct stat entry = {};
    if (::lstat(path.c_str(), &entry) != 0) {
        if (errno != ENOENT)
            throw OpenFailure(errno, path);
        if (!FolderExists(FolderOf(path)))
            throw TFailure(InvalidFilenameText, path);
        if (NameOf(path).size() > NAME_MAX)
            throw TFailure(InvalidFilenameText, path);
        return target;
    }
    // As cp does, nothing is written through a link that leads nowhere or round in a loop.
    const bool linked = S_ISLNK(entry.st_mode);
    if (linked && ::stat(path.c_str(), &entry) != 0)
        throw TFailure(InvalidFilenameText, path);
    target.Status = entry;
    target.Exists = true;
    // A folder, a device, a pipe or a socket is no file to replace, and is left as it is.
    if (!S_ISREG(target.Status.st_mode))
        throw TFailure(FileAccessDeniedText, path);
    char linkedFile[PATH_MAX];
    if (linked) {
        if (!::realpath(path.c_str(), linkedFile))
            throw TFailure(InvalidFilenameText, path);
        target.Path = linkedFile;
    }
    if (existing == TExistingTarget::Keep)
        throw TFailure(FileAlreadyExistsText, path);
    // Renaming would replace a file the user may not write; refuse as writing to it would.
    if (::access(target.Path.c_str(), W_OK) != 0)
        throw OpenFailure(errno, path);
    return target;
}

// The folder, open for syncing its entries; a folder the user may write but not list is still
// held, only to make names in it.
int OpenFolder(const std::string& folder, const std::string& path)
{
    int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0 && errno == EACCES)
        descriptor = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        throw OpenFailure(errno, path);
    return descriptor;
}

std::vector<std::string> ExtendedAttributeNames(const std::vector<char>& list)
{
    std::vector<std::string> names;
    for (std::size_t at = 0; at < list.size(); at += names.back().size() + 1)
        names.emplace_back(list.data() + at);
    return names;
}

// The names of a file's extended attributes, by path or (descriptor >= 0) by descriptor; none
// where the file system has none.
std::vector<std::string> ExtendedAttributesOf(const std::string& path, int descriptor = -1)
{
    for (;;) {
        const ssize_t size = descriptor >= 0 ? ::flistxattr(descriptor, nullptr, 0)
                                             : ::listxattr(path.c_str(), nullptr, 0);
        if (size <= 0)
            return {};
        std::vector<char> list(static_cast<std::size_t>(size));
        const ssize_t listed = descriptor >= 0
            ? ::flistxattr(descriptor, list.data(), list.size())
            : ::listxattr(path.c_str(), list.data(), list.size());
        if (listed >= 0) {
            list.resize(static_cast<std::size_t>(listed));
            return ExtendedAttributeNames(list);
        }
        if (errno != ERANGE)
            return {};
    }
}

TKeptAttributes AttributesOf(const TTarget& target)
{
    TKeptAttributes kept{ target.Status, {} };
    for (const std::string& name : ExtendedAttributesOf(target.Path)) {
        const ssize_t size = ::getxattr(target.Path.c_str(), name.c_str(), nullptr, 0);
        if (size < 0)
            continue;
        std::string value(static_cast<std::size_t>(size), '\0');
        const ssize_t read
            = ::getxattr(target.Path.c_str(), name.c_str(), value.data(), value.size());
        if (read < 0)
            continue;
        value.resize(static_cast<std::size_t>(read));
        kept.Extended.emplace_back(name, std::move(value));
    }
    return kept;
}

// The replaced file's owner and group, mode and extended attributes (its access list among them)
// for its replacement, as far as the user may set them and the file system keep them: anything
// else is the content's business, not a failure of the run.
void GiveKeptAttributes(int descriptor, const TKeptAttributes& kept, const std::string& path)
{
    // Only root may give a file away; anyone else still keeps the group where they belong to it.
    if (::fchown(descriptor, kept.Status.st_uid, kept.Status.st_gid) != 0) [[maybe_unused]]
        const int groupKept = ::fchown(descriptor, -1, kept.Status.st_gid);
    // After the owner: a change of owner clears the set-user and set-group bits.
    if (::fchmod(descriptor, kept.Status.st_mode & 07777) != 0 && errno != ENOSYS
        && errno != EOPNOTSUPP && errno != EPERM)
        throw SystemFailure(errno, path);
    // An access list the folder handed down to the new file, the replaced file did not have.
    for (const std::string& name : ExtendedAttributesOf({}, descriptor)) {
        const auto sameName = [&](const auto& attribute) { return attribute.first == name; };
        if (std::none_of(kept.Extended.begin(), kept.Extended.end(), sameName))
            ::fremovexattr(descriptor, name.c_str());
    }
    for (const auto& [name, value] : kept.Extended)
        ::fsetxattr(descriptor, name.c_str(), value.data(), value.size(), 0);
}

std::string ProcessViewOf(int descriptor) { return "/proc/self/fd/" + std::to_string(descriptor); }

// Asks whether the unnamed file can be linked in, by linking it to the folder itself: that fails
// in any case, with "exists" only once the right to link was granted.
bool CanLink(int descriptor, int folder, TLinkWay way)
{
    const int result = way == TLinkWay::ByDescriptor
        ? ::linkat(descriptor, "", folder, ".", AT_EMPTY_PATH)
        : ::linkat(AT_FDCWD, ProcessViewOf(descriptor).c_str(), folder, ".", AT_SYMLINK_FOLLOW);
    return result != 0 && errno == EEXIST;
}

// A file without a name in the folder that this process can link in, or -1 where the file
// system has no such files or the process could not give it a name.
int CreateUnnamedFile(TOutputFile::TSystemState& system, mode_t mode, const std::string& path)
{
    if (NamedTemporaryFilesOnly)
        return -1;
    int descriptor;
    do
        descriptor = ::openat(system.Folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)
            return -1;
        throw OpenFailure(errno, path);
    }
    for (const TLinkWay way : { TLinkWay::ByDescriptor, TLinkWay::ThroughProcessView })
        if (CanLink(descriptor, system.Folder, way)) {
            system.Link = way;
            return descriptor;
        }
    ::close(descriptor);
    return -1;
}

int CreateNamedFile(const TOutputFile::TSystemState& system, const std::string& targetName,
    mode_t mode, const std::string& path, std::string& temporaryName)
{
    for (int attempt = 0; attempt < TemporaryNameAttempts; ++attempt) {
        std::string name = TemporaryNameFor(targetName);
        const TInterruptsHeld held;
        const int descriptor
            = ::openat(system.Folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (descriptor >= 0) {
            Remember(UnfinishedTemporary, system.Folder, name);
            temporaryName = std::move(name);
            return descriptor;
        }
        if (errno != EEXIST && errno != EINTR)
            throw OpenFailure(errno, path);
    }
    throw SystemFailure(EEXIST, path);
}

// Gives the unnamed file a name; false, with the code, when that fails (EEXIST: it exists).
bool LinkUnnamedFile(int descriptor, const TOutputFile::TSystemState& system,
    const std::string& name, int& errorCode)
{
    const int result = system.Link == TLinkWay::ByDescriptor
        ? ::linkat(descriptor, "", system.Folder, name.c_str(), AT_EMPTY_PATH)
        : ::linkat(AT_FDCWD, ProcessViewOf(descriptor).c_str(), system.Folder, name.c_str(),
            AT_SYMLINK_FOLLOW);
    errorCode = result == 0 ? 0 : errno;
    return result == 0;
}

// Links the file under a temporary name and renames that over the target. Each attempt is held
// from the link to the rename, so that the temporary name is never left behind.
bool ReplaceWithUnnamedFile(int descriptor, const TOutputFile::TSystemState& system,
    const std::string& targetName, int& errorCode)
{
    for (int attempt = 0; attempt < TemporaryNameAttempts; ++attempt) {
        const std::string temporaryName = TemporaryNameFor(targetName);
        const TInterruptsHeld held;
        if (!LinkUnnamedFile(descriptor, system, temporaryName, errorCode)) {
            if (errorCode == EEXIST)
                continue;
            return false;
        }
        if (::renameat(system.Folder, temporaryName.c_str(), system.Folder, targetName.c_str())
            == 0)
            return true;
        errorCode = errno;
        ::unlinkat(system.Folder, temporaryName.c_str(), 0);
        return false;
    }
    errorCode = EEXIST;
    return false;
}

// Linking refuses a name that exists, so a file that appeared during the run is never replaced
// unasked.
void LinkInAndClose(int descriptor, const TOutputFile::TSystemState& system,
    const std::string& targetName, TExistingTarget existing, const std::string& path)
{
    int errorCode = 0;
    bool linked = LinkUnnamedFile(descriptor, system, targetName, errorCode);
    if (!linked && errorCode == EEXIST && existing == TExistingTarget::Replace)
        linked = ReplaceWithUnnamedFile(descriptor, system, targetName, errorCode);
    const bool closed = ::close(descriptor) == 0;
    if (!linked && errorCode == EEXIST)
        throw TFailure(FileAlreadyExistsText, path);
    if (!linked)
        throw SystemFailure(errorCode, path);
    if (!closed)
        throw SystemFailure(errno, path);
}

bool CannotLink(int errorCode)
{
    return errorCode == EPERM || errorCode == EOPNOTSUPP || errorCode == ENOSYS
        || errorCode == EMLINK;
}

// Moves the temporary file to the target's name only if no file has that name. Where the file
// system has neither a rename that refuses to replace nor links, the name is first claimed by
// creating an empty file there, which fails if one exists, and the rename then replaces only
// that. Returns false with the code on failure; temporaryNameStays tells whether the temporary
// name is still there to remove.
bool PublishWithoutReplacing(const TOutputFile::TSystemState& system,
    const std::string& temporaryName, const std::string& targetName, int& errorCode,
    bool& temporaryNameStays)
{
    const int folder = system.Folder;
    temporaryNameStays = true;
    if (::renameat2(folder, temporaryName.c_str(), folder, targetName.c_str(), RENAME_NOREPLACE)
        == 0) {
        temporaryNameStays = false;
        return true;
    }
    errorCode = errno;
    if (errorCode != EINVAL && errorCode != ENOSYS && errorCode != EOPNOTSUPP)
        return false;
    if (::linkat(folder, temporaryName.c_str(), folder, targetName.c_str(), 0) == 0)
        return true;
    errorCode = errno;
    if (!CannotLink(errorCode))
        return false;

    const TInterruptsHeld held;
    const int claim
        = ::openat(folder, targetName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (claim < 0) {
        errorCode = errno;
        return false;
    }
    Remember(UnfinishedClaim, folder, targetName);
    ::close(claim);
    const bool renamed = ::renameat(folder, temporaryName.c_str(), folder, targetName.c_str()) == 0;
    errorCode = errno;
    if (!renamed)
        ::unlinkat(folder, targetName.c_str(), 0);
    Forget(UnfinishedClaim);
    temporaryNameStays = !renamed;
    return renamed;
}

void RenameInAndClose(int descriptor, const TOutputFile::TSystemState& system,
    const std::string& temporaryName, const std::string& targetName, TExistingTarget existing,
    const std::string& path)
{
    const bool closed = ::close(descriptor) == 0;
    int errorCode = errno;
    bool published = false;
    bool temporaryNameStays = true;
    if (closed && existing == TExistingTarget::Keep) {
        published = PublishWithoutReplacing(
            system, temporaryName, targetName, errorCode, temporaryNameStays);
    } else if (closed) {
        published
            = ::renameat(system.Folder, temporaryName.c_str(), system.Folder, targetName.c_str())
            == 0;
        temporaryNameStays = !published;
        errorCode = errno;
    }
    {
        const TInterruptsHeld held;
        if (temporaryNameStays)
            ::unlinkat(system.Folder, temporaryName.c_str(), 0);
        Forget(UnfinishedTemporary);
    }
    if (!published && errorCode == EEXIST)
        throw TFailure(FileAlreadyExistsText, path);
    if (!published)
        throw SystemFailure(errorCode, path);
}

// The new name on the disk as well as the content it names. A folder that cannot be synced (held
// without the right to list it, or on a file system that does not sync folders) is taken as is.
void SyncFolder(int folder, const std::string& path)
{
    if (::fsync(folder) != 0 && errno != EBADF && errno != EINVAL && errno != EROFS)
        throw SystemFailure(errno, path);
}

} // namespace

namespace testing {

void UseNamedTemporaryFiles() { NamedTemporaryFilesOnly = true; }

} // namespace testing

void RemoveUnfinishedOutputOnInterrupt()
{
    const sigset_t ending = EndingSignals();
    for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
        if (sigismember(&ending, signalNumber) != 1)
            continue;
        struct sigaction previous = {};
        if (::sigaction(signalNumber, nullptr, &previous) != 0 || previous.sa_handler != SIG_DFL
            || (previous.sa_flags & SA_SIGINFO) != 0)
            continue;
        struct sigaction cleanup = {};
        cleanup.sa_handler = RemoveUnfinishedOutputAndEnd;
        cleanup.sa_mask = ending;
        ::sigaction(signalNumber, &cleanup, nullptr);
    }
    // A write past the limit then fails with EFBIG and the run cleans up as after any failure.
    ::signal(SIGXFSZ, SIG_IGN);
}

bool RegularFileExists(const std::string& path)
{
    struct stat status = {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool SameExistingFile(const std::string& first, const std::string& second)
{
    struct stat firstStatus = {};
    struct stat secondStatus = {};
    if (::stat(first.c_str(), &firstStatus) != 0 || ::stat(second.c_str(), &secondStatus) != 0
        || firstStatus.st_dev != secondStatus.st_dev)
        return false;
    return firstStatus.st_ino == secondStatus.st_ino || SameEntryInAnotherCase(first, second);
}

TInputFile TInputFile::Open(const std::string& path)
{
    // A device is not even opened: opening one may already set it going.
    struct stat status = {};
    if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
        throw TFailure(FileAccessDeniedText, path);
    int descriptor;
    // Without O_NONBLOCK, opening a pipe put in the file's place meanwhile would wait for a
    // writer before it could be refused.
    do
        descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0)
        throw OpenFailure(errno, path);
    if (::fstat(descriptor, &status) != 0) {
        const int errorCode = errno;
        ::close(descriptor);
        throw SystemFailure(errorCode, path);
    }
    // Only a regular file has a size to convert: a pipe or a device would give none.
    if (!S_ISREG(status.st_mode)) {
        ::close(descriptor);
        throw TFailure(FileAccessDeniedText, path);
    }
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    // Every input is read once from start to end: the system may read further ahead, which is
    // what keeps a disk busy while the run converts. Only a hint, so its outcome does not count.
    ::posix_fadvise(descriptor, 0, 0, POSIX_FADV_SEQUENTIAL);
    return TInputFile(descriptor, path, status.st_size, ModifiedNanoseconds(status));
}

void TInputFile::CloseQuietly() noexcept
{
    if (Handle.IsOpen())
        ::close(Descriptor(Handle.Get()));
}

// One read from the file; 0 only at its end.
int TInputFile::ReadFromFile(std::span<unsigned char> buffer)
{
    ssize_t count;
    do
        count = ::read(Descriptor(Handle.Get()), buffer.data(), buffer.size());
    while (count < 0 && errno == EINTR);
    if (count < 0)
        throw SystemFailure(errno, FilePath);
    return static_cast<int>(count);
}

void TInputFile::Close()
{
    const int descriptor = Descriptor(Handle.Release());
    struct stat status = {};
    const bool measured = ::fstat(descriptor, &status) == 0;
    const int measureError = errno;
    if (::close(descriptor) != 0)
        throw SystemFailure(errno, FilePath);
    if (!measured)
        throw SystemFailure(measureError, FilePath);
    if (status.st_size != SizeAtOpen || ModifiedNanoseconds(status) != ModifiedAtOpen)
        throw TFailure(FileChangedText, FilePath);
}

void CheckOutputTarget(const std::string& path, TExistingTarget existing)
{
    ResolveTarget(path, existing);
}

TOutputFile TOutputFile::Create(const std::string& path, TExistingTarget existing)
{
    TTarget target = ResolveTarget(path, existing);
    std::unique_ptr<TSystemState, TSystemStateDeleter> system(new TSystemState);
    system->Folder = OpenFolder(FolderOf(target.Path), path);
    if (target.Exists)
        system->Kept = AttributesOf(target);
    // A replacement may hold what only some were allowed to read: it is its owner's alone until
    // it takes the replaced file's mode. A new file is made as any other, for the umask to decide.
    const mode_t mode = target.Exists ? 0600 : 0666;
    std::string temporaryName;
    int descriptor = CreateUnnamedFile(*system, mode, path);
    if (descriptor < 0)
        descriptor = CreateNamedFile(*system, NameOf(target.Path), mode, path, temporaryName);
    return TOutputFile(descriptor, path, std::move(target.Path), std::move(temporaryName), existing,
        target.Exists, std::move(system));
}

// A file without a name vanishes with its handle; a named one is removed.
void TOutputFile::Discard() noexcept
{
    if (!Handle.IsOpen())
        return;
    ::close(Descriptor(Handle.Release()));
    if (!TemporaryPath.empty()) {
        const TInterruptsHeld held;
        ::unlinkat(System->Folder, TemporaryPath.c_str(), 0);
        Forget(UnfinishedTemporary);
    }
}

// One write of all the bytes; the system storing only part of them is a full disk.
void TOutputFile::WriteToFile(std::span<const unsigned char> bytes)
{
    if (bytes.empty())
        return;
    ssize_t count;
    do
        count = ::write(Descriptor(Handle.Get()), bytes.data(), bytes.size());
    while (count < 0 && errno == EINTR);
    if (count < 0)
        throw SystemFailure(errno, FilePath);
    if (static_cast<std::size_t>(count) < bytes.size())
        throw TFailure(DiskFullText, FilePath);
}

void TOutputFile::Commit()
{
    Flush();
    if (ReplacesExistingFile)
        GiveKeptAttributes(Descriptor(Handle.Get()), System->Kept, FilePath);
    // The content is on the disk before a name leads to it: after a power cut the target holds
    // the old file or the new one whole, never a file cut short or empty.
    if (::fsync(Descriptor(Handle.Get())) != 0)
        throw SystemFailure(errno, FilePath);
    const int descriptor = Descriptor(Handle.Release());
    const std::string targetName = NameOf(TargetPath);
    if (TemporaryPath.empty())
        LinkInAndClose(descriptor, *System, targetName, Existing, FilePath);
    else
        RenameInAndClose(descriptor, *System, TemporaryPath, targetName, Existing, FilePath);
    SyncFolder(System->Folder, FilePath);
}

} // namespace platform

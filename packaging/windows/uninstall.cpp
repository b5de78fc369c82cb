// uninstall.exe: runs Kelpo's NSIS uninstaller (uninstall.dat, beside it) in place and waits for
// it, then removes that uninstaller, itself, the program folder and the folders above it that
// the install made. Its exit code is the uninstaller's: 0 when Kelpo is gone, and by then its
// folders are gone too.
//
// An NSIS uninstaller started without "_?=" copies itself to the temporary folder, starts the
// copy and returns 0 at once, whatever the copy then does; started with "_?=FOLDER" it runs in
// place and returns its own exit code, but cannot remove its own file, which it holds open.
// This program holds nothing but its image open, and Windows lets a running program's file be
// moved: so it moves itself out to the temporary folder before the folder is removed.
#include <windows.h>

#include <string>

namespace {

constexpr int Failed = 2;

std::wstring ModulePath()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length
            = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// The arguments this program was given, as one string: its command line without its own name.
std::wstring Arguments()
{
    const wchar_t* rest = GetCommandLineW();
    if (*rest == L'"') {
        ++rest;
        while (*rest && *rest != L'"')
            ++rest;
        if (*rest)
            ++rest;
    } else {
        while (*rest && *rest != L' ' && *rest != L'\t')
            ++rest;
    }
    while (*rest == L' ' || *rest == L'\t')
        ++rest;
    return rest;
}

bool SameText(const std::wstring& a, const std::wstring& b)
{
    return CompareStringOrdinal(
               a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE)
        == CSTR_EQUAL;
}

std::wstring RegistryText(HKEY root, const wchar_t* name)
{
    static const wchar_t* const key
        = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\QuillmeshKelpo";
    DWORD size = 0;
    if (RegGetValueW(root, key, name, RRF_RT_REG_SZ, nullptr, nullptr, &size) != ERROR_SUCCESS)
        return {};
    std::wstring text(size / sizeof(wchar_t), L'\0');
    if (RegGetValueW(root, key, name, RRF_RT_REG_SZ, nullptr, text.data(), &size) != ERROR_SUCCESS)
        return {};
    text.resize(wcsnlen(text.c_str(), text.size()));
    return text;
}

// The outermost folder that the install in FOLDER made, as its Apps entry records it (the
// folders above the program folder that did not exist before, or the folder itself); read
// before the uninstaller removes the entry.
std::wstring AddedFolder(const std::wstring& folder)
{
    for (HKEY root : { HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE })
        if (SameText(RegistryText(root, L"InstallLocation"), folder)) {
            const std::wstring added = RegistryText(root, L"AddedFolder");
            if (!added.empty())
                return added;
        }
    return folder;
}

// Removes FOLDER, and the folders above it up to ADDED, each once it is empty.
void RemoveFolders(const std::wstring& folder, const std::wstring& added)
{
    std::wstring path = folder;
    while (path.size() >= added.size() && SameText(path.substr(0, added.size()), added)
        && (path.size() == added.size() || path[added.size()] == L'\\')) {
        if (!RemoveDirectoryW(path.c_str()))
            return;
        const std::size_t slash = path.rfind(L'\\');
        if (slash == std::wstring::npos)
            return;
        path.resize(slash);
    }
}

bool Silent(const std::wstring& arguments)
{
    const std::wstring padded = L" " + arguments + L" ";
    return padded.find(L" /S ") != std::wstring::npos;
}

// Moves this program's own file out of the folder, to be deleted at the next restart where the
// user may ask for that (administrators); a move to another drive is not possible for a running
// program, and then its file and the folder are left to that restart.
void RemoveSelf(const std::wstring& self, const std::wstring& folder, const std::wstring& added)
{
    wchar_t temporaryFolder[MAX_PATH + 1] = {};
    wchar_t moved[MAX_PATH + 1] = {};
    if (GetTempPathW(MAX_PATH + 1, temporaryFolder)
        && GetTempFileNameW(temporaryFolder, L"kel", 0, moved)) {
        SetCurrentDirectoryW(temporaryFolder);
        if (MoveFileExW(self.c_str(), moved, MOVEFILE_REPLACE_EXISTING)) {
            MoveFileExW(moved, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
            RemoveFolders(folder, added);
            return;
        }
        DeleteFileW(moved);
    }
    MoveFileExW(self.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    MoveFileExW(folder.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    const std::wstring self = ModulePath();
    const std::size_t slash = self.rfind(L'\\');
    if (slash == std::wstring::npos)
        return Failed;
    const std::wstring folder = self.substr(0, slash);
    const std::wstring uninstaller = folder + L"\\uninstall.dat";
    const std::wstring arguments = Arguments();
    const std::wstring added = AddedFolder(folder);

    // "_?=" comes last and unquoted, as NSIS reads it.
    std::wstring command = L"\"" + uninstaller + L"\" " + arguments + L" _?=" + folder;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(uninstaller.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
            nullptr, &startup, &process)) {
        if (!Silent(arguments)) {
            const std::wstring text
                = L"The uninstaller of Quillmesh Kelpo cannot be started:\n" + uninstaller;
            MessageBoxW(nullptr, text.c_str(), L"Quillmesh Kelpo Uninstall", MB_OK | MB_ICONSTOP);
        }
        return Failed;
    }
    CloseHandle(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = Failed;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hProcess);
    // Anything but 0 (cancelled, Kelpo running, no rights) leaves Kelpo installed, and with it
    // the means to remove it later.
    if (exitCode != 0)
        return static_cast<int>(exitCode);

    DeleteFileW(uninstaller.c_str());
    RemoveSelf(self, folder, added);
    return 0;
}

// A temporary folder for one test, removed with everything in it when the test ends.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

// Paths in tests are UTF-8 text, as the file layer takes them on every system; on POSIX systems
// they are the file system's bytes as they stand, whatever they are.
inline std::filesystem::path FileSystemPath(std::string_view text)
{
#ifdef _WIN32
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
#else
    return std::filesystem::path(text);
#endif
}

inline std::string TextOf(const std::filesystem::path& path)
{
#ifdef _WIN32
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
#else
    return path.string();
#endif
}

// Where scratch folders are made: the temporary folder, except for root where other users cannot
// reach into it (a private TMPDIR, as libpam-tmpdir sets): root's tests hand their files to a
// child without privileges, so theirs go in /tmp then.
inline std::filesystem::path ScratchBase()
{
    const auto temporary = std::filesystem::temp_directory_path();
#ifndef _WIN32
    if (::geteuid() != 0)
        return temporary;
    for (auto folder = std::filesystem::canonical(temporary);; folder = folder.parent_path()) {
        struct stat status {};
        if (::stat(folder.c_str(), &status) != 0 || (status.st_mode & S_IXOTH) == 0)
            return "/tmp";
        if (folder == folder.root_path())
            break;
    }
#endif
    return temporary;
}

class TTempDir
{
public:
    TTempDir()
    {
        std::random_device random;
        const auto base = ScratchBase();
        for (int attempt = 0; Root.empty(); ++attempt) {
            const auto candidate = base / ("kelpo-test-" + std::to_string(random()));
            if (std::filesystem::create_directory(candidate))
                Root = candidate;
            else if (attempt == 100)
                throw std::runtime_error("cannot create a temporary folder");
        }
        // Open to every user, so that a child process without privileges can reach its files.
        using std::filesystem::perms;
        std::filesystem::permissions(Root,
            perms::owner_all | perms::group_read | perms::group_exec | perms::others_read
                | perms::others_exec);
    }
    ~TTempDir()
    {
        std::error_code ignored;
        std::filesystem::permissions(
            Root, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
        for (std::filesystem::recursive_directory_iterator entry(Root, ignored), end; entry != end;
             entry.increment(ignored))
            std::filesystem::permissions(entry->path(), std::filesystem::perms::owner_all,
                std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(Root, ignored);
    }
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    std::string Path(std::string_view name) const { return TextOf(Root / FileSystemPath(name)); }

    std::string Write(std::string_view name, std::string_view content) const
    {
        const std::string path = Path(name);
        std::filesystem::create_directories(FileSystemPath(path).parent_path());
        std::ofstream(FileSystemPath(path), std::ios::binary).write(content.data(), content.size());
        return path;
    }

    static std::string Read(const std::string& path)
    {
        std::ifstream in(FileSystemPath(path), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The names in the folder, to show that a run left no temporary file behind.
    std::string Listing() const
    {
        std::string names;
        for (const auto& entry : std::filesystem::directory_iterator(Root))
            names += TextOf(entry.path().filename()) + " ";
        return names;
    }

private:
    std::filesystem::path Root;
};

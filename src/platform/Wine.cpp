/*
 * Finds and probes Wine on POSIX without starting it. It checks a file for the MZ mark and chooses
 * the loader from WINE, PATH or fixed fallbacks. It takes the prefix from WINEPREFIX or HOME, and
 * tells whether that prefix's wineserver is up only from the lock the server holds in its server
 * directory.
 */
#include "platform/Wine.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/ProcessStart.h"
#include "platform/ProgramTexts.h"

namespace ostv {

bool IsWindowsProgram(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // A file that cannot be opened, or holds fewer than two bytes, is no Windows program.
    if (fd < 0)
        return false;
    char mark[2] = {};
    const bool isProgram = ::read(fd, mark, 2) == 2 && mark[0] == 'M' && mark[1] == 'Z';
    ::close(fd);
    return isProgram;
}

std::string FindWine(std::string& problem, const std::vector<std::string>& fallbacks)
{
    problem.clear();
    // A set WINE is final: when it cannot be found the result is empty with a problem text, and
    // neither PATH nor the fallbacks are tried.
    if (const char* named = std::getenv("WINE"); named && *named) {
        std::string wine = FindProgram(named);
        if (wine.empty())
            problem = Tr(ProgramText::WineNamedCannotRun, {{"wine", named}});
        return wine;
    }
    if (std::string wine = FindProgram("wine"); !wine.empty())
        return wine;
    // Fallbacks are full paths, tested only for execute permission.
    for (const std::string& candidate : fallbacks)
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    problem = Tr(ProgramText::WineMissing);
    return {};
}

std::string WinePrefix()
{
    if (const char* prefix = std::getenv("WINEPREFIX"); prefix && *prefix)
        return prefix;
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.wine";
}

namespace {

// A write lock on the file held by another process.
bool LockedByOther(const std::string& lockFile)
{
    const int fd = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock query{};
    query.l_type = F_WRLCK;
    query.l_whence = SEEK_SET;
    query.l_start = 0;
    query.l_len = 1;
    // F_GETLK reports F_UNLCK when a write lock on byte 0 could be taken; locks of our own process
    // never conflict, so a lock seen here is another process's.
    const bool locked = ::fcntl(fd, F_GETLK, &query) == 0 && query.l_type != F_UNLCK;
    ::close(fd);
    return locked;
}

}  // namespace

bool WineServerRunning(const std::string& prefix)
{
    struct stat st{};
    if (prefix.empty() || ::stat(prefix.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    // The server's directory is named after the prefix's device and inode. Wine puts it under
    // /tmp/.wine-<uid>; Debian's build under /run/user/<uid>/wine, or, without that, in a
    // directory of the temporary directory whose name it keeps in the prefix.
    char serverDir[64];
    // Example: device 0x803 and inode 0x1a2b give "/server-803-1a2b"; 64 bytes hold both numbers
    // in hex.
    std::snprintf(serverDir, sizeof serverDir, "/server-%lx-%lx", static_cast<unsigned long>(st.st_dev),
                  static_cast<unsigned long>(st.st_ino));
    const std::string uid = std::to_string(::getuid());
    std::vector<std::string> bases = {"/run/user/" + uid + "/wine", "/tmp/.wine-" + uid};
    if (const int fd = ::open((prefix + "/wineserver").c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
        char name[256];
        const ssize_t n = ::read(fd, name, sizeof name - 1);
        ::close(fd);
        // A failed read counts as an empty file; trailing newlines and NULs are trimmed, and only
        // a bare name, without '/', is joined to the temporary directories.
        std::string_view kept(name, n > 0 ? static_cast<std::size_t>(n) : 0);
        while (!kept.empty() && (kept.back() == '\n' || kept.back() == '\0'))
            kept.remove_suffix(1);
        if (!kept.empty() && kept.find('/') == std::string_view::npos) {
            const char* tmp = std::getenv("TMPDIR");
            if (tmp && *tmp)
                bases.push_back(std::string(tmp) + "/" + std::string(kept));
            bases.push_back("/tmp/" + std::string(kept));
        }
    }
    // The first base with a locked file decides; a base that does not exist just fails to open and
    // is passed over.
    for (const std::string& base : bases)
        if (LockedByOther(base + serverDir + "/lock"))
            return true;
    return false;
}

}  // namespace ostv

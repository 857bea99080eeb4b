#include "platform/PrivateFile.h"

#include <cerrno>
#include <filesystem>
#include <vector>

#include "platform/Error.h"
#include "platform/Paths.h"

#ifdef _WIN32
#include <windows.h>
#include <sddl.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ostv {

namespace {

[[noreturn]] void ThrowExisting(const std::string& formedPath)
{
    throw Error(formedPath + " exists already: it is not replaced");
}

}  // namespace

#ifdef _WIN32

// The user this process runs as, in the SDDL form of a SID; empty when it cannot be had.
std::wstring CurrentUserSid()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    std::wstring sid;
    LPWSTR text = nullptr;
    if (size != 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size) &&
        ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) {
        sid = text;
        LocalFree(text);
    }
    CloseHandle(token);
    return sid;
}

void WriteNewPrivateFile(const std::string& formedPath, std::string_view bytes)
{
    const std::filesystem::path path = Locate(formedPath);
    // Protected (nothing inherited from the folder), full access for this user and no one else.
    const std::wstring user = CurrentUserSid();
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (user.empty() || !ConvertStringSecurityDescriptorToSecurityDescriptorW((L"D:P(A;;FA;;;" + user + L")").c_str(),
                                                                              SDDL_REVISION_1, &descriptor, nullptr))
        throw CannotCreate(formedPath);
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, &attributes, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    const DWORD error = GetLastError();
    LocalFree(descriptor);
    if (file == INVALID_HANDLE_VALUE) {
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
            ThrowExisting(formedPath);
        throw CannotCreate(formedPath);
    }
    DWORD written = 0;
    const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size() && FlushFileBuffers(file);
    CloseHandle(file);
    if (!ok) {
        DeleteFileW(path.c_str());
        throw UnableToWrite(formedPath);
    }
}

#else

void WriteNewPrivateFile(const std::string& formedPath, std::string_view bytes)
{
    const std::filesystem::path path = Locate(formedPath);
    // The mode is the file's from its creation on: there is no moment in which others may read it.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EEXIST)
            ThrowExisting(formedPath);
        throw CannotCreate(formedPath);
    }
    bool ok = ::fchmod(fd, 0600) == 0;  // the umask may have taken more than asked
    for (std::size_t done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += ok ? static_cast<std::size_t>(n) : 0;
    }
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        ::unlink(path.c_str());
        throw UnableToWrite(formedPath);
    }
}

#endif

}  // namespace ostv

#include "platform/AtomicFile.h"

#include <random>
#include <system_error>

#include "platform/Error.h"
#include "platform/Paths.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace ostv {

namespace {

std::string TempSuffix()
{
    static std::mt19937_64 rng{std::random_device{}()};
    static const char* digits = "0123456789abcdef";
    std::string s;
    std::uint64_t v = rng();
    for (int i = 0; i < 12; ++i, v >>= 4)
        s.push_back(digits[v & 15]);
    return s;
}

}  // namespace

AtomicFile::AtomicFile(std::string formedPath, unsigned newFileMode)
    : formed_(std::move(formedPath)), target_(Locate(formed_)), mode_(newFileMode)
{
    std::error_code ec;
#ifndef _WIN32
    struct stat st {};
    if (::stat(target_.c_str(), &st) == 0)
        mode_ = st.st_mode & 07777;
#endif
    const fs::path dir = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
    for (int attempt = 0; attempt < 16 && !file_; ++attempt) {
        // A leading dot keeps a left-over temporary out of every listing the program makes.
        temp_ = dir / ("." + target_.filename().string() + ".ostv-" + TempSuffix());
#ifdef _WIN32
        file_ = std::fopen(temp_.string().c_str(), "wbx");
        if (!file_ && errno != EEXIST)
            break;
#else
        const int fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno != EEXIST)
                break;
            continue;
        }
        file_ = ::fdopen(fd, "wb");
        if (!file_) {
            ::close(fd);
            fs::remove(temp_, ec);
            break;
        }
#endif
    }
    if (!file_)
        throw CannotCreate(formed_);
    std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
}

AtomicFile::~AtomicFile()
{
    if (!committed_)
        Discard();
}

void AtomicFile::Discard() noexcept
{
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    std::error_code ec;
    if (!temp_.empty())
        fs::remove(temp_, ec);
}

void AtomicFile::Write(const void* data, std::size_t size)
{
    if (!file_)
        throw UnableToWrite(formed_);
    if (size != 0 && std::fwrite(data, 1, size, file_) != size)
        throw UnableToWrite(formed_);
    written_ += size;
}

void AtomicFile::Commit()
{
    if (!file_)
        throw UnableToWrite(formed_);
    bool ok = std::fflush(file_) == 0;
#ifndef _WIN32
    ok = ok && ::fchmod(::fileno(file_), static_cast<mode_t>(mode_)) == 0;
#endif
    ok = (std::fclose(file_) == 0) && ok;
    file_ = nullptr;
    std::error_code ec;
    if (ok)
        fs::rename(temp_, target_, ec);
    if (!ok || ec) {
        Discard();
        throw UnableToWrite(formed_);
    }
    committed_ = true;
}

}  // namespace ostv

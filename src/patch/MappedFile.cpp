#include "patch/MappedFile.h"

#include <cstdio>
#include <filesystem>
#include <limits>
#include <system_error>

#include "platform/Error.h"
#include "platform/Paths.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ostv {

namespace {

bool ReadAll(const std::filesystem::path& path, std::vector<unsigned char>& out)
{
    std::FILE* f = OpenFile(path, "rb");
    if (!f)
        return false;
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    bool ok = !ec && size <= std::numeric_limits<std::size_t>::max();
    if (ok) {
        out.resize(static_cast<std::size_t>(size));
        ok = out.empty() || std::fread(out.data(), 1, out.size(), f) == out.size();
    }
    std::fclose(f);
    return ok;
}

}  // namespace

MappedFile::MappedFile(std::string formedPath) : formed_(std::move(formedPath))
{
    const std::filesystem::path path = Locate(formed_);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        throw CannotOpen(formed_);
#ifndef _WIN32
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw CannotOpen(formed_);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || static_cast<std::uint64_t>(st.st_size) > std::numeric_limits<std::size_t>::max()) {
        ::close(fd);
        throw CannotOpen(formed_);
    }
    size_ = static_cast<std::size_t>(st.st_size);
    if (size_ != 0) {
        void* p = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (p != MAP_FAILED) {
            mapping_ = p;
            data_ = static_cast<const unsigned char*>(p);
        }
    }
    ::close(fd);
    if (size_ == 0 || mapping_)
        return;
#endif
    if (!ReadAll(path, copy_))
        throw CannotOpen(formed_);
    data_ = copy_.data();
    size_ = copy_.size();
}

MappedFile::~MappedFile()
{
#ifndef _WIN32
    if (mapping_)
        ::munmap(mapping_, size_);
#endif
}

}  // namespace ostv

/*
 * Gives read access to a whole file as one run of bytes: on POSIX systems through a private
 * read-only mapping, otherwise, or when mapping fails, by reading the file into a vector. An empty
 * file on POSIX keeps a null pointer and size 0. BringIn pulls the pages of a mapping in ahead of
 * use, and the destructor unmaps it.
 */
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
    // A file larger than size_t can address cannot be held, so it counts as a failure.
    bool ok = !ec && size <= std::numeric_limits<std::size_t>::max();
    if (ok) {
        out.resize(static_cast<std::size_t>(size));
        // An empty file skips fread, which would have no buffer to fill.
        ok = out.empty() || std::fread(out.data(), 1, out.size(), f) == out.size();
    }
    std::fclose(f);
    return ok;
}

}  // namespace

MappedFile::MappedFile(std::string formedPath, Paging paging) : formed_(std::move(formedPath))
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
        // MAP_POPULATE reads every page in while mapping, for Paging::Now.
        const int flags = paging == Paging::Now ? MAP_PRIVATE | MAP_POPULATE : MAP_PRIVATE;
        void* p = ::mmap(nullptr, size_, PROT_READ, flags, fd, 0);
        if (p != MAP_FAILED) {
            mapping_ = p;
            data_ = static_cast<const unsigned char*>(p);
        }
    }
    ::close(fd);
    // A failed mmap leaves mapping_ null and falls through to reading the whole file.
    if (size_ == 0 || mapping_)
        return;
#endif
    if (!ReadAll(path, copy_))
        throw CannotOpen(formed_);
    data_ = copy_.data();
    size_ = copy_.size();
}

void MappedFile::BringIn() const noexcept
{
#if defined(__linux__) && defined(MADV_POPULATE_READ)
    if (mapping_ && ::madvise(mapping_, size_, MADV_POPULATE_READ) == 0)
        return;
#endif
#ifndef _WIN32
    if (!mapping_)
        return;
    // A system without the call: the pages come in as they are read.
    const long page = ::sysconf(_SC_PAGESIZE);
    unsigned char sum = 0;
    for (std::size_t at = 0; at < size_; at += static_cast<std::size_t>(page > 0 ? page : 4096))
        sum ^= *static_cast<const volatile unsigned char*>(data_ + at);
    (void)sum;
#endif
}

MappedFile::~MappedFile()
{
#ifndef _WIN32
    if (mapping_)
        ::munmap(mapping_, size_);
#endif
}

}  // namespace ostv

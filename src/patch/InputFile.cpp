/*
 * Opens a located file for buffered reading and keeps its size and read position itself, so that
 * every read and seek is checked against those numbers before it reaches the stream; each failure
 * throws with the path as the program formed it.
 */
#include "patch/InputFile.h"

#include <filesystem>
#include <system_error>

#include "patch/Damaged.h"
#include "platform/Error.h"
#include "platform/Paths.h"

namespace ostv {

InputFile::InputFile(std::string formedPath) : formed_(std::move(formedPath))
{
    const std::filesystem::path path = Locate(formed_);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        throw CannotOpen(formed_);
    file_ = OpenFile(path, "rb");
    if (!file_)
        throw CannotOpen(formed_);
    size_ = std::filesystem::file_size(path, ec);
    // The constructor throws here, so the destructor will not run and the stream must be closed by
    // hand.
    if (ec) {
        std::fclose(file_);
        throw CannotOpen(formed_);
    }
    std::setvbuf(file_, nullptr, _IOFBF, 1 << 16);
}

InputFile::~InputFile()
{
    if (file_)
        std::fclose(file_);
}

void InputFile::ReadExactly(void* data, std::size_t size)
{
    // A read past the end throws before the stream is touched, leaving position_ as it was.
    if (size > Remaining())
        throw DamagedFile(formed_, "the file ends too early");
    if (size != 0 && std::fread(data, 1, size, file_) != size)
        throw DamagedFile(formed_, std::ferror(file_) ? "it cannot be read" : "the file ends too early");
    position_ += size;
}

void InputFile::Seek(std::uint64_t position)
{
    // No system seek when already there, the usual case while reading front to back.
    if (position == position_)
        return;
    // The end itself is allowed; a read from there then throws.
    if (position > size_)
        throw DamagedFile(formed_, "the file ends too early");
#ifdef _WIN32
    const bool ok = ::_fseeki64(file_, static_cast<__int64>(position), SEEK_SET) == 0;
#else
    const bool ok = ::fseeko(file_, static_cast<off_t>(position), SEEK_SET) == 0;
#endif
    if (!ok)
        throw DamagedFile(formed_, "it cannot be read");
    position_ = position;
}

}  // namespace ostv

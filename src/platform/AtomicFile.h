#pragma once
// A file written beside its target and put in place with one rename, so that the target
// holds either its old or its new content, whatever happens in between. The temporary is
// named "." + the target's name + ".ostv-" + 12 hexadecimal digits (hidden on Windows too),
// so that one left by a killed run can be found and removed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace ostv {

class AtomicFile {
public:
    // `formedPath` is the path as the program formed it (for error texts); the target is
    // found without regard to case. `newFileMode` applies when the target does not exist yet;
    // an existing target keeps its permissions. Throws CannotCreate.
    explicit AtomicFile(std::string formedPath, unsigned newFileMode = 0644);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Writes of at least this many bytes bypass the stream's buffer.
    static constexpr std::size_t kDirectWrite = std::size_t{64} << 10;

    // Throw UnableToWrite.
    void Write(const void* data, std::size_t size);
    void Write(std::string_view bytes) { Write(bytes.data(), bytes.size()); }
    // The file will hold `size` bytes: room is taken at once where the system can, which
    // spares the writes finding it piece by piece. Only a hint; the file's size is unchanged.
    void Preallocate(std::uint64_t size) noexcept;
    // Replaces bytes already written at `position` (a table entry written before what it
    // describes); the next Write goes on at the end.
    void Rewrite(std::uint64_t position, const void* data, std::size_t size);
    void Commit();

    const std::string& FormedPath() const { return formed_; }
    std::uint64_t BytesWritten() const { return written_; }

private:
    void Discard() noexcept;

    std::string formed_;
    std::filesystem::path target_;
    std::filesystem::path temp_;
    std::FILE* file_ = nullptr;
    unsigned mode_ = 0644;
    std::uint64_t written_ = 0;
    bool committed_ = false;
};

// Beside `target`: a fresh temporary's path, and whether a file name is one of ours.
std::filesystem::path TemporaryPathFor(const std::filesystem::path& target);
bool IsTemporaryName(const std::filesystem::path& fileName);

// Removes the temporaries that interrupted runs left in `folder` (nothing deeper). Returns
// how many went. Only safe while no other run writes there.
std::size_t RemoveStaleTemporariesIn(const std::string& folder);

// An existing file that must not be replaced: read-only (the Windows attribute, or no write
// permission bit at all on POSIX, even for root) or not writable by this user.
bool IsWriteProtected(const std::filesystem::path& path);

}  // namespace ostv

#include "update/ZipExtractor.h"

#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/AtomicFile.h"
#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/Paths.h"

namespace fs = std::filesystem;

namespace ostv {

namespace {

// Unix file types in the upper half of the external attributes.
constexpr std::uint32_t kTypeMask = 0170000;
constexpr std::uint32_t kTypeRegular = 0100000;
constexpr std::uint32_t kTypeDirectory = 0040000;
constexpr std::uint32_t kDosDirectory = 0x10;

struct ArchiveCloser {
    void operator()(zip_t* z) const { zip_discard(z); }  // read only: never write it back
};
struct EntryCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

std::string ZipText(int zipError)
{
    zip_error_t e;
    zip_error_init_with_code(&e, zipError);
    std::string text = zip_error_strerror(&e);
    zip_error_fini(&e);
    return text;
}

enum class Kind { File, Directory, Other };

Kind EntryKind(zip_t* za, zip_uint64_t index, const std::string& stored)
{
    if (!stored.empty() && (stored.back() == '/' || stored.back() == '\\'))
        return Kind::Directory;
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(za, index, 0, &opsys, &attributes) != 0)
        return Kind::File;
    if (opsys == ZIP_OPSYS_UNIX) {
        const std::uint32_t type = (attributes >> 16) & kTypeMask;
        if (type == kTypeDirectory)
            return Kind::Directory;
        // Symbolic links, devices, pipes: only plain files are ever written.
        if (type != 0 && type != kTypeRegular)
            return Kind::Other;
    } else if (opsys == ZIP_OPSYS_DOS || opsys == ZIP_OPSYS_WINDOWS_NTFS || opsys == ZIP_OPSYS_VFAT) {
        if (attributes & kDosDirectory)
            return Kind::Directory;
    }
    return Kind::File;
}

}  // namespace

std::string FlatEntryName(const std::string& storedName)
{
    const auto cut = storedName.find_last_of("/\\");
    std::string name = cut == std::string::npos ? storedName : storedName.substr(cut + 1);
    if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string::npos)
        return {};
#ifdef _WIN32
    // Windows drops trailing dots and blanks (".. " is ".."), and ':' names a stream or drive.
    if (name.find(':') != std::string::npos || name.back() == '.' || name.back() == ' ')
        return {};
#endif
    return name;
}

int ZipExtractor::Fail(Code code, std::string text)
{
    code_ = code;
    errorText_ = std::move(text);
    return code_;
}

int ZipExtractor::Extract()
{
    code_ = kOk;
    errorText_.clear();
    skipped_.clear();

    int openError = 0;
    std::unique_ptr<zip_t, ArchiveCloser> archive(
        zip_open(Locate(archive_).string().c_str(), ZIP_RDONLY, &openError));
    if (!archive) {
        const bool unreadable = openError == ZIP_ER_NOENT || openError == ZIP_ER_OPEN || openError == ZIP_ER_READ;
        return Fail(unreadable ? kCannotOpen : kNotZip, archive_ + ": " + ZipText(openError));
    }
    zip_t* za = archive.get();

    if (!CreateDirectory(baseDir_))
        return Fail(kWriteFailed, "Cannot create directory " + baseDir_);

    // What is unpacked must fit the free space as it was before we started: replaced files
    // only free theirs once the new ones are in place.
    std::uint64_t limit = sizeLimit_;
    std::error_code ec;
    const fs::space_info space = fs::space(Locate(baseDir_), ec);
    if (!ec)
        limit = std::min<std::uint64_t>(limit, space.available);

    std::uint64_t total = 0;
    std::vector<char> buffer(1 << 16);
    const zip_int64_t count = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const char* raw = zip_get_name(za, index, ZIP_FL_ENC_RAW);
        if (!raw)
            return Fail(kNotZip, archive_ + ": " + zip_error_strerror(zip_get_error(za)));
        const std::string stored = raw;
        const Kind kind = EntryKind(za, index, stored);
        if (kind == Kind::Directory)
            continue;
        const std::string name = kind == Kind::File ? FlatEntryName(stored) : std::string();
        if (name.empty()) {
            skipped_.push_back(stored);
            continue;
        }

        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, index, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) && st.size > limit - total)
            return Fail(kTooLarge, stored + ": the unpacked files would exceed " + std::to_string(limit) + " bytes");

        std::unique_ptr<zip_file_t, EntryCloser> entry(zip_fopen_index(za, index, 0));
        if (!entry)
            return Fail(kDamaged, stored + ": " + zip_error_strerror(zip_get_error(za)));

        try {
            AtomicFile out(JoinPath(baseDir_, name));
            for (;;) {
                const zip_int64_t n = zip_fread(entry.get(), buffer.data(), buffer.size());
                if (n < 0)
                    return Fail(kDamaged, stored + ": " + zip_error_strerror(zip_file_get_error(entry.get())));
                if (n == 0)
                    break;
                // Count what actually comes out: the declared size may lie.
                total += static_cast<std::uint64_t>(n);
                if (total > limit)
                    return Fail(kTooLarge, stored + ": the unpacked files would exceed " + std::to_string(limit) + " bytes");
                out.Write(buffer.data(), static_cast<std::size_t>(n));
            }
            const int closeError = zip_fclose(entry.release());
            if (closeError != 0)
                return Fail(kDamaged, stored + ": " + ZipText(closeError));
            out.Commit();
        } catch (const Error& e) {
            return Fail(kWriteFailed, e.what());
        }
    }
    return code_;
}

}  // namespace ostv

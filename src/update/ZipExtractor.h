#pragma once
// Unpacks every file of a ZIP archive straight into one directory, without the archive's
// directory names, replacing files of the same name (found without regard to case).
//
// Nothing is ever written outside that directory: an entry whose name, once its directories
// are stripped, is empty, "." or "..", or that is a directory or a symbolic link, is skipped
// and listed in Skipped(). Each file is written beside its target and renamed into place only
// when it is complete and its checksum holds. The total of bytes actually unpacked is bounded,
// so an archive bomb fails the extraction instead of filling the disk.
#include <cstdint>
#include <string>
#include <vector>

namespace ostv {

class ZipExtractor {
public:
    enum Code : int {
        kOk = 0,
        kCannotOpen = 1,   // missing or unreadable archive
        kNotZip = 2,       // no ZIP archive, or cut short
        kDamaged = 3,      // an entry fails its checksum or cannot be decompressed
        kTooLarge = 4,     // the size bound or the free disk space would be exceeded
        kWriteFailed = 5,  // a file in the target directory could not be written
    };

    static constexpr std::uint64_t kDefaultSizeLimit = std::uint64_t{4} << 30;

    // Formed paths; the archive and every target are found without regard to case.
    void SetArchive(std::string formedPath) { archive_ = std::move(formedPath); }
    void SetBaseDirectory(std::string formedDir) { baseDir_ = std::move(formedDir); }
    // Never more than the free disk space at the start of Extract, whatever is set here.
    void SetSizeLimit(std::uint64_t bytes) { sizeLimit_ = bytes; }

    // Runs to completion and returns the error code, also kept in ErrorCode(). Files unpacked
    // before a failure stay in place.
    int Extract();

    int ErrorCode() const { return code_; }
    const std::string& ErrorText() const { return errorText_; }
    const std::vector<std::string>& Skipped() const { return skipped_; }  // names as stored

private:
    int Fail(Code code, std::string text);

    std::string archive_;
    std::string baseDir_;
    std::uint64_t sizeLimit_ = kDefaultSizeLimit;
    int code_ = kOk;
    std::string errorText_;
    std::vector<std::string> skipped_;
};

// The name an archive entry is written under, or "" when it must not be written: the part
// after the last '/' or '\', refused when empty, "." or "..".
std::string FlatEntryName(const std::string& storedName);

}  // namespace ostv

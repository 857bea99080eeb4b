#pragma once
// Unpacks every file of a ZIP archive straight into one directory, without the archive's
// directory names, replacing files of the same name (found without regard to case).
//
// Nothing is ever written outside that directory: an entry whose name, once its directories
// are stripped, cannot be a file name there (see FlatEntryName), that is a name the caller
// reserves, or that is a directory or a symbolic link, is skipped and listed in Skipped().
// Every entry is first unpacked into a hidden staging folder inside the directory; only when
// all of them are complete, with their checksums holding, are they moved into place, so that
// a failure leaves the directory as it was. The moves are journalled, so that a process
// killed half-way through them is rolled back by RecoverInterruptedUnpacking. The total of
// bytes actually unpacked is bounded, so an archive bomb fails the extraction instead of
// filling the disk.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/FileNames.h"
#include "update/Stop.h"

namespace ostv {

class ZipExtractor {
public:
    enum Code : int {
        kOk = 0,
        kCannotOpen = 1,      // missing or unreadable archive
        kNotZip = 2,          // no ZIP archive, or cut short
        kDamaged = 3,         // an entry fails its checksum or cannot be decompressed
        kTooLarge = 4,        // the size bound or the free disk space would be exceeded
        kWriteFailed = 5,     // a file in the target directory could not be written
        kTooManyEntries = 6,  // more entries than the entry bound
    };

    static constexpr std::uint64_t kDefaultSizeLimit = std::uint64_t{4} << 30;
    static constexpr std::uint64_t kDefaultEntryLimit = 65536;
    // Left free on the disk whatever the archive holds.
    static constexpr std::uint64_t kFreeSpaceReserve = std::uint64_t{64} << 20;

    struct SkippedEntry {
        std::string name;    // as stored
        std::string reason;
    };

    // Formed paths; the archive and every target are found without regard to case.
    void SetArchive(std::string formedPath) { archive_ = std::move(formedPath); }
    void SetBaseDirectory(std::string formedDir) { baseDir_ = std::move(formedDir); }
    // Never more than the free disk space at the start of Extract less the reserve.
    void SetSizeLimit(std::uint64_t bytes) { sizeLimit_ = bytes; }
    void SetEntryLimit(std::uint64_t entries) { entryLimit_ = entries; }
    // Names (any case) that no entry may take, such as the update's own files.
    void SetReservedNames(std::vector<std::string> names) { reserved_ = std::move(names); }
    // Asked for every entry's flat name: why it must not be written, or none when it may.
    using EntryRule = std::function<std::optional<std::string>(const std::string& name)>;
    void SetEntryRule(EntryRule rule) { rule_ = std::move(rule); }
    // Called now and then while unpacking and moving, so that the window stays live.
    void SetPump(std::function<void()> pump) { pump_ = std::move(pump); }
    // Asked after each pump; when it says stop, Extract throws UpdateStopped and the
    // directory stays as it was.
    void SetStopCheck(StopCheck stop) { stop_ = std::move(stop); }

    // Runs to completion and returns the error code, also kept in ErrorCode().
    int Extract();

    int ErrorCode() const { return code_; }
    const std::string& ErrorText() const { return errorText_; }
    const std::vector<SkippedEntry>& Skipped() const { return skipped_; }
    // After a successful Extract: the names of the files it wrote, as they are now named.
    const std::vector<std::string>& Written() const { return written_; }

private:
    int Fail(Code code, std::string text);
    void PumpNowAndThen(bool mayStop = true);

    std::string archive_;
    std::string baseDir_;
    std::uint64_t sizeLimit_ = kDefaultSizeLimit;
    std::uint64_t entryLimit_ = kDefaultEntryLimit;
    std::vector<std::string> reserved_;
    EntryRule rule_;
    std::function<void()> pump_;
    StopCheck stop_;
    std::chrono::steady_clock::time_point lastPump_;
    int code_ = kOk;
    std::string errorText_;
    std::vector<SkippedEntry> skipped_;
    std::vector<std::string> written_;
};

// Rolls back the moves of an extraction into `formedDir` that was killed half-way through
// them, and removes what it left. Call before anything else touches the directory, under
// the game directory's lock. True when there was one to roll back.
bool RecoverInterruptedUnpacking(const std::string& formedDir);

// The name an archive entry is written under, or "" when it must not be written: the part
// after the last '/' or '\', refused for the reasons above.
std::string FlatEntryName(const std::string& storedName);

}  // namespace ostv

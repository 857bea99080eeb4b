#pragma once
// Unpacks every file of a ZIP archive straight into one directory, without the archive's
// directory names, replacing files of the same name (found without regard to case).
//
// Nothing is ever written outside that directory: an entry whose name, once its directories
// are stripped, cannot be a file name there (see FlatEntryName), that is a name the caller
// reserves, or that is a directory or a symbolic link, is skipped and listed with its reason.
// Every entry is first unpacked into a hidden staging folder inside the directory; only when
// all of them are complete, with their checksums holding, are they moved into place, so that
// a failure leaves the directory as it was. The moves are journalled, so that a process
// killed half-way through them is rolled back by RecoverInterruptedUnpacking. The total of
// bytes actually unpacked is bounded, so an archive bomb fails the extraction instead of
// filling the disk.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/FileNames.h"
#include "update/Stop.h"

namespace ostv {

// Everything one extraction needs; nothing is kept from one extraction to the next.
struct ExtractRequest {
    static constexpr std::uint64_t kDefaultSizeLimit = std::uint64_t{4} << 30;
    static constexpr std::uint64_t kDefaultEntryLimit = 65536;
    // Left free on the disk whatever the archive holds.
    static constexpr std::uint64_t kFreeSpaceReserve = std::uint64_t{64} << 20;

    // Formed paths; the archive and every target are found without regard to case.
    std::string archive;
    std::string baseDirectory;
    // Never more than the free disk space at the start less the reserve.
    std::uint64_t sizeLimit = kDefaultSizeLimit;
    std::uint64_t entryLimit = kDefaultEntryLimit;
    // Names (any case) that no entry may take, such as the update's own files.
    std::vector<std::string> reservedNames;
    // Asked for every entry's flat name: why it must not be written, or none when it may.
    std::function<std::optional<std::string>(const std::string& name)> entryRule;
    // Called now and then while unpacking and moving, so that the window stays live.
    std::function<void()> pump;
    // Asked after each pump; when it says stop, the extraction throws UpdateStopped and the
    // directory stays as it was.
    StopCheck stop;
};

enum class ExtractStatus {
    Ok,
    CannotOpen,      // missing or unreadable archive
    NotZip,          // no ZIP archive, or cut short
    Damaged,         // an entry fails its checksum or cannot be decompressed
    TooLarge,        // the size bound or the free disk space would be exceeded
    WriteFailed,     // a file in the target directory could not be written
    TooManyEntries,  // more entries than the entry bound
};

struct SkippedEntry {
    std::string name;  // as stored
    std::string reason;
};

struct ExtractResult {
    ExtractStatus status = ExtractStatus::Ok;
    std::string reason;  // why it failed; empty when it succeeded
    // Entries left out, also when the extraction succeeded.
    std::vector<SkippedEntry> skipped;
    // After a success: the names of the files it wrote, as they are now named.
    std::vector<std::string> written;

    bool Ok() const { return status == ExtractStatus::Ok; }
};

// Runs to completion. A stop, and an exception from the pump, end it with the directory as
// it was and propagate.
ExtractResult ExtractZip(const ExtractRequest& request);

// Rolls back the moves of an extraction into `formedDir` that was killed half-way through
// them, and removes what it left. Call before anything else touches the directory, under
// the game directory's lock. True when there was one to roll back.
bool RecoverInterruptedUnpacking(const std::string& formedDir);

// The name an archive entry is written under, or "" when it must not be written: the part
// after the last '/' or '\', refused for the reasons above.
std::string FlatEntryName(const std::string& storedName);

}  // namespace ostv

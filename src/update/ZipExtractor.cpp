#include "update/ZipExtractor.h"

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <system_error>
#include <unordered_map>

#include "platform/AtomicFile.h"
#include "platform/Error.h"
#include "platform/FileNames.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/ProgramTexts.h"

namespace fs = std::filesystem;

namespace ostv {

namespace {

using Clock = std::chrono::steady_clock;

// As often as the HTTP client polls: the window stays live, the clock costs next to nothing.
constexpr auto kPumpInterval = std::chrono::milliseconds(50);
constexpr const char* kStagingPrefix = ".ostv-unpack-";
// Lists the moves out of staging while they run; its name is no staging folder's.
constexpr const char* kJournalName = ".ostv-moves.journal";
constexpr std::string_view kJournalHeader = "ostv-moves 1";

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
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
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

std::string RandomSuffix()
{
    static std::mt19937_64 rng{std::random_device{}()};
    static const char* digits = "0123456789abcdef";
    std::string s;
    std::uint64_t v = rng();
    for (int i = 0; i < 12; ++i, v >>= 4)
        s.push_back(digits[v & 15]);
    return s;
}

// A file system path for a bare name inside `dir`, whose formed spelling is `formedDir`.
fs::path Child(const fs::path& dir, const std::string& formedDir, const std::string& name)
{
#ifdef _WIN32
    (void)dir;
    return Locate(JoinPath(formedDir, name));  // the name's bytes are in the ANSI code page
#else
    (void)formedDir;
    return dir / name;
#endif
}

// The staging folder and, once the new files are moved in, the old ones they replaced.
// Removed with everything in it however the extraction ends.
class Staging {
public:
    Staging(const fs::path& baseDir, const std::string& formedBase)
    {
        std::error_code ec;
        for (int attempt = 0; attempt < 16; ++attempt) {
            name_ = kStagingPrefix + RandomSuffix();
            formed_ = JoinPath(formedBase, name_);
            path_ = Child(baseDir, formedBase, name_);
            if (fs::create_directory(path_, ec) && !ec)
                return;
        }
        path_.clear();
        throw Error(Tr(ProgramText::CannotCreateDirectory, {{"folder", formed_}}));
    }
    ~Staging()
    {
        std::error_code ec;
        if (!path_.empty())
            fs::remove_all(path_, ec);
    }
    Staging(const Staging&) = delete;
    Staging& operator=(const Staging&) = delete;

    const fs::path& Path() const { return path_; }
    const std::string& Formed() const { return formed_; }
    const std::string& Name() const { return name_; }

private:
    std::string name_;
    std::string formed_;
    fs::path path_;
};

// The moves out of staging: written before the first, removed after the last, so that a
// process killed in between leaves what the next one needs to put everything back.
struct Journal {
    struct Move {
        std::string staged;     // in the staging folder
        std::string target;     // in the directory
        std::string displaced;  // in the folder of replaced files; empty when none was
    };
    std::string staging;
    std::string replaced;
    std::vector<Move> moves;

    std::string Text() const
    {
        // Names hold no control characters, so tabs and line ends separate them safely.
        std::string t = std::string(kJournalHeader) + "\n" + staging + "\n" + replaced + "\n";
        for (const Move& m : moves)
            t += m.staged + "\t" + m.target + "\t" + m.displaced + "\n";
        return t;
    }

    static std::optional<Journal> Parse(const std::string& text)
    {
        std::vector<std::string> lines;
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = text.find('\n', at);
            if (end == std::string::npos)
                return std::nullopt;  // cut short: never committed
            lines.push_back(text.substr(at, end - at));
            at = end + 1;
        }
        if (lines.size() < 3 || lines[0] != kJournalHeader)
            return std::nullopt;
        Journal j{lines[1], lines[2], {}};
        for (std::size_t i = 3; i < lines.size(); ++i) {
            const std::string& l = lines[i];
            const std::size_t a = l.find('\t'), b = a == std::string::npos ? a : l.find('\t', a + 1);
            if (b == std::string::npos)
                return std::nullopt;
            Move m{l.substr(0, a), l.substr(a + 1, b - a - 1), l.substr(b + 1)};
            // Only bare names inside the directory, whoever wrote the file.
            if (FlatEntryName(m.staged) != m.staged || FlatEntryName(m.target) != m.target ||
                (!m.displaced.empty() && FlatEntryName(m.displaced) != m.displaced))
                return std::nullopt;
            j.moves.push_back(std::move(m));
        }
        if (FlatEntryName(j.staging) != j.staging || FlatEntryName(j.replaced) != j.replaced ||
            j.staging.rfind(kStagingPrefix, 0) != 0 || j.replaced.rfind(kStagingPrefix, 0) != 0)
            return std::nullopt;
        return j;
    }
};

}  // namespace

std::string FlatEntryName(const std::string& storedName)
{
    const auto cut = storedName.find_last_of("/\\");
    std::string name = cut == std::string::npos ? storedName : storedName.substr(cut + 1);
    return UnusableNameReason(name) ? std::string() : name;
}

namespace {

class Extraction {
public:
    explicit Extraction(const ExtractRequest& request) : request_(request), lastPump_(Clock::now()) {}

    ExtractResult Run();

private:
    ExtractResult Fail(ExtractStatus status, std::string text)
    {
        result_.status = status;
        result_.reason = std::move(text);
        return result_;
    }
    void PumpNowAndThen(bool mayStop = true);

    const ExtractRequest& request_;
    ExtractResult result_;
    Clock::time_point lastPump_;
};

void Extraction::PumpNowAndThen(bool mayStop)
{
    const auto now = Clock::now();
    if (now - lastPump_ < kPumpInterval)
        return;
    lastPump_ = now;
    if (request_.pump)
        request_.pump();
    if (mayStop && request_.stop && request_.stop())
        throw UpdateStopped();
}

// Staging folders that no journal needs any more.
void RemoveStagingFolders(const fs::path& dir)
{
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (PathBytes(it->path().filename()).rfind(kStagingPrefix, 0) == 0) {
            std::error_code ignored;
            fs::remove_all(it->path(), ignored);
        }
}

}  // namespace

bool RecoverInterruptedUnpacking(const std::string& formedDir)
{
    const std::string journalPath = JoinPath(formedDir, kJournalName);
    const fs::path base = Locate(formedDir);
    const std::optional<std::string> text = ReadWholeFile(journalPath);
    if (!text) {
        RemoveStagingFolders(base);
        return false;
    }
    if (const std::optional<Journal> j = Journal::Parse(*text)) {
        const std::string stagingFormed = JoinPath(formedDir, j->staging);
        const std::string replacedFormed = JoinPath(formedDir, j->replaced);
        const fs::path staging = Child(base, formedDir, j->staging);
        const fs::path replaced = Child(base, formedDir, j->replaced);
        // Backwards, each move undone as far as it went; running this again does no harm.
        for (auto m = j->moves.rbegin(); m != j->moves.rend(); ++m) {
            std::error_code ec;
            const fs::path target = Child(base, formedDir, m->target);
            if (!m->displaced.empty()) {
                const fs::path old = Child(replaced, replacedFormed, m->displaced);
                if (fs::exists(old, ec)) {
                    fs::remove(target, ec);
                    fs::rename(old, target, ec);
                }
            } else if (!fs::exists(Child(staging, stagingFormed, m->staged), ec)) {
                fs::remove(target, ec);
            }
            if (ec)
                throw Error(std::string("An interrupted update could not be undone: ") +
                            UnableToWrite(JoinPath(formedDir, m->target)).what() + ": " + ec.message());
        }
        std::error_code ignored;
        fs::remove_all(staging, ignored);
        fs::remove_all(replaced, ignored);
    }
    if (!RemoveFile(journalPath))
        throw UnableToWrite(journalPath);
    RemoveStagingFolders(base);
    return true;
}

ExtractResult Extraction::Run()
{
    const std::string& archivePath = request_.archive;
    const std::string& baseDir = request_.baseDirectory;
    // Before the staging folders of an interrupted run go: they hold what it replaced.
    try {
        RecoverInterruptedUnpacking(baseDir);
    } catch (const Error& e) {
        return Fail(ExtractStatus::WriteFailed, e.what());
    }

    int openError = 0;
    std::unique_ptr<zip_t, ArchiveCloser> archive(
        zip_open(Locate(archivePath).string().c_str(), ZIP_RDONLY, &openError));
    if (!archive) {
        const bool unreadable = openError == ZIP_ER_NOENT || openError == ZIP_ER_OPEN || openError == ZIP_ER_READ;
        return Fail(unreadable ? ExtractStatus::CannotOpen : ExtractStatus::NotZip, archivePath + ": " + ZipText(openError));
    }
    zip_t* za = archive.get();
    const zip_int64_t count = zip_get_num_entries(za, 0);
    if (count < 0 || static_cast<std::uint64_t>(count) > request_.entryLimit)
        return Fail(ExtractStatus::TooManyEntries, Tr(ProgramText::UpdateTooManyEntries, {{"archive", archivePath},
                                                                            {"count", std::to_string(count)},
                                                                            {"limit", std::to_string(request_.entryLimit)}}));

    if (!CreateDirectory(baseDir))
        return Fail(ExtractStatus::WriteFailed, Tr(ProgramText::CannotCreateDirectory, {{"folder", baseDir}}));
    const fs::path base = Locate(baseDir);

    // One listing of the directory for the whole archive, keyed without regard to case.
    // Several names may differ only in case; the first in byte order is the one replaced.
    struct OnDisk {
        std::string name;
        bool isDirectory = false;
    };
    std::unordered_map<std::string, OnDisk> onDisk;
    std::error_code ec;
    for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = PathBytes(it->path().filename());
        if (name.rfind(kStagingPrefix, 0) == 0) {  // left by an extraction that was killed
            std::error_code ignored;
            fs::remove_all(it->path(), ignored);
            continue;
        }
        const bool isDirectory = it->is_directory(ec);
        auto [slot, added] = onDisk.try_emplace(ToLowerAscii(name), OnDisk{name, isDirectory});
        if (!added && name < slot->second.name)
            slot->second = OnDisk{std::move(name), isDirectory};
    }
    if (ec)
        return Fail(ExtractStatus::WriteFailed, "Cannot read directory " + baseDir + ": " + ec.message());
    std::unordered_map<std::string, bool> reserved;
    for (const std::string& r : request_.reservedNames)
        reserved[ToLowerAscii(r)] = true;

    // What is unpacked must fit the free space as it was before we started, less a reserve:
    // replaced files only free theirs once the new ones are in place.
    std::uint64_t limit = request_.sizeLimit;
    const fs::space_info space = fs::space(base, ec);
    if (!ec)
        limit = std::min<std::uint64_t>(limit, space.available > ExtractRequest::kFreeSpaceReserve ? space.available - ExtractRequest::kFreeSpaceReserve : 0);

    // Apart from the staging folder, whose names the entries choose, the files they replace
    // wait in a folder of their own until every move has succeeded.
    std::optional<Staging> made, replacedMade;
    try {
        made.emplace(base, baseDir);
        replacedMade.emplace(base, baseDir);
    } catch (const Error& e) {
        return Fail(ExtractStatus::WriteFailed, e.what());
    }
    const Staging& staging = *made;
    // The entries in the order they were first seen, by their key without case.
    std::vector<std::string> order;
    std::unordered_map<std::string, std::string> staged;  // key -> name in staging

    std::uint64_t total = 0;
    std::vector<char> buffer(std::size_t{1} << 18);
    for (zip_int64_t i = 0; i < count; ++i) {
        PumpNowAndThen();
        const auto index = static_cast<zip_uint64_t>(i);
        const char* raw = zip_get_name(za, index, ZIP_FL_ENC_RAW);
        if (!raw)
            return Fail(ExtractStatus::NotZip, archivePath + ": " + zip_error_strerror(zip_get_error(za)));
        const std::string stored = raw;
        const Kind kind = EntryKind(za, index, stored);
        if (kind == Kind::Directory)
            continue;
        if (kind == Kind::Other) {
            result_.skipped.push_back({stored, Tr(ProgramText::SkipNotPlainFile)});
            continue;
        }
        const auto cut = stored.find_last_of("/\\");
        const std::string name = cut == std::string::npos ? stored : stored.substr(cut + 1);
        if (const char* reason = UnusableNameReason(name)) {
            result_.skipped.push_back({stored, reason});
            continue;
        }
        const std::string key = ToLowerAscii(name);
        if (reserved.count(key) || key == kJournalName || key.rfind(kStagingPrefix, 0) == 0) {
            result_.skipped.push_back({stored, Tr(ProgramText::SkipUpdateOwnName)});
            continue;
        }
        if (const auto existing = onDisk.find(key); existing != onDisk.end() && existing->second.isDirectory) {
            result_.skipped.push_back({stored, Tr(ProgramText::SkipFolderExists)});  // never replace Backup
            continue;
        }
        if (request_.entryRule)
            if (std::optional<std::string> refusal = request_.entryRule(name)) {
                result_.skipped.push_back({stored, std::move(*refusal)});
                continue;
            }

        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, index, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) && st.size > limit - total)
            return Fail(ExtractStatus::TooLarge, Tr(ProgramText::UpdateUnpackedTooLarge,
                                      {{"entry", stored}, {"limit", std::to_string(limit)}}));

        std::unique_ptr<zip_file_t, EntryCloser> entry(zip_fopen_index(za, index, 0));
        if (!entry)
            return Fail(ExtractStatus::Damaged, stored + ": " + zip_error_strerror(zip_get_error(za)));

        // The same name twice (in any case): the later entry wins.
        auto [slot, added] = staged.try_emplace(key, name);
        if (added)
            order.push_back(key);
        const std::string formed = JoinPath(staging.Formed(), slot->second);
        std::unique_ptr<std::FILE, FileCloser> out(OpenFile(Child(staging.Path(), staging.Formed(), slot->second), "wb"));
        if (!out)
            return Fail(ExtractStatus::WriteFailed, CannotCreate(formed).what());
        for (;;) {
            const zip_int64_t n = zip_fread(entry.get(), buffer.data(), buffer.size());
            if (n < 0)
                return Fail(ExtractStatus::Damaged, stored + ": " + zip_error_strerror(zip_file_get_error(entry.get())));
            if (n == 0)
                break;
            // Count what actually comes out: the declared size may lie.
            total += static_cast<std::uint64_t>(n);
            if (total > limit)
                return Fail(ExtractStatus::TooLarge, Tr(ProgramText::UpdateUnpackedTooLarge,
                                          {{"entry", stored}, {"limit", std::to_string(limit)}}));
            if (std::fwrite(buffer.data(), 1, static_cast<std::size_t>(n), out.get()) != static_cast<std::size_t>(n))
                return Fail(ExtractStatus::WriteFailed, UnableToWrite(formed).what());
            PumpNowAndThen();
        }
        const int closeError = zip_fclose(entry.release());
        if (closeError != 0)
            return Fail(ExtractStatus::Damaged, stored + ": " + ZipText(closeError));
        if (std::fclose(out.release()) != 0)
            return Fail(ExtractStatus::WriteFailed, UnableToWrite(formed).what());
    }

    // A stop that came with the last entry still leaves the directory untouched.
    if (request_.pump)
        request_.pump();
    if (request_.stop && request_.stop())
        throw UpdateStopped();

    // Every entry is complete: move them in. A file they replace is moved aside first, and
    // the journal lists every move before the first, so that a move that fails half-way, or
    // a process killed half-way, can put everything back.
    Journal journal{staging.Name(), replacedMade->Name(), {}};
    for (std::size_t n = 0; n < order.size(); ++n) {
        const std::string& key = order[n];
        const auto existing = onDisk.find(key);
        journal.moves.push_back({staged[key], existing == onDisk.end() ? staged[key] : existing->second.name,
                                 existing == onDisk.end() ? std::string() : std::to_string(n)});
    }
    const std::string journalPath = JoinPath(baseDir, kJournalName);
    try {
        AtomicFile out(journalPath);
        out.Write(journal.Text());
        out.Commit();
    } catch (const Error& e) {
        return Fail(ExtractStatus::WriteFailed, e.what());
    }
    auto fail = [&](const std::string& name, const std::error_code& error) {
        const std::string text = UnableToWrite(JoinPath(baseDir, name)).what() + (": " + error.message());
        try {
            RecoverInterruptedUnpacking(baseDir);
        } catch (const Error& e) {
            return Fail(ExtractStatus::WriteFailed, text + "; " + e.what());
        }
        return Fail(ExtractStatus::WriteFailed, text);
    };
    try {
        for (const Journal::Move& m : journal.moves) {
            // Never stopped here: the moves are finished or rolled back, not left half-way.
            PumpNowAndThen(false);
            const fs::path target = Child(base, baseDir, m.target);
            if (!m.displaced.empty()) {
                fs::rename(target, Child(replacedMade->Path(), replacedMade->Formed(), m.displaced), ec);
                if (ec)
                    return fail(m.target, ec);
            }
            fs::rename(Child(staging.Path(), staging.Formed(), m.staged), target, ec);
            if (ec)
                return fail(m.target, ec);
        }
    } catch (...) {
        // From the pump: put everything back before the staging folders go.
        try {
            RecoverInterruptedUnpacking(baseDir);
        } catch (const Error&) {
        }
        throw;
    }
    if (!RemoveFile(journalPath))
        return fail(kJournalName, std::make_error_code(std::errc::io_error));
    for (const Journal::Move& m : journal.moves)
        result_.written.push_back(m.target);
    return result_;
}

ExtractResult ExtractZip(const ExtractRequest& request) { return Extraction(request).Run(); }

}  // namespace ostv

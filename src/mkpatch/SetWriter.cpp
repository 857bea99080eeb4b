/*
 * Builds a patch set's output files. Each OutputFile buffers its bytes into an AtomicFile and
 * hashes and counts them on the way. Each GroupOutput holds one group's files by suffix. SetWriter
 * owns one GroupOutput per entry of Groups(), plus the files shipped whole. Callers write through
 * Group(i).File(suffix) and AddWholeFile, then call Commit once. Commit flushes and commits every
 * file, writes <name>.ini, and then deletes the earlier set's files that the new set no longer
 * has.
 */
#include "mkpatch/SetWriter.h"

#include <cstring>
#include <random>

#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "mkpatch/Diff.h"
#include "patch/CustomFiles.h"
#include "settings/IniFile.h"
#include "update/Digest.h"

namespace ostv::mkpatch {

namespace {

// The buffer of each OutputFile is 1 MiB; a single write at least this large goes past it.
constexpr std::size_t kBufferSize = std::size_t{1} << 20;
constexpr std::string_view kCustom = "Custom";

}  // namespace

OutputFile::OutputFile(std::string path, std::string_view suffix)
    : file_(std::move(path)), suffix_(suffix), buffer_(new unsigned char[kBufferSize])
{
}

void OutputFile::Write(const void* data, std::size_t size)
{
    if (size == 0)
        return;
    // The hash and the size cover every byte, whether it is buffered or written straight to the
    // file.
    hash_.Update(data, size);
    size_ += size;
    // With 900 KiB already buffered, a 200 KiB write first flushes the 900 KiB and is then
    // buffered. A 2 MiB write flushes and goes straight to the file; byte order holds because the
    // buffer is empty by then.
    if (size > kBufferSize - used_) {
        Finish();
        if (size >= kBufferSize) {
            file_.Write(data, size);
            return;
        }
    }
    std::memcpy(buffer_.get() + used_, data, size);
    used_ += size;
}

void OutputFile::Finish()
{
    if (used_)
        file_.Write(buffer_.get(), used_);
    used_ = 0;
}

OutputFile& GroupOutput::File(std::string_view suffix)
{
    // This is a linear, case-sensitive search; a suffix not found yet creates the group's next
    // file, named prefix plus suffix.
    for (auto& f : files_)
        if (f->Suffix() == suffix)
            return *f;
    files_.push_back(std::make_unique<OutputFile>(prefix_ + std::string(suffix), suffix));
    return *files_.back();
}

std::string GroupOutput::Tag() const
{
    // Each file's lower-cased suffix and content hash go in, in creation order. Another set of
    // files, or another order, gives another tag.
    ContentHash tag;
    for (const auto& f : files_) {
        tag.Update(ToLowerAscii(f->Suffix()));
        tag.Update(f->Hash().Hex());
    }
    return tag.Hex();
}

std::vector<std::string> GroupOutput::Suffixes() const
{
    std::vector<std::string> out;
    for (const auto& f : files_)
        out.push_back(f->Suffix());
    return out;
}

void GroupOutput::Finish()
{
    for (auto& f : files_)
        f->Finish();
}

void GroupOutput::Commit()
{
    for (auto& f : files_)
        f->Commit();
}

SetWriter::SetWriter(std::string outDir, std::string name) : outDir_(std::move(outDir)), name_(std::move(name))
{
    // Groups are index-aligned with Groups(), and all share the prefix <outDir>/<name>; each
    // file's suffix completes its name.
    for (std::size_t i = 0; i < Groups().size(); ++i)
        groups_.emplace_back(JoinPath(outDir_, name_));
}

std::string SetWriter::AddWholeFile(const std::string& gameName, const std::string& from)
{
    const std::string inSet = name_ + "_" + gameName;
    auto file = std::make_unique<OutputFile>(JoinPath(outDir_, inSet), "_" + gameName);
    CopyInto(from, *file);
    // The SHA-256 is taken from the source file. The size comes later from the OutputFile's byte
    // count.
    wholeFiles_.push_back({gameName, Sha256HexOfFile(from), std::move(file)});
    return inSet;
}

std::vector<std::string> SetWriter::Commit(const SetInfo& info)
{
    // The earlier set's whole files, before its set file is replaced.
    std::vector<std::string> earlierWholeFiles;
    // These are the source names the old set file lists, read before WriteSetFile replaces that
    // file.
    if (const std::string target = JoinPath(outDir_, name_ + ".ini"); FileExists(target))
        for (const CustomFile& f : ReadCustomFiles(IniFile(target)).files)
            earlierWholeFiles.push_back(f.source);
    // Every file is flushed before any is committed, so a write failure throws before anything is
    // put in place.
    for (GroupOutput& g : groups_)
        g.Finish();
    for (WholeFile& w : wholeFiles_)
        w.file->Finish();
    for (GroupOutput& g : groups_)
        g.Commit();
    for (WholeFile& w : wholeFiles_)
        w.file->Commit();
    // The set file is written after the files it names are in place.
    WriteSetFile(info);

    std::vector<std::string> removed;
    for (std::size_t i = 0; i < Groups().size(); ++i) {
        const std::vector<std::string> written = groups_[i].Suffixes();
        for (const GroupFile& f : Groups()[i])
            for (std::string_view suffix : {f.patchSuffix, f.baseSuffix}) {
                // A suffix counts as kept if any file this group wrote now has it, compared
                // without regard to case.
                bool kept = false;
                for (const std::string& w : written)
                    kept = kept || EqualsNoCase(w, suffix);
                const std::string path = JoinPath(outDir_, name_ + std::string(suffix));
                if (!kept && FileExists(path)) {
                    // The reported name is the on-disk file name, taken before the file is
                    // removed.
                    const std::string onDisk = PathBytes(Locate(path).filename());
                    if (!RemoveFile(path))
                        throw Error("Cannot remove the old file " + path);
                    removed.push_back(onDisk);
                }
            }
    }
    // Only the earlier set's own files go, never one that merely shares the folder.
    const std::string prefix = name_ + "_";
    for (const std::string& earlier : earlierWholeFiles) {
        bool kept = false;
        for (const WholeFile& w : wholeFiles_)
            kept = kept || EqualsNoCase(earlier, name_ + std::string(w.file->Suffix()));
        const std::string path = JoinPath(outDir_, earlier);
        // Skipped are files written again now, names that are not longer than and starting with
        // <name>_ (any case), and files already gone. With name "shard", "shard_client.exe" goes
        // unless it was rewritten; "other.exe" never goes.
        if (kept || earlier.size() <= prefix.size() || !EqualsNoCase(earlier.substr(0, prefix.size()), prefix) ||
            !FileExists(path))
            continue;
        const std::string onDisk = PathBytes(Locate(path).filename());
        if (!RemoveFile(path))
            throw Error("Cannot remove the old file " + path);
        removed.push_back(onDisk);
    }
    return removed;
}

void SetWriter::WriteSetFile(const SetInfo& info)
{
    const std::string target = JoinPath(outDir_, name_ + ".ini");
    // Sections other than [Custom] of an existing set file stay; [Custom] is written anew.
    std::string kept;
    if (FileExists(target)) {
        std::random_device random;
        // A randomly named copy beside the target is edited instead, so the target stays untouched
        // until the AtomicFile commits.
        const std::string staging = JoinPath(outDir_, "." + name_ + ".ini.mkpatch-" + std::to_string(random()));
        if (!CopyFileReplacing(target, staging))
            throw CannotCreate(staging);
        try {
            IniFile(staging).EraseSection(kCustom);
            // [Files] is dropped as well; it is written anew below, only when there are whole
            // files.
            IniFile(staging).EraseSection(kFilesSection);
            kept = ReadWholeFile(staging).value_or("");
        } catch (...) {
            RemoveFile(staging);
            throw;
        }
        RemoveFile(staging);
        // This makes the appended [Custom] header start on a line of its own.
        if (!kept.empty() && kept.back() != '\n')
            kept += "\r\n";
    }
    std::string custom = "[Custom]\r\n";
    auto line = [&](std::string_view key, const std::string& value) {
        custom.append(key).append("=").append(value).append("\r\n");
    };
    line("ShardName", info.shardName);
    line("IP", info.ip);
    line("Version", info.version);
    for (std::size_t i = 0; i < Groups().size(); ++i)
        line(Groups()[i].FlagKey(), groups_[i].Empty() ? "0" : "1");
    for (std::size_t i = 0; i < Groups().size(); ++i)
        line(Groups()[i].StateKey(), groups_[i].Empty() ? "0" : groups_[i].Tag());
    if (!wholeFiles_.empty()) {
        custom += "[Files]\r\n";
        for (const WholeFile& w : wholeFiles_) {
            // Each whole file gives three keys: its name in the set, its SHA-256 and its byte
            // size.
            line(w.gameName, name_ + std::string(w.file->Suffix()));
            line(w.gameName + ".SHA256", w.sha256);
            line(w.gameName + ".Size", std::to_string(w.file->Size()));
        }
    }
    AtomicFile out(target);
    out.Write(kept);
    out.Write(custom);
    out.Commit();
}

}  // namespace ostv::mkpatch

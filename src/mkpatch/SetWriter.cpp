#include "mkpatch/SetWriter.h"

#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "settings/IniFile.h"

namespace fs = std::filesystem;

namespace ostv::mkpatch {

namespace {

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
    hash_.Update(data, size);
    size_ += size;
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
    for (auto& f : files_)
        if (f->Suffix() == suffix)
            return *f;
    files_.push_back(std::make_unique<OutputFile>(prefix_ + std::string(suffix), suffix));
    return *files_.back();
}

std::string GroupOutput::Tag() const
{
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
    for (std::size_t i = 0; i < kGroups.size(); ++i)
        groups_.emplace_back(JoinPath(outDir_, name_));
}

std::vector<std::string> SetWriter::Commit(const SetInfo& info)
{
    for (GroupOutput& g : groups_)
        g.Finish();
    for (GroupOutput& g : groups_)
        g.Commit();
    WriteSetFile(info);

    std::vector<std::string> removed;
    for (std::size_t i = 0; i < kGroups.size(); ++i) {
        const std::vector<std::string> written = groups_[i].Suffixes();
        for (const GroupFile& f : kGroups[i])
            for (std::string_view suffix : {f.patchSuffix, f.baseSuffix}) {
                bool kept = false;
                for (const std::string& w : written)
                    kept = kept || EqualsNoCase(w, suffix);
                const std::string path = JoinPath(outDir_, name_ + std::string(suffix));
                if (!kept && FileExists(path)) {
                    const std::string onDisk = PathBytes(Locate(path).filename());
                    if (!RemoveFile(path))
                        throw Error("Cannot remove the old file " + path);
                    removed.push_back(onDisk);
                }
            }
    }
    return removed;
}

void SetWriter::WriteSetFile(const SetInfo& info)
{
    const std::string target = JoinPath(outDir_, name_ + ".ini");
    // The keys are written one by one, so they go into a copy that replaces the set file
    // in one rename; sections other than [Custom] of an existing set file stay.
    std::random_device random;
    const std::string staging = JoinPath(outDir_, "." + name_ + ".ini.mkpatch-" + std::to_string(random()));
    if (FileExists(target) && !CopyFileReplacing(target, staging))
        throw CannotCreate(staging);
    try {
        IniFile ini(staging);
        ini.EraseSection(kCustom);
        ini.WriteString(kCustom, "ShardName", info.shardName);
        ini.WriteString(kCustom, "IP", info.ip);
        ini.WriteString(kCustom, "Version", info.version);
        for (std::size_t i = 0; i < kGroups.size(); ++i)
            ini.WriteBool(kCustom, kGroups[i].flagKey, !groups_[i].Empty());
        for (std::size_t i = 0; i < kGroups.size(); ++i)
            ini.WriteString(kCustom, kGroups[i].stateKey, groups_[i].Empty() ? "0" : groups_[i].Tag());
        std::error_code ec;
        fs::rename(Locate(staging), Locate(target), ec);
        if (ec)
            throw UnableToWrite(target);
    } catch (...) {
        RemoveFile(staging);
        throw;
    }
}

}  // namespace ostv::mkpatch

#include "mkpatch/SetWriter.h"

#include <cstring>
#include <random>

#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "settings/IniFile.h"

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
    for (std::size_t i = 0; i < Groups().size(); ++i)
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
    for (std::size_t i = 0; i < Groups().size(); ++i) {
        const std::vector<std::string> written = groups_[i].Suffixes();
        for (const GroupFile& f : Groups()[i])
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
    // Sections other than [Custom] of an existing set file stay; [Custom] is written anew.
    std::string kept;
    if (FileExists(target)) {
        std::random_device random;
        const std::string staging = JoinPath(outDir_, "." + name_ + ".ini.mkpatch-" + std::to_string(random()));
        if (!CopyFileReplacing(target, staging))
            throw CannotCreate(staging);
        try {
            IniFile(staging).EraseSection(kCustom);
            kept = ReadWholeFile(staging).value_or("");
        } catch (...) {
            RemoveFile(staging);
            throw;
        }
        RemoveFile(staging);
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
    AtomicFile out(target);
    out.Write(kept);
    out.Write(custom);
    out.Commit();
}

}  // namespace ostv::mkpatch

#pragma once
// The files of a new patch set, written beside their targets and put in place together at
// the end: until Commit() nothing in the output directory changes, and a failure on the way
// leaves it as it was.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mkpatch/ContentHash.h"
#include "mkpatch/Groups.h"
#include "platform/AtomicFile.h"

namespace ostv::mkpatch {

// One output file, buffered, with the fingerprint of what went into it.
class OutputFile {
public:
    OutputFile(std::string path, std::string_view suffix);
    void Write(const void* data, std::size_t size);
    void Finish();  // flushes; the file stays a temporary until Commit
    void Commit() { file_.Commit(); }
    const std::string& Suffix() const { return suffix_; }
    const ContentHash& Hash() const { return hash_; }
    std::uint64_t Size() const { return size_; }

private:
    AtomicFile file_;
    std::string suffix_;
    ContentHash hash_;
    std::unique_ptr<unsigned char[]> buffer_;
    std::size_t used_ = 0;
    std::uint64_t size_ = 0;
};

// The files of one group, created on first use; the group's state tag follows their names
// and content.
class GroupOutput {
public:
    GroupOutput(std::string prefix) : prefix_(std::move(prefix)) {}
    OutputFile& File(std::string_view suffix);
    bool Empty() const { return files_.empty(); }
    void Drop() { files_.clear(); }
    std::string Tag() const;
    std::vector<std::string> Suffixes() const;

    void Finish();
    void Commit();

private:
    std::string prefix_;
    std::vector<std::unique_ptr<OutputFile>> files_;
};

struct SetInfo {
    std::string shardName;
    std::string ip;
    std::string version;
};

class SetWriter {
public:
    // `outDir` exists; the files are named <outDir>/<name>.ini and <outDir>/<name>_...
    SetWriter(std::string outDir, std::string name);

    GroupOutput& Group(std::size_t index) { return groups_[index]; }

    // A game file shipped whole: copied to <name>_<gameName> and listed in [Files] with its
    // SHA-256 and size. Returns the name in the set.
    std::string AddWholeFile(const std::string& gameName, const std::string& from);

    // Puts every group's files and whole files in place, then the set file (with the flags
    // and tags of the groups that have files and the [Files] lines; other sections of an
    // existing set file are kept), then removes group files and whole files of an earlier set
    // of this name that the new one does not have.
    // Returns the names of the files removed.
    std::vector<std::string> Commit(const SetInfo& info);

private:
    void WriteSetFile(const SetInfo& info);

    std::string outDir_;
    std::string name_;
    std::vector<GroupOutput> groups_;
    struct WholeFile {
        std::string gameName;
        std::string sha256;
        std::unique_ptr<OutputFile> file;
    };
    std::vector<WholeFile> wholeFiles_;
};

}  // namespace ostv::mkpatch

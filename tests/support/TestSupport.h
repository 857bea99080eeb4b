#pragma once
// Small fixtures shared by the core's tests.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "langpack/TextSource.h"
#include "progress/ProgressView.h"

namespace ostv::test {

// A fresh directory, removed with everything in it at the end of the test. Root() ends in
// a separator, like the application directory.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Root() const { return root_; }
    std::filesystem::path Path(std::string_view rel) const;  // '\' or '/' in rel
    void Write(std::string_view rel, std::string_view bytes) const;  // creates directories
    std::string Read(std::string_view rel) const;                    // throws when missing
    bool Exists(std::string_view rel) const;
    // Exists with exactly this spelling: on Windows Exists finds every spelling of a name.
    bool ExistsAsSpelled(std::string_view rel) const;

private:
    std::string root_;
};

// Keeps a file from being read by this process while it lives: on Windows a handle that shares
// nothing; elsewhere no permissions, and when the tests run as root, who reads every file, the
// process's effective user is nobody meanwhile (its directory then lets anybody in).
class UnreadableFile {
public:
    explicit UnreadableFile(const std::filesystem::path& path);
    ~UnreadableFile();
    UnreadableFile(const UnreadableFile&) = delete;
    UnreadableFile& operator=(const UnreadableFile&) = delete;

private:
    std::filesystem::path path_;
    void* handle_ = nullptr;
    bool asNobody_ = false;
};

// Texts are the item names themselves, so recorded lines read as the names reported.
class NameTexts : public TextSource {
public:
    std::string Text(std::string_view name) const override { return std::string(name); }
    std::uint32_t Colour(std::string_view) const override { return 0; }
};

// Records every call the models make into the view.
class RecordingView : public ProgressView {
public:
    struct GaugeState {
        int minimum, maximum, position, percent;
    };
    void LinesCleared() override { ++clears; }
    void LineAdded(const std::string& text) override { added.push_back(text); }
    void LastLineReplaced(const std::string& text) override { replaced.push_back(text); }
    void GaugeChanged(int minimum, int maximum, int position, int percent) override
    {
        gauge.push_back({minimum, maximum, position, percent});
    }

    int clears = 0;
    std::vector<std::string> added;
    std::vector<std::string> replaced;
    std::vector<GaugeState> gauge;
};

}  // namespace ostv::test

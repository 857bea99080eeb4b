#pragma once
// Client files as editable models (written back in the packed form a launch writes), and
// a game directory launched through the real launch sequence.
#include <cstdint>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "progress/Gauge.h"
#include "progress/MessageList.h"
#include "progress/Progress.h"
#include "settings/IniFile.h"

namespace ostv::test {

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

// statics or multi: one entry per index entry.
struct IndexedEntry {
    bool empty = true;
    std::uint32_t length = 0;
    std::uint32_t extra = 0;
    std::string data;
};
std::vector<IndexedEntry> ReadIndexed(const std::string& indexPath, const std::string& dataPath);
void WriteIndexed(const std::vector<IndexedEntry>& entries, const std::string& indexPath, const std::string& dataPath);

struct VerdataBlock {
    std::uint32_t fileId = 0;
    std::uint32_t blockId = 0;
    std::uint32_t extra = 0;
    std::string data;
};
std::vector<VerdataBlock> ReadVerdata(const std::string& path);
// In the order given, data packed behind the table.
void WriteVerdata(const std::vector<VerdataBlock>& blocks, const std::string& path);
void SortByKey(std::vector<VerdataBlock>& blocks);

// A game directory: uo.exe, profile 0 on patch set `name`, launched through ostv::Launcher
// with no client window, no update and no client start.
class Game {
public:
    explicit Game(const std::string& patchSet);
    const std::string& Root() const { return dir.Root(); }
    std::string Path(const std::string& rel) const { return dir.Path(rel).string(); }
    // Runs the launch; returns the message box.
    std::vector<std::string> Launch();

    TempDir dir;
    RecordingView view;
    MessageList box{&view};
    Gauge gauge{&view};
    NameTexts texts;
    Progress progress{box, gauge, texts};
};

}  // namespace ostv::test

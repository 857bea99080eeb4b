#include "update/AutoUpdate.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "platform/Files.h"
#include "platform/Paths.h"
#include "update/HttpClient.h"
#include "update/ZipExtractor.h"

namespace ostv {

namespace {

constexpr const char* kSection = "AutoUpdate";
constexpr const char* kInfoFile = "Patches\\ostvupdt.inf";
constexpr const char* kBaseArchive = "Patches\\ostvbaseupdt.zip";
constexpr const char* kArchive = "Patches\\ostvupdt.zip";

int depth = 0;

class RunningMark {
public:
    RunningMark() { ++depth; }
    ~RunningMark() { --depth; }
    RunningMark(const RunningMark&) = delete;
    RunningMark& operator=(const RunningMark&) = delete;
};

int ClampToInt(std::uint64_t v) { return static_cast<int>(std::min<std::uint64_t>(v, INT_MAX)); }

// -1 stored is the largest version of all.
bool Newer(std::int32_t offered, std::int32_t installed)
{
    return static_cast<std::uint32_t>(installed) < static_cast<std::uint32_t>(offered);
}

// The message box and the gauge as the transfers drive them.
class PhaseEvents final : public HttpEvents {
public:
    explicit PhaseEvents(const Progress& progress) : progress_(progress) {}

    void ConnectionFailed() override { progress_.Report("Autopatch_ConnectionFailed"); }
    void InvalidHost() override { progress_.Report("Autopatch_ConnectionFailed"); }
    void Success() override
    {
        const auto& lines = progress_.box.Lines();
        progress_.box.ReplaceLast((lines.empty() ? std::string() : lines.back()) + " OK");
    }
    void PacketReceived(std::uint64_t announced, std::uint64_t received) override
    {
        Gauge& g = progress_.gauge;
        const int maximum = ClampToInt(announced);
        // Setting an unchanged range would only redraw the same picture, once per packet.
        if (g.Minimum() != 0)
            g.SetMinimum(0);
        if (g.Maximum() != maximum)
            g.SetMaximum(maximum);
        g.SetPosition(ClampToInt(received));
    }

private:
    const Progress& progress_;
};

struct Step {
    const char* versionKey;
    const char* urlKey;
    const char* archive;
    const char* newAvailable;
    const char* downloading;
    const char* downloaded;
    const char* unpacking;
    const char* unpackFailed;
    const char* unpacked;
};

constexpr Step kBaseStep{"BaseVersion", "BaseDataFile", kBaseArchive,
                         "Autopatch_BaseNewPatchAvailable", "Autopatch_BaseDownloadingArchiv",
                         "Autopatch_BaseDownloadSuccessfull", "Autopatch_BaseDecompressData",
                         "Autopatch_BaseDecompessionUnSuccessfull",
                         // there is no message of its own for a successful base unpacking
                         "Autopatch_BaseDecompressData"};
constexpr Step kIncrementalStep{"Version", "Datafile", kArchive,
                                "Autopatch_NewPatchAvailable", "Autopatch_DownloadingArchiv",
                                "Autopatch_DownloadSuccessfull", "Autopatch_DecompressData",
                                "Autopatch_DecompessionUnSuccessfull", "Autopatch_DecompessionSuccessfull"};

// Downloads and unpacks one archive; true when it unpacked.
bool RunStep(const Step& step, std::int32_t offered, const UpdateEnvironment& env, HttpClient& http,
             const IniFile& info, IniFile& patchSet)
{
    const Progress& progress = env.progress;
    progress.Report(step.newAvailable);
    progress.Report(step.downloading);
    const std::string url = info.ReadString(kSection, step.urlKey, "");
    const std::string archive = JoinPath(env.appDir, step.archive);
    http.SetTargetFile(archive);
    http.Get(url);
    progress.Report(step.downloaded);
    progress.Report(step.unpacking);

    ZipExtractor zip;
    zip.SetArchive(archive);
    zip.SetBaseDirectory(JoinPath(env.appDir, "Patches\\"));
    if (zip.Extract() != 0) {
        progress.Report(step.unpackFailed);
        return false;
    }
    progress.Report(step.unpacked);
    RemoveFile(archive);
    // Into the patch set file as the unpacking left it: the archive may have replaced it.
    patchSet.WriteInteger(kSection, step.versionKey, offered);
    return true;
}

}  // namespace

bool AutoUpdateRunning() { return depth > 0; }

bool RunAutoUpdate(const UpdateEnvironment& env, IniFile& patchSet)
{
    RunningMark running;
    const Progress& progress = env.progress;
    bool failed = false;

    progress.Report("Autopatch_Title");
    const std::string infoUrl = patchSet.ReadString(kSection, "Info", "");

    HttpClient http;
    PhaseEvents events(progress);
    http.SetEvents(&events);
    http.SetPump(env.pump);
    http.SetLookupTimeout(env.lookupTimeout);
    http.SetConnectTimeout(env.connectTimeout);
    if (env.settings.ReadBool("Connection", "UseProxy", false)) {
        progress.Report("Autopatch_ConfigProxy");
        http.SetProxy(env.settings.ReadString("Connection", "Proxy", ""),
                      env.settings.ReadInteger("Connection", "Port", 0));
    } else {
        http.SetProxy("", 0);
    }

    progress.Report("Autopatch_ReadingVersionInfo");
    const std::string infoPath = JoinPath(env.appDir, kInfoFile);
    if (FileExists(infoPath))
        RemoveFile(infoPath);
    http.SetTargetFile(infoPath);
    http.Get(infoUrl);

    const IniFile info(infoPath);
    const std::int32_t installedIncremental = patchSet.ReadInteger(kSection, "Version", 0);
    const std::int32_t installedBase = patchSet.ReadInteger(kSection, "BaseVersion", 0);
    const std::int32_t offeredIncremental = info.ReadInteger(kSection, "Version", 0);
    const std::int32_t offeredBase = info.ReadInteger(kSection, "BaseVersion", 0);

    if (Newer(offeredBase, installedBase))
        failed = !RunStep(kBaseStep, offeredBase, env, http, info, patchSet);
    else
        progress.Report("Autopatch_BaseBasePatchAlreadyInstalled");

    if (Newer(offeredIncremental, installedIncremental) && !failed)
        failed = !RunStep(kIncrementalStep, offeredIncremental, env, http, info, patchSet);
    else
        progress.Report("Autopatch_BasePatchAlreadyInstalled");

    if (FileExists(infoPath))
        RemoveFile(infoPath);
    progress.Report("Autopatch_Feet");
    return failed;
}

}  // namespace ostv

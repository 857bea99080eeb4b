#include "patch/Repair.h"

#include "platform/Files.h"
#include "platform/Paths.h"
#include "settings/Profiles.h"

namespace ostv {

namespace {

struct RepairFile {
    const char* message;
    const char* source;
    const char* destination;
    const char* notFound;
    const char* copyFailed;
    const char* attributesFailed;
};

// The first file has only two error messages: a missing source shares the attribute one.
constexpr RepairFile kFiles[] = {
    {"Repair_Message001", "client\\staidx0.mul", "Patches\\Backup\\staidx0.mul",
     "Repair_Message001_Error002", "Repair_Message001_Error001", "Repair_Message001_Error002"},
    {"Repair_Message002", "client\\statics0.mul", "Patches\\Backup\\statics0.mul",
     "Repair_Message002_Error003", "Repair_Message002_Error001", "Repair_Message002_Error002"},
    {"Repair_Message003", "client\\map0.mul", "Patches\\Backup\\map0.mul",
     "Repair_Message003_Error003", "Repair_Message003_Error001", "Repair_Message003_Error002"},
    {"Repair_Message004", "client\\multi.idx", "Patches\\Backup\\multi.idx",
     "Repair_Message004_Error003", "Repair_Message004_Error001", "Repair_Message004_Error002"},
    {"Repair_Message005", "client\\multi.mul", "Patches\\Backup\\multi.mul",
     "Repair_Message005_Error003", "Repair_Message005_Error001", "Repair_Message005_Error002"},
    {"Repair_Message006", "client\\verdata.mul", "Patches\\Backup\\verdata.mul",
     "Repair_Message006_Error003", "Repair_Message006_Error001", "Repair_Message006_Error002"},
};

void RenewAll(const std::string& appDir, std::string cd, const Progress& progress)
{
    if (cd.empty() || (cd.back() != '\\' && cd.back() != '/'))
        cd += JoinPath("", "\\");
    for (const RepairFile& file : kFiles) {
        progress.Report(file.message);
        const std::string source = JoinPath(cd, file.source);
        const std::string destination = JoinPath(appDir, file.destination);
        if (!FileExists(source)) {
            progress.Report(file.notFound);
            continue;
        }
        if (!CopyFileReplacing(source, destination)) {
            progress.Report(file.copyFailed);
            continue;
        }
        // A CD's files are read-only; the copy becomes a plain file its owner can write.
        if (ResetFileAttributes(destination))
            progress.box.ReplaceLast(progress.box.Lines().back() + " OK");
        else
            progress.Report(file.attributesFailed);
    }
}

}  // namespace

void RepairBackups(const std::string& appDir, IniFile& settings, std::string cdPath, const Progress& progress)
{
    auto markForRebuild = [&] {
        for (const char* key : {"PSStatic", "PSMap", "PSMulti", "PSVerdata"})
            settings.WriteString(kCustomSection, key, "-1");
    };
    try {
        RenewAll(appDir, std::move(cdPath), progress);
    } catch (...) {
        markForRebuild();
        throw;
    }
    markForRebuild();
}

}  // namespace ostv

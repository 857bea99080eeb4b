#include "app/DryRunReport.h"

#include "patch/FileGroups.h"

namespace ostv {

namespace {

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

class Describer {
public:
    explicit Describer(const GameDirectory& gameDir) : root_(gameDir.Root()) {}

    std::string Rel(const std::string& path) const
    {
        return path.compare(0, root_.size(), root_) == 0 ? path.substr(root_.size()) : path;
    }

    std::string List(const std::vector<FileStep>& steps, std::string FileStep::*member) const
    {
        std::string out;
        for (const FileStep& s : steps)
            if (!(s.*member).empty())
                out += (out.empty() ? "" : ", ") + Rel(s.*member);
        return out;
    }

private:
    std::string root_;
};

std::string DescribeGroup(const FileGroup& group, const GroupPlan& g, const Describer& d, bool intoCopies)
{
    const std::string name(group.name);
    const std::string tags = " (state " + Quoted(g.currentTag) + " -> " + Quoted(g.tagAfter) + ")";
    switch (g.action) {
    case GroupAction::LeaveAsIs:
        return name + ": left as it is (state " + Quoted(g.currentTag) + ")";
    case GroupAction::Restore:
        if (intoCopies)
            return name + ": its copies " + d.List(g.steps, &FileStep::output) + " removed; ClassicUO reads the originals" + tags;
        return name + ": restored from " + d.List(g.steps, &FileStep::source) + tags;
    case GroupAction::Install:
        break;
    }
    // A container names the file the client reads, and a conversion the file it writes.
    const bool container = g.format && g.format->IsContainer();
    const std::string into = container || intoCopies ? " into " + d.List(g.steps, &FileStep::output) +
                                                           (container ? " (" + std::string(g.format->name) + ")" : "")
                                                     : "";
    switch (g.install) {
    case InstallKind::Merge:
        return name + ": installed from " + d.List(g.steps, &FileStep::patch) + " applied to " +
               d.List(g.steps, &FileStep::source) + into + tags;
    case InstallKind::CopyBaseFiles:
        return name + ": copied from the base files " + d.List(g.steps, &FileStep::source) + into + tags;
    case InstallKind::ConvertBaseFiles:
        return name + ": converted from the base files " + d.List(g.steps, &FileStep::source) + " into " +
               d.List(g.steps, &FileStep::output) + tags;
    case InstallKind::Nothing:
        break;
    }
    return name + ": would fail, the state staying " + Quoted(g.currentTag) + ": " + MissingFilesText(group, g);
}

void AddClassicUoLines(const LaunchPlan& plan, const Describer& d, std::vector<std::string>& out)
{
    const std::string settings = "ClassicUO settings " + d.Rel(plan.classicUoFiles.settings) + ": ";
    out.push_back(settings + "ip " + Quoted(plan.server.host) +
                  (plan.server.port ? ", port " + std::to_string(*plan.server.port) : std::string()) + ", username " +
                  Quoted(plan.profile.account) + ", password " +
                  (plan.profile.password.empty() ? "empty" : "(the stored password, not shown)") +
                  ", the player's other settings from settings.json beside the program");
    const std::string overrides = "ClassicUO override " + d.Rel(plan.classicUoFiles.overrides) + ": ";
    if (plan.overrides.empty())
        out.push_back(overrides + "none; ClassicUO reads every data file from the game directory");
    for (const FileOverride& o : plan.overrides)
        out.push_back(overrides + o.name + " from " + d.Rel(o.path));
    if (!plan.classicUoError.empty()) {
        out.push_back("The launch would end with the error " + Quoted(plan.classicUoError));
        return;
    }
    if (!plan.switches.runClient)
        out.push_back("Client: not started (RunClient=0)");
    else if (plan.clientFound)
        out.push_back("Client: would start " + plan.classicUoStart + ", without Wine, even while other clients run");
    else
        out.push_back("Client: not found: " + Quoted(plan.clientPath));
}

// One line per whole file of the set, or per file the set no longer lists.
std::vector<std::string> DescribeCustomFiles(const CustomFilesPlan& plan, const Describer& d)
{
    std::vector<std::string> out;
    for (const std::string& refusal : plan.refusals)
        out.push_back("Files: " + refusal);
    for (const CustomFileStep& s : plan.steps) {
        const std::string state = " (state " + Quoted(s.currentTag) + " -> " + Quoted(s.tagAfter) + ")";
        if (!s.fault.empty()) {
            out.push_back("Files: " + s.fault);
            continue;
        }
        switch (s.action) {
        case CustomFileAction::LeaveAsIs:
            out.push_back("Files: " + s.name + " left as it is (state " + Quoted(s.currentTag) + ")");
            break;
        case CustomFileAction::Restore:
            out.push_back("Files: " + s.name + " would be restored from " + d.Rel(s.source));
            break;
        case CustomFileAction::Remove:
            out.push_back("Files: " + s.name + " would be removed: the game had no such file");
            break;
        case CustomFileAction::Install:
            if (!s.backup.empty())
                out.push_back("Files: " + d.Rel(s.gameFile) + " would be saved as " + d.Rel(s.backup));
            out.push_back("Files: " + s.name + " would be " + (s.gameHasNone ? "added" : "replaced") +
                          " by a copy of " + d.Rel(s.source) + state);
            break;
        }
    }
    return out;
}

}  // namespace

std::vector<std::string> DescribeLaunchPlan(const LaunchPlan& plan, const GameDirectory& gameDir)
{
    const Describer d(gameDir);
    std::vector<std::string> out;
    out.push_back("Dry run of profile " + std::to_string(plan.profileIndex) + " " + Quoted(plan.profile.shard) +
                  ", patch set " + plan.profile.patch + ": nothing is written.");
    if (plan.update)
        out.push_back("Update: would check for updates at " + plan.updateAddress +
                      " (not connected now; what follows is for the files as they are)");
    else
        out.push_back("Update: none");

    out.push_back("Client files: " + plan.layout.Describe());
    if (plan.backups.empty())
        out.push_back("Backup: nothing to save");
    for (const BackupStep& b : plan.backups) {
        if (b.Refused())
            out.push_back("Backup: " + std::string(b.file->dataFile) + " would be refused: " + b.refusal);
        else
            out.push_back("Backup: " + d.Rel(b.data) + " would be saved as " + d.Rel(b.backup));
    }
    if (plan.classicUo)
        out.push_back("ClassicUO: the patched copies are kept in " + d.Rel(plan.copiesFolder) +
                      "; the game directory's data files, login.cfg and uo.cfg stay as they are");
    for (const FileGroup& group : kFileGroups)
        out.push_back(DescribeGroup(group, plan.groups[static_cast<std::size_t>(group.id)], d, plan.classicUo));
    for (std::string& line : DescribeCustomFiles(plan.customFiles, d))
        out.push_back(std::move(line));

    if (plan.groupFails) {
        out.push_back("The launch would stop after the file groups and whole files: login.cfg and uo.cfg stay as "
                      "they are and the client is not started.");
        return out;
    }
    if (plan.classicUo) {
        AddClassicUoLines(plan, d, out);
        return out;
    }
    if (!plan.switches.writeLogin)
        out.push_back("login.cfg: left as it is (WriteLogin=0)");
    for (const std::string& line : plan.loginCfgLines)
        out.push_back("login.cfg: " + line);
    if (!plan.switches.writeConfig)
        out.push_back("uo.cfg: left as it is (WriteConfig=0)");
    for (const std::string& line : plan.uoCfgLines) {
        // The stored password is only disguised, so it is not shown.
        const bool password = line.rfind("AcctPassword=", 0) == 0;
        out.push_back("uo.cfg: " + (password ? std::string("AcctPassword=(the stored password, not shown)") : line));
    }
    if (!plan.missingConfigFiles.empty()) {
        for (const std::string& path : plan.missingConfigFiles)
            out.push_back("The launch would end with the error \"Cannot open file " + path + ".\"");
        return out;
    }
    if (!plan.switches.runClient)
        out.push_back("Client: not started (RunClient=0)");
    else if (plan.clientFound)
        out.push_back("Client: would start " + plan.clientPath);
    else
        out.push_back("Client: not found: " + Quoted(plan.clientPath));
    return out;
}

}  // namespace ostv

/*
 * Turns a LaunchPlan into the text lines of a dry run without touching any file.
 * DescribeLaunchPlan writes a heading, the update, the client layout, the backups, one line per
 * file group in kFileGroups order and the set's own files. After that it either stops at a failing
 * group, hands over to the ClassicUO lines, or describes login.cfg, uo.cfg and the client start.
 * Describer shortens paths under the game directory and joins one path of each FileStep into a
 * comma list; every line is a translated text filled with named arguments.
 */
#include "app/DryRunReport.h"

#include "patch/FileGroups.h"
#include "platform/Error.h"
#include "platform/ProgramTexts.h"

namespace ostv {

namespace {

class Describer {
public:
    explicit Describer(const GameDirectory& gameDir) : root_(gameDir.Root()) {}

    std::string Rel(const std::string& path) const
    {
        // A plain prefix test: with root R, the path R + "art.mul" becomes "art.mul", while a path
        // outside R, or shorter than it, is kept whole.
        return path.compare(0, root_.size(), root_) == 0 ? path.substr(root_.size()) : path;
    }

    // The member pointer picks which path of each step is listed; empty ones are skipped, so
    // outputs "", "a", "b" give "a, b" with no stray comma.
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
    // Every group line carries the group name, its current tag and the tag after; more adds the
    // arguments of the particular text.
    const auto line = [&](ProgramText text, std::initializer_list<TextArg> more) {
        std::vector<TextArg> args{{"group", name}, {"state", g.currentTag}, {"after", g.tagAfter}};
        args.insert(args.end(), more.begin(), more.end());
        return TrArgs(text, args);
    };
    switch (g.action) {
    case GroupAction::LeaveAsIs:
        return line(ProgramText::DryRunGroupLeft, {});
    case GroupAction::Restore:
        // When the client plays from copies, restoring means removing the copies, so their outputs
        // are named instead of the sources put back.
        if (intoCopies)
            return line(ProgramText::DryRunGroupCopiesRemoved, {{"files", d.List(g.steps, &FileStep::output)}});
        return line(ProgramText::DryRunGroupRestored, {{"files", d.List(g.steps, &FileStep::source)}});
    case GroupAction::Install:
        break;
    }
    // A container names the file the client reads, and a conversion the file it writes.
    const bool container = g.format && g.format->IsContainer();
    const std::string outputs = d.List(g.steps, &FileStep::output);
    // A container names its format, copies name the output files, and an install in place adds
    // nothing.
    const std::string into =
        container ? Tr(ProgramText::DryRunIntoContainer, {{"files", outputs}, {"format", std::string(g.format->name)}})
        : intoCopies ? Tr(ProgramText::DryRunInto, {{"files", outputs}})
                     : "";
    const std::string sources = d.List(g.steps, &FileStep::source);
    switch (g.install) {
    case InstallKind::Merge:
        return line(ProgramText::DryRunGroupInstalled,
                    {{"patches", d.List(g.steps, &FileStep::patch)}, {"sources", sources}, {"into", into}});
    case InstallKind::CopyBaseFiles:
        return line(ProgramText::DryRunGroupCopied, {{"sources", sources}, {"into", into}});
    case InstallKind::ConvertBaseFiles:
        return line(ProgramText::DryRunGroupConverted, {{"sources", sources}, {"outputs", outputs}});
    // A group with nothing to install falls through to the failure line naming its missing files.
    case InstallKind::Nothing:
        break;
    }
    return line(ProgramText::DryRunGroupFails, {{"why", MissingFilesText(group, g)}});
}

void AddClassicUoLines(const LaunchPlan& plan, const Describer& d, std::vector<std::string>& out)
{
    // The port part is empty when the plan has no port.
    const std::string port =
        plan.server.port ? Tr(ProgramText::DryRunClassicUoPort, {{"port", std::to_string(*plan.server.port)}}) : "";
    out.push_back(Tr(ProgramText::DryRunClassicUoSettings,
                     {{"file", d.Rel(plan.classicUoFiles.settings)},
                      {"host", plan.server.host},
                      {"port", port},
                      {"account", plan.profile.account},
                      {"password", Tr(plan.profile.password.empty() ? ProgramText::DryRunPasswordEmpty
                                                                    : ProgramText::DryRunStoredPassword)}}));
    const std::string overrides = d.Rel(plan.classicUoFiles.overrides);
    if (plan.overrides.empty())
        out.push_back(Tr(ProgramText::DryRunClassicUoNoOverride, {{"file", overrides}}));
    for (const FileOverride& o : plan.overrides)
        out.push_back(
            Tr(ProgramText::DryRunClassicUoOverride, {{"file", overrides}, {"name", o.name}, {"path", d.Rel(o.path)}}));
    // An error ends the ClassicUO part after the settings and override lines, so no start line
    // follows.
    if (!plan.classicUoError.empty()) {
        out.push_back(Tr(ProgramText::DryRunEndsWithError, {{"error", plan.classicUoError}}));
        return;
    }
    if (!plan.switches.runClient)
        out.push_back(Tr(ProgramText::DryRunClientNotStarted));
    else if (plan.clientFound)
        out.push_back(Tr(ProgramText::DryRunClassicUoStarts, {{"command", plan.classicUoStart}}));
    else
        out.push_back(Tr(ProgramText::DryRunClientNotFound, {{"program", plan.clientPath}}));
}

// One line per whole file of the set, or per file the set no longer lists.
std::vector<std::string> DescribeCustomFiles(const CustomFilesPlan& plan, const Describer& d)
{
    std::vector<std::string> out;
    // Refusals come first; a step with a fault prints only that fault.
    for (const std::string& refusal : plan.refusals)
        out.push_back(Tr(ProgramText::DryRunFileLine, {{"line", refusal}}));
    for (const CustomFileStep& s : plan.steps) {
        if (!s.fault.empty()) {
            out.push_back(Tr(ProgramText::DryRunFileLine, {{"line", s.fault}}));
            continue;
        }
        switch (s.action) {
        case CustomFileAction::LeaveAsIs:
            out.push_back(Tr(ProgramText::DryRunFileLeft, {{"file", s.name}, {"state", s.currentTag}}));
            break;
        case CustomFileAction::Restore:
            out.push_back(Tr(ProgramText::DryRunFileRestored, {{"file", s.name}, {"source", d.Rel(s.source)}}));
            break;
        case CustomFileAction::Remove:
            out.push_back(Tr(ProgramText::DryRunFileRemoved, {{"file", s.name}}));
            break;
        case CustomFileAction::Install:
            // A saved line appears only when the game's own file is backed up first.
            if (!s.backup.empty())
                out.push_back(
                    Tr(ProgramText::DryRunFileSaved, {{"file", d.Rel(s.gameFile)}, {"backup", d.Rel(s.backup)}}));
            // gameHasNone decides between an added and a replaced file.
            out.push_back(Tr(s.gameHasNone ? ProgramText::DryRunFileAdded : ProgramText::DryRunFileReplaced,
                             {{"file", s.name},
                              {"source", d.Rel(s.source)},
                              {"state", s.currentTag},
                              {"after", s.tagAfter}}));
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
    out.push_back(Tr(ProgramText::DryRunHeading, {{"number", std::to_string(plan.profileIndex)},
                                                  {"shard", plan.profile.shard},
                                                  {"set", plan.profile.patch}}));
    if (plan.update)
        out.push_back(Tr(ProgramText::DryRunUpdate, {{"url", plan.updateAddress}}));
    else
        out.push_back(Tr(ProgramText::DryRunNoUpdate));

    out.push_back(Tr(ProgramText::DryRunClientFiles, {{"layout", plan.layout.Describe()}}));
    if (plan.backups.empty())
        out.push_back(Tr(ProgramText::DryRunBackupNothing));
    for (const BackupStep& b : plan.backups) {
        // A refused backup names the data file from the file table, since it has no backup path.
        if (b.Refused())
            out.push_back(
                Tr(ProgramText::DryRunBackupRefused, {{"file", std::string(b.file->dataFile)}, {"why", b.refusal}}));
        else
            out.push_back(Tr(ProgramText::DryRunBackupSaved, {{"file", d.Rel(b.data)}, {"backup", d.Rel(b.backup)}}));
    }
    if (plan.classicUo)
        out.push_back(Tr(ProgramText::DryRunCopiesKept, {{"folder", d.Rel(plan.copiesFolder)}}));
    // Each group's plan is looked up in plan.groups by the group's id, while the lines follow
    // kFileGroups order.
    for (const FileGroup& group : kFileGroups)
        out.push_back(DescribeGroup(group, plan.groups[static_cast<std::size_t>(group.id)], d, plan.classicUo));
    for (std::string& line : DescribeCustomFiles(plan.customFiles, d))
        out.push_back(std::move(line));

    // A failing group ends the report: nothing after the groups would run.
    if (plan.groupFails) {
        out.push_back(Tr(ProgramText::DryRunStopsAfterGroups));
        return out;
    }
    // With ClassicUO there are no login.cfg or uo.cfg lines.
    if (plan.classicUo) {
        AddClassicUoLines(plan, d, out);
        return out;
    }
    if (!plan.switches.writeLogin)
        out.push_back(Tr(ProgramText::DryRunLoginCfgLeft));
    for (const std::string& line : plan.loginCfgLines)
        out.push_back("login.cfg: " + line);
    if (!plan.switches.writeConfig)
        out.push_back(Tr(ProgramText::DryRunUoCfgLeft));
    for (const std::string& line : plan.uoCfgLines) {
        // The stored password is only disguised, so it is not shown.
        const bool password = line.rfind("AcctPassword=", 0) == 0;
        out.push_back("uo.cfg: " + (password ? "AcctPassword=" + Tr(ProgramText::DryRunStoredPassword) : line));
    }
    // Each missing configuration file is reported with the cannot-open error text, and the client
    // start is not described.
    if (!plan.missingConfigFiles.empty()) {
        for (const std::string& path : plan.missingConfigFiles)
            out.push_back(Tr(ProgramText::DryRunEndsWithError, {{"error", ErrorBoxText(CannotOpen(path).what())}}));
        return out;
    }
    // The client start line follows the same three cases as the ClassicUO one: not started,
    // started, or its program not found.
    if (!plan.switches.runClient)
        out.push_back(Tr(ProgramText::DryRunClientNotStarted));
    else if (plan.clientFound)
        out.push_back(Tr(ProgramText::DryRunClientStarts, {{"program", plan.clientPath}}));
    else
        out.push_back(Tr(ProgramText::DryRunClientNotFound, {{"program", plan.clientPath}}));
    return out;
}

}  // namespace ostv

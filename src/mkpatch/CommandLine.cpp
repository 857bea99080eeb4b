#include "mkpatch/CommandLine.h"

#include <map>
#include <optional>
#include <set>

#include "mkpatch/Check.h"
#include "mkpatch/Create.h"
#include "platform/Error.h"
#ifdef OSTV_HAVE_PUBLISH
#include "mkpatch/Publish.h"
#endif

namespace ostv::mkpatch {

namespace {

constexpr const char* kUsage =
    "usage: ostv-mkpatch create --original DIR --modified DIR --name NAME --out DIR\n"
    "                           [--shard TEXT] [--ip HOST,PORT] [--version TEXT]\n"
    "       ostv-mkpatch check DIR NAME\n"
#ifdef OSTV_HAVE_PUBLISH
    "       ostv-mkpatch publish --set DIR NAME --out DIR --base-url URL [--base]\n"
#endif
    "       ostv-mkpatch --help\n";

constexpr const char* kHelp =
    "Makes, checks and publishes Ostrevan patch sets.\n"
    "\n"
    "create   compares the data files of an original and a modified client directory\n"
    "         (statics0.mul/staidx0.mul, map0.mul, multi.mul/multi.idx, verdata.mul) and\n"
    "         writes NAME.ini and the patch files of the groups that differ into --out.\n"
    "         Every other file that differs or is new is shipped whole as NAME_<file>\n"
    "         and listed in [Files] with its SHA-256 and size.\n"
    "         --shard defaults to NAME; --ip is the server address for login.cfg.\n"
    "check    lists what a launch would ignore, refuse or take as damaged in the set\n"
    "         DIR/NAME.ini, its [Files] included; exit status 1 when it finds an error.\n"
#ifdef OSTV_HAVE_PUBLISH
    "publish  packs the set for the auto-update: the archives and NAME.inf, the update\n"
    "         information file, into --out, to be served under --base-url. --base (and\n"
    "         the first publish) makes a new base archive with the whole set.\n"
#endif
    ;

struct Parsed {
    std::vector<std::string> positional;
    std::map<std::string, std::string> values;
    std::set<std::string> switches;
};

// Options of the form --key VALUE (those in `withValue`) or --switch (those in `switches`).
std::optional<Parsed> Parse(const std::vector<std::string>& args, const std::set<std::string>& withValue,
                            const std::set<std::string>& switches, std::string& fault)
{
    Parsed p;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (withValue.count(a)) {
            if (i + 1 >= args.size()) {
                fault = a + " needs a value";
                return std::nullopt;
            }
            if (p.values.count(a)) {
                fault = a + " is given twice";
                return std::nullopt;
            }
            p.values[a] = args[++i];
        } else if (switches.count(a)) {
            p.switches.insert(a);
        } else if (a.size() > 1 && a[0] == '-') {
            fault = "unknown option " + a;
            return std::nullopt;
        } else {
            p.positional.push_back(a);
        }
    }
    return p;
}

int Usage(std::ostream& err, const std::string& fault)
{
    if (!fault.empty())
        err << "ostv-mkpatch: " << fault << "\n";
    err << kUsage;
    return 2;
}

int Create(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    std::string fault;
    const auto p = Parse(args, {"--original", "--modified", "--name", "--out", "--shard", "--ip", "--version"}, {}, fault);
    if (!p)
        return Usage(err, fault);
    for (const char* required : {"--original", "--modified", "--name", "--out"})
        if (!p->values.count(required))
            return Usage(err, std::string(required) + " is missing");
    if (!p->positional.empty())
        return Usage(err, "unexpected argument " + p->positional.front());
    auto value = [&](const char* key) { return p->values.count(key) ? p->values.at(key) : std::string(); };
    const CreateOptions options{value("--original"), value("--modified"), value("--name"), value("--out"),
                                value("--shard"),    value("--ip"),       value("--version")};
    return CreatePatchSet(options, out) ? 0 : 1;
}

int Check(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    std::string fault;
    const auto p = Parse(args, {}, {}, fault);
    if (!p)
        return Usage(err, fault);
    if (p->positional.size() != 2)
        return Usage(err, "check takes a directory and a set name");
    const CheckReport report = CheckPatchSet(p->positional[0], p->positional[1]);
    for (const Finding& f : report.findings)
        out << FormatFinding(f) << "\n";
    if (report.findings.empty())
        out << p->positional[1] << ": no findings\n";
    return report.HasErrors() ? 1 : 0;
}

#ifdef OSTV_HAVE_PUBLISH
int Publish(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    std::string fault;
    const auto p = Parse(args, {"--set", "--out", "--base-url"}, {"--base"}, fault);
    if (!p)
        return Usage(err, fault);
    for (const char* required : {"--set", "--out", "--base-url"})
        if (!p->values.count(required))
            return Usage(err, std::string(required) + " is missing");
    if (p->positional.size() != 1)
        return Usage(err, "--set takes a directory and a set name");
    const PublishOptions options{p->values.at("--set"), p->positional[0], p->values.at("--out"),
                                 p->values.at("--base-url"), p->switches.count("--base") != 0};
    return PublishPatchSet(options, out) ? 0 : 1;
}
#endif

}  // namespace

int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    if (args.empty())
        return Usage(err, "");
    const std::string& command = args[0];
    if (command == "--help" || command == "-h" || command == "help") {
        out << kUsage << "\n" << kHelp;
        return 0;
    }
    try {
        if (command == "create")
            return Create(args, out, err);
        if (command == "check")
            return Check(args, out, err);
#ifdef OSTV_HAVE_PUBLISH
        if (command == "publish")
            return Publish(args, out, err);
#endif
    } catch (const std::exception& e) {
        err << "ostv-mkpatch: " << e.what() << "\n";
        return 1;
    }
    return Usage(err, "unknown command " + command);
}

}  // namespace ostv::mkpatch

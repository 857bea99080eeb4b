/*
 * Turns the argument list of ostv-mkpatch into one of its commands and an exit status.
 * RunCommandLine looks at the first argument, answers help itself and hands the whole list to the
 * command's function. Each command runs Parse with the options it accepts, checks what is required
 * and what may stand as a bare argument, fills its options struct and calls the matching work
 * function. Usage faults print the fault and kUsage to err and return 2, while a std::exception
 * escaping a command is printed and gives 1. publish and keygen, with their usage and help text,
 * exist only when OSTV_HAVE_PUBLISH is defined.
 */
#include "mkpatch/CommandLine.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "mkpatch/Check.h"
#include "mkpatch/Create.h"
#include "platform/Error.h"
#include "platform/Paths.h"
#ifdef OSTV_HAVE_PUBLISH
#include "mkpatch/Publish.h"
#include "mkpatch/SigningKey.h"
#endif

namespace ostv::mkpatch {

namespace {

constexpr const char* kUsage =
    "usage: ostv-mkpatch create --original DIR --modified DIR --name NAME --out DIR\n"
    "                           [--shard TEXT] [--ip HOST,PORT] [--version TEXT]\n"
    "       ostv-mkpatch check DIR NAME\n"
#ifdef OSTV_HAVE_PUBLISH
    "       ostv-mkpatch publish --set DIR NAME --out DIR --base-url URL [--base]\n"
    "                            [--sign KEYFILE [--new-key]]\n"
    "       ostv-mkpatch keygen --out DIR\n"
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
    "         --sign signs NAME.inf with the private key of keygen (NAME.inf.sig); once\n"
    "         a set is published signed, every later publish must be signed with that key\n"
    "         (--new-key: with another one, which players who pinned the old refuse).\n"
    "keygen   makes an Ed25519 signing key: DIR/ostv-signing.key (private, readable by\n"
    "         you alone) and DIR/ostv-signing.pub; it never replaces a key.\n"
#endif
    ;

// What Parse gathered: bare arguments in order, the value of each --key VALUE option keyed by the
// option as typed (dashes included), and the switches seen (a repeated switch is kept once).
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
    // Starts at 1 because args[0] is the command word, which RunCommandLine has already matched.
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (withValue.count(a)) {
            if (i + 1 >= args.size()) {
                fault = a + " needs a value";
                return std::nullopt;
            }
            // A value option given twice is refused, where a map would otherwise let the later
            // value win silently.
            if (p.values.count(a)) {
                fault = a + " is given twice";
                return std::nullopt;
            }
            // ++i consumes the next argument whatever it is, so a value beginning with a dash is
            // taken as the value and not parsed as an option.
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

#ifdef OSTV_HAVE_PUBLISH
// The players' update fetches only http and https, from a named host.
bool IsWebUrl(const std::string& url)
{
    std::size_t start = 0;
    for (const char* scheme : {"http://", "https://"})
        if (url.size() > std::string_view(scheme).size() &&
            EqualsNoCase(url.substr(0, std::string_view(scheme).size()), scheme))
            start = std::string_view(scheme).size();
    if (start == 0 || url[start] == '/' || url[start] == ':')
        return false;
    // Any blank, control character or DEL anywhere in the address refuses it.
    return std::none_of(url.begin(), url.end(), [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F; });
}
#endif

// Always returns 2, so callers write `return Usage(...)` to end with the usage status; an empty
// fault prints only the usage text.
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
    // Options not given become empty strings, which CreateOptions reads as "not given" (an empty
    // shard name falls back to the set's name).
    auto value = [&](const char* key) { return p->values.count(key) ? p->values.at(key) : std::string(); };
    const CreateOptions options{value("--original"), value("--modified"), value("--name"), value("--out"),
                                value("--shard"),    value("--ip"),       value("--version")};
    // CreatePatchSet returns false when nothing differs, so an unchanged pair of directories also
    // exits with 1.
    return CreatePatchSet(options, out) ? 0 : 1;
}

int Check(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    std::string fault;
    // check takes no options, so every dash argument it gets is reported as an unknown option.
    const auto p = Parse(args, {}, {}, fault);
    if (!p)
        return Usage(err, fault);
    if (p->positional.size() != 2)
        return Usage(err, "check takes a directory and a set name");
    const CheckReport report = CheckPatchSet(p->positional[0], p->positional[1]);
    for (const Finding& f : report.findings)
        out << FormatFinding(f) << "\n";
    // An empty report still prints a line, so a clean run is visible.
    if (report.findings.empty())
        out << p->positional[1] << ": no findings\n";
    // Only errors set the status; warnings alone leave it 0.
    return report.HasErrors() ? 1 : 0;
}

#ifdef OSTV_HAVE_PUBLISH
int Publish(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    std::string fault;
    const auto p = Parse(args, {"--set", "--out", "--base-url", "--sign"}, {"--base", "--new-key"}, fault);
    if (!p)
        return Usage(err, fault);
    for (const char* required : {"--set", "--out", "--base-url"})
        if (!p->values.count(required))
            return Usage(err, std::string(required) + " is missing");
    // Parse takes one value per option, so in "--set DIR NAME" the NAME is left as the only
    // positional argument.
    if (p->positional.size() != 1)
        return Usage(err, "--set takes a directory and a set name");
    // Checked before any work, so a bad URL ends as a usage fault with status 2.
    if (!IsWebUrl(p->values.at("--base-url")))
        return Usage(err, "--base-url must be an http:// or https:// address, such as https://myshard.example/patches");
    if (p->switches.count("--new-key") && !p->values.count("--sign"))
        return Usage(err, "--new-key goes with --sign");
    const auto sign = p->values.find("--sign");
    const PublishOptions options{p->values.at("--set"), p->positional[0], p->values.at("--out"),
                                 p->values.at("--base-url"), p->switches.count("--base") != 0,
                                 sign == p->values.end() ? std::string() : sign->second,
                                 p->switches.count("--new-key") != 0};
    return PublishPatchSet(options, out) ? 0 : 1;
}

int Keygen(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    std::string fault;
    const auto p = Parse(args, {"--out"}, {}, fault);
    if (!p)
        return Usage(err, fault);
    if (!p->values.count("--out"))
        return Usage(err, "--out is missing");
    if (!p->positional.empty())
        return Usage(err, "unexpected argument " + p->positional.front());
    // Failures of GenerateKeyFiles arrive as exceptions caught in RunCommandLine, so 0 is returned
    // only when it came back normally.
    GenerateKeyFiles(p->values.at("--out"), out);
    return 0;
}
#endif

}  // namespace

int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    // No command at all prints the usage without a fault line and gives 2.
    if (args.empty())
        return Usage(err, "");
    const std::string& command = args[0];
    // Help is recognised only as the first argument; "create --help" reaches Parse and is refused
    // as an unknown option.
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
        if (command == "keygen")
            return Keygen(args, out, err);
#endif
    } catch (const std::exception& e) {
        err << "ostv-mkpatch: " << e.what() << "\n";
        return 1;
    }
    // Also reached for publish and keygen when OSTV_HAVE_PUBLISH is not defined.
    return Usage(err, "unknown command " + command);
}

}  // namespace ostv::mkpatch

#include "app/CommandLine.h"

#include <algorithm>

#include "platform/Windows1252.h"

namespace ostv {

namespace {

std::optional<std::string>* ProfileField(ProfileArguments& p, const std::string& option)
{
    if (option == "--shard")
        return &p.shard;
    if (option == "--patch-set")
        return &p.patchSet;
    if (option == "--account")
        return &p.account;
    if (option == "--client")
        return &p.client;
    if (option == "--address")
        return &p.address;
    return nullptr;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args)
{
    CommandLine cl;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= args.size())
                throw UsageError{"option " + a + " needs a value"};
            return args[++i];
        };
        if (a == "--game-dir")
            cl.gameDir = value();
        else if (a == "--language")
            cl.language = value();
        else if (a == "--launch")
            cl.launch = value();
        else if (a == "--list")
            cl.list = true;
        else if (a == "--dry-run")
            cl.dryRun = true;
        else if (a == "--choose-game-dir")
            cl.chooseGameDir = true;
        else if (a == "--version")
            cl.version = true;
        else if (a == "--help" || a == "-h")
            cl.help = true;
        else if (a == "--add-profile")
            cl.addProfile = true;
        else if (a == "--remove-profile")
            cl.removeProfile = value();
        else if (auto field = ProfileField(cl.newProfile, a))
            *field = value();
        else
            throw UsageError{"unknown option " + a};
    }
    const ProfileArguments& p = cl.newProfile;
    const bool anyField = p.shard || p.patchSet || p.account || p.client || p.address;
    if (anyField && !cl.addProfile)
        throw UsageError{"--shard, --patch-set, --account, --client and --address go with --add-profile"};
    if (cl.dryRun && !cl.launch)
        throw UsageError{"--dry-run goes with --launch"};
    if (cl.list && cl.launch)
        throw UsageError{"--list and --launch cannot be given together"};
    if (cl.list + cl.launch.has_value() + cl.addProfile + cl.removeProfile.has_value() > 1)
        throw UsageError{"--list, --launch, --add-profile and --remove-profile go one at a time"};
    if (cl.chooseGameDir && (cl.gameDir || cl.list || cl.launch || cl.addProfile || cl.removeProfile))
        throw UsageError{"--choose-game-dir opens the window in the remembered game directory: it goes with "
                         "neither --game-dir, --list, --launch, --add-profile nor --remove-profile"};
    return cl;
}

std::string UsageText()
{
    return "Usage: ostrevan [--game-dir DIR | --choose-game-dir] [--language CODE]\n"
           "       ostrevan [--game-dir DIR] --list\n"
           "       ostrevan [--game-dir DIR] [--language CODE] --launch PROFILE [--dry-run]\n"
           "       ostrevan [--game-dir DIR] --add-profile [--shard NAME] [--patch-set NAME] [--account NAME]\n"
           "                [--client PATH] [--address HOST,PORT]   (the password from standard input)\n"
           "       ostrevan [--game-dir DIR] --remove-profile PROFILE\n"
           "\n"
           "Prepares the Ultima Online game client for a profile's shard and starts it.\n"
           "Without a command it opens the window.\n"
           "\n"
           "  --game-dir DIR    the game client's directory (default: the current directory)\n"
           "  --language CODE   use the language pack lang/CODE/ beside the program\n"
           "  --choose-game-dir open the window in the game directory chosen once and remembered\n"
           "                    (the desktop menu's entry starts this)\n"
           "  --list            print the profiles: number, shard name and patch set, one per line\n"
           "  --launch PROFILE  run the launch of a profile without a window; PROFILE is its number\n"
           "                    as --list shows it or its shard name (letter case ignored)\n"
           "  --dry-run         with --launch: print what the launch would do and change nothing\n"
           "  --add-profile     add a profile, as the Configuration window's New and OK do: a patch\n"
           "                    set (default <OSI>) brings its shard name, which --shard replaces,\n"
           "                    and fixes its server address; <OSI> needs --shard; the password\n"
           "                    is the first line of standard input\n"
           "  --remove-profile PROFILE  remove a profile (its number or shard name)\n"
           "  --version         print the version\n"
           "  --help            print this text\n"
           "\n"
           "Exit status of --launch: 0 when the launch ran to its end, 1 when it stopped early,\n"
           "2 for a usage error. --add-profile and --remove-profile: 0 when the profiles were\n"
           "written, 1 when they were refused, 2 for a usage error.\n";
}

std::string VersionText() { return std::string("ostrevan ") + OSTV_VERSION + "\n"; }

int SelectProfile(const std::vector<Profile>& profiles, const std::string& selectorUtf8)
{
    const bool number = !selectorUtf8.empty() && selectorUtf8.size() <= 9 &&
                        std::all_of(selectorUtf8.begin(), selectorUtf8.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (number) {
        const int n = std::stoi(selectorUtf8);
        if (n < static_cast<int>(profiles.size()))
            return n;
        throw UsageError{"there is no profile " + selectorUtf8};
    }
    const std::optional<std::string> name = Utf8ToCp1252(selectorUtf8);
    std::vector<int> matches;
    for (int n = 0; name && n < static_cast<int>(profiles.size()); ++n)
        if (EqualsNoCaseCp1252(profiles[static_cast<std::size_t>(n)].shard, *name))
            matches.push_back(n);
    if (matches.empty())
        throw UsageError{"there is no profile named \"" + selectorUtf8 + "\""};
    if (matches.size() > 1)
        throw UsageError{"the name \"" + selectorUtf8 + "\" belongs to more than one profile (" +
                         std::to_string(matches[0]) + " and " + std::to_string(matches[1]) +
                         "); give the number instead"};
    return matches.front();
}

}  // namespace ostv

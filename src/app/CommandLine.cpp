/*
 * Turns the argument list into a CommandLine, checks that its options go together, and resolves a
 * profile selector to a profile's index. Options taking a value consume the next argument, and the
 * five profile field options share one branch through ProfileField. Once every argument is read,
 * combination rules refuse profile fields without --add-profile, a dry run without a launch, more
 * than one command, and --choose-game-dir with anything else. Each error is a UsageError with a
 * translated UTF-8 message.
 */
#include "app/CommandLine.h"

#include <algorithm>

#include "platform/ProgramTexts.h"
#include "platform/Windows1252.h"

namespace ostv {

namespace {

// Null for any other option, so ParseCommandLine goes on to its unknown-option error.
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

std::optional<std::string> LanguageOption(const std::vector<std::string>& args)
{
    std::optional<std::string> code;
    // The loop stops before the last argument, so a trailing --language with no value is ignored;
    // the last pair wins, e.g. "--language de --language fr" gives "fr".
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--language")
            code = args[++i];
    return code;
}

CommandLine ParseCommandLine(const std::vector<std::string>& args)
{
    CommandLine cl;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Advancing i consumes the value, so the loop never reads it as an option; a repeated
        // option simply overwrites the earlier value.
        auto value = [&]() -> std::string {
            if (i + 1 >= args.size())
                throw UsageError{TrUtf8(ProgramText::OptionNeedsValue, {{"option", a}})};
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
            throw UsageError{TrUtf8(ProgramText::UnknownOption, {{"option", a}})};
    }
    const ProfileArguments& p = cl.newProfile;
    // Any field given, even an empty string, counts.
    const bool anyField = p.shard || p.patchSet || p.account || p.client || p.address;
    if (anyField && !cl.addProfile)
        throw UsageError{TrUtf8(ProgramText::ProfileFieldsWithoutAdd)};
    if (cl.dryRun && !cl.launch)
        throw UsageError{TrUtf8(ProgramText::DryRunWithoutLaunch)};
    if (cl.list && cl.launch)
        throw UsageError{TrUtf8(ProgramText::ListWithLaunch)};
    // Each bool adds 0 or 1, so --list with --add-profile sums to 2 and is refused; --list with
    // --launch already got its own message above.
    if (cl.list + cl.launch.has_value() + cl.addProfile + cl.removeProfile.has_value() > 1)
        throw UsageError{TrUtf8(ProgramText::CommandsOneAtATime)};
    if (cl.chooseGameDir && (cl.gameDir || cl.list || cl.launch || cl.addProfile || cl.removeProfile))
        throw UsageError{TrUtf8(ProgramText::ChooseGameDirAlone)};
    return cl;
}

std::string UsageText() { return TrUtf8(ProgramText::Usage); }

std::string VersionText() { return std::string("ostrevan ") + OSTV_VERSION + "\n"; }

int SelectProfile(const std::vector<Profile>& profiles, const std::string& selectorUtf8)
{
    // Nine digits at most keep std::stoi below 1,000,000,000, inside int, so it cannot throw;
    // digits only, so the number is never negative.
    const bool number = !selectorUtf8.empty() && selectorUtf8.size() <= 9 &&
                        std::all_of(selectorUtf8.begin(), selectorUtf8.end(), [](char c) { return c >= '0' && c <= '9'; });
    // A selector made only of digits is always taken as a number, so a shard named "12" can be
    // chosen only by its index.
    if (number) {
        const int n = std::stoi(selectorUtf8);
        if (n < static_cast<int>(profiles.size()))
            return n;
        throw UsageError{TrUtf8(ProgramText::NoSuchProfileNumber, {{"profile", selectorUtf8}})};
    }
    // A name with characters Windows-1252 cannot hold gives no value, the loop does not run, and
    // the selector is reported as no such name.
    const std::optional<std::string> name = Utf8ToCp1252(selectorUtf8);
    std::vector<int> matches;
    for (int n = 0; name && n < static_cast<int>(profiles.size()); ++n)
        if (EqualsNoCaseCp1252(profiles[static_cast<std::size_t>(n)].shard, *name))
            matches.push_back(n);
    if (matches.empty())
        throw UsageError{TrUtf8(ProgramText::NoSuchProfileName, {{"name", selectorUtf8}})};
    // Ambiguity is reported with the numbers of the first two matching profiles.
    if (matches.size() > 1)
        throw UsageError{TrUtf8(ProgramText::ProfileNameAmbiguous, {{"name", selectorUtf8},
                                                                     {"first", std::to_string(matches[0])},
                                                                     {"second", std::to_string(matches[1])}})};
    return matches.front();
}

}  // namespace ostv

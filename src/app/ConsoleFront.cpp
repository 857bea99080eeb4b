/*
 * Runs the commands that need no window: the profile list, adding and removing a profile, and a
 * launch with or without a dry run. RunConsoleCommand picks one command in a fixed order and turns
 * exceptions into exit statuses: a UsageError gives kExitUsage, any other std::exception
 * kExitStopped with its error text on standard error. Launch puts a ConsoleOutput behind the
 * application's box and gauge and keeps the stop signals installed for as long as it runs.
 */
#include "app/ConsoleFront.h"

#include <cstdio>
#include <memory>

#include "app/Application.h"
#include "app/ConsoleOutput.h"
#include "app/DryRunReport.h"
#include "app/ProfileCommands.h"
#include "langpack/LangPack.h"
#include "platform/Error.h"
#include "platform/ProgramTexts.h"
#include "platform/StopSignals.h"
#include "platform/Windows1252.h"

#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace ostv {

namespace {

void PrintLine(std::FILE* f, const std::string& bytes)
{
    // Settings text is Windows-1252; the console gets UTF-8.
    std::fputs(Cp1252ToUtf8(bytes).c_str(), f);
    std::fputc('\n', f);
}

int List(const GameDirectory& gameDir)
{
    const IniFile settings(gameDir.SettingsFile());
    const std::vector<Profile> profiles = ReadUsableProfiles(settings);
    for (std::size_t n = 0; n < profiles.size(); ++n)
        PrintLine(stdout, std::to_string(n) + "\t" + profiles[n].shard + "\t" + profiles[n].patch);
    std::fflush(stdout);
    return kExitDone;
}

// Whatever ends the launch, a console being closed may let the program end now.
struct SignalsDone {
    ~SignalsDone() { StopSignalsDone(); }
};

int Launch(const CommandLine& cl, const GameDirectory& gameDir, const TextSource& texts)
{
    InstallStopSignals();
    // Declared straight after installing, so StopSignalsDone runs on every return and every
    // exception out of Launch.
    const SignalsDone signalsDone;
    // The bar is drawn only while standard error is a terminal, so redirected error output gets no
    // carriage-return bars; out is declared before app, so it outlives the application that points
    // to it.
    ConsoleOutput out(stdout, stderr, isatty(fileno(stderr)) != 0);
    Application app(gameDir, texts, SystemServices());
    app.Box().SetView(&out);
    app.ProgressGauge().SetView(&out);
    // A bad selector throws UsageError, which RunConsoleCommand turns into kExitUsage.
    const int n = SelectProfile(app.ButtonProfiles(), *cl.launch);

    if (cl.dryRun) {
        // A dry run ends at the plan; nothing under the try below runs.
        const LaunchPlan plan = app.PlanLaunch(n);
        // A dry run writes nothing, but a client window stops it as it would the launch
        // (which ClassicUO's does not).
        if (!plan.classicUo && app.Services().isClientRunning(app.ProgressOutput()))
            return kExitStopped;
        out.Flush();
        for (const std::string& line : DescribeLaunchPlan(plan, gameDir))
            PrintLine(stdout, line);
        std::fflush(stdout);
        // Any failure the plan foresees gives kExitStopped, just as the launch would.
        return plan.groupFails || !plan.missingConfigFiles.empty() || !plan.classicUoError.empty() ? kExitStopped
                                                                                                   : kExitDone;
    }

    try {
        app.PrepareGameDirectory();
        const LaunchResult result = app.Launch(n);
        // Flushed before returning or printing an error, so the last held line comes out before
        // the error text.
        out.Flush();
        return result == LaunchResult::Finished ? kExitDone : kExitStopped;
    } catch (const std::exception& e) {
        out.Flush();
        PrintLine(stderr, ErrorBoxText(e.what()));
        return kExitStopped;
    }
}

}  // namespace

int RunConsoleCommand(const CommandLine& cl, const GameDirectory& gameDir, const std::string& langPack)
{
    try {
        if (cl.list)
            return List(gameDir);
        if (cl.removeProfile)
            return RemoveProfile(gameDir, *cl.removeProfile, stdout, stderr);
        if (cl.addProfile) {
            // The password is read from standard input before anything is added; without one the
            // command stops.
            const std::optional<std::string> password = ReadPasswordLine(stdin, stderr);
            if (!password) {
                std::fprintf(stderr, "%s\n", TrUtf8(ProgramText::NoPasswordOnInput).c_str());
                return kExitStopped;
            }
            return AddProfile(gameDir, cl.newProfile, *password, stdout, stderr);
        }
        // Only a launch needs the language pack, so listing and the profile commands work without
        // it.
        std::unique_ptr<LangPack> texts;
        try {
            texts = LangPack::Load(langPack);
        } catch (const std::exception& e) {
            PrintLine(stderr, "ostrevan: " + ErrorBoxText(e.what()));
            return kExitStopped;
        }
        return Launch(cl, gameDir, *texts);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "ostrevan: %s\n", e.message.c_str());
        return kExitUsage;
    } catch (const std::exception& e) {
        PrintLine(stderr, "ostrevan: " + ErrorBoxText(e.what()));
        return kExitStopped;
    }
}

}  // namespace ostv

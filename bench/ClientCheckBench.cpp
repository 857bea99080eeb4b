// Times the client-running check of a launch: a launch with the check against the same
// launch without it, with no wineserver running and with one running for the Wine prefix
// (then the Wine window lister runs), median of several rounds each, in one run.
//   xvfb-run -a ostv-bench-client-check [ROUNDS]
// Needs an X display and Wine; makes a Wine prefix of its own in a temporary directory
// (its first start takes a while) and stops its wineserver at the end.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "launch/ClientDetection.h"
#include "launch/Launch.h"
#include "platform/ProcessStart.h"
#include "platform/WindowWalk.h"
#include "platform/Wine.h"
#include "progress/Progress.h"
#include "settings/IniFile.h"

namespace fs = std::filesystem;
using namespace ostv;

extern char** environ;

namespace {


int Run(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int status = -1;
    if (::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0)
        ::waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    return status;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "ostv-bench-client-check: no X display (run it under xvfb-run -a)\n");
        return 2;
    }
    std::string problem;
    const std::string wine = FindWine(problem);
    if (wine.empty()) {
        std::fprintf(stderr, "ostv-bench-client-check: %s\n", problem.c_str());
        return 2;
    }
    const std::string onPath = FindProgram("wineserver");
    const std::string wineserver = onPath.empty() ? "/usr/lib/wine/wineserver" : onPath;

    const fs::path work = fs::temp_directory_path() / ("ostv-bench-client-check-" + std::to_string(::getpid()));
    fs::create_directories(work / "game/Patches/Backup");
    fs::create_directories(work / "prefix");
    ::setenv("WINEPREFIX", (work / "prefix").c_str(), 1);
    ::setenv("WINEDEBUG", "-all", 1);
    ::setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
    std::ofstream(work / "game/ostv.ini") << "[Clients]\r\nClient#0Patch=<OSI>\r\nClient#0Shard=Home\r\n"
                                             "Client#0IP=a,1\r\n[Custom]\r\nRunClient=0\r\n";
    std::ofstream(work / "game/login.cfg") << "LoginServer=a,1\r\n";
    std::ofstream(work / "game/uo.cfg") << "AcctID=\r\n";
    const std::string game = (work / "game").string() + "/";

    bench::NoView view;
    MessageList box{&view};
    Gauge gauge{&view};
    bench::NameTexts texts;
    Progress progress{box, gauge, texts};
    IniFile settings(game + "ostv.ini");
    Launcher plain(LaunchEnvironment{GameDirectory(game), settings, progress, nullptr, nullptr, nullptr});
    // The desktop's windows only, as before Wine's were asked: what the Wine part adds.
    Launcher desktopOnly(LaunchEnvironment{GameDirectory(game), settings, progress, nullptr, [&] {
                                               bool found = false;
                                               WalkTopLevelWindows([&](const WindowInfo& w) {
                                                   found = found || w.className == kClientWindowClass;
                                               });
                                               return found;
                                           }, nullptr});
    Launcher checked(LaunchEnvironment{GameDirectory(game), settings, progress, nullptr, [&] { return IsClientRunning(progress); }, nullptr});

    const auto time = [](Launcher& launcher) {
        const auto start = std::chrono::steady_clock::now();
        launcher.Run(0);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    const auto measure = [&](const char* name) {
        std::vector<double> without, desktop, with;
        for (int i = 0; i < 3; ++i) {  // warm-up: a display or prefix that has just started is slow
            time(desktopOnly);
            time(checked);
        }
        for (int i = 0; i < rounds; ++i) {
            without.push_back(time(plain));
            desktop.push_back(time(desktopOnly));
            with.push_back(time(checked));
        }
        const double a = Median(without), d = Median(desktop), b = Median(with);
        std::printf("%s:\n  launch without a check %8.2f ms\n  with the X11 walk only %8.2f ms\n"
                    "  with the whole check   %8.2f ms (ratio %.1f to no check; the Wine part %.2f ms)\n",
                    name, a, d, b, b / a, b - d);
    };

    std::printf("client check per launch, median of %d rounds\n", rounds);
    Run({wineserver, "-k"});
    measure("no wineserver running");
    std::printf("(setting up the Wine prefix...)\n");
    Run({wineserver, "-p"});
    Run({wine, "wineboot", "-i"});
    measure("wineserver running");
    Run({wineserver, "-k"});
    Run({wineserver, "-w"});
    measure("no wineserver running, again");
    fs::remove_all(work);
    return 0;
}

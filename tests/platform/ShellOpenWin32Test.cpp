// ShellOpen on Windows: ShellExecute's "open" verb, not waiting for the started program,
// which inherits the current directory.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>

#include "TestSupport.h"
#include "platform/Paths.h"
#include "platform/ShellOpen.h"

namespace ostv {
namespace {

namespace fs = std::filesystem;

bool WaitForFile(const fs::path& p, int timeoutMs)
{
    for (int waited = 0; waited < timeoutMs; waited += 50) {
        if (fs::exists(p))
            return true;
        ::Sleep(50);
    }
    return fs::exists(p);
}

TEST(ShellOpen, OpensAProgramWithoutWaitingForIt)
{
    test::TempDir dir;
    // A blank in the path: it is one path, not a command line to split.
    fs::create_directories(dir.Path("game dir"));
    fs::copy_file(fs::absolute(OSTV_SHELLOPEN_PROBE), dir.Path("game dir/uo probe.exe"));
    const std::string out = dir.Root() + "started.txt";
    ASSERT_TRUE(::SetEnvironmentVariableA("OSTV_TEST_OUT", out.c_str()));

    const std::string cwd = ApplicationDirectory();
    ShellOpen(JoinPath(dir.Root(), "game dir\\uo probe.exe"));  // returns while the probe waits
    ASSERT_TRUE(WaitForFile(dir.Path("started.txt"), 20000)) << "the program did not start";
    std::string seen = dir.Read("started.txt");
    if (!seen.empty() && seen.back() != '\\')
        seen.push_back('\\');
    EXPECT_EQ(seen, cwd) << "it inherits the current directory";
    dir.Write("started.txt.release", "");
    ::Sleep(200);  // lets the probe end before the directory goes
}

}  // namespace
}  // namespace ostv

// The game directory of a start from the desktop menu, kept in the user's configuration.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "TestSupport.h"
#include "platform/Error.h"
#include "platform/RememberedGameDirectory.h"

namespace ostv {
namespace {

namespace fs = std::filesystem;

// Each test gets its own HOME and XDG_CONFIG_HOME inside a fresh temporary directory, a folder
// "game" that holds the client and a folder "other" that does not.
class RememberedGameDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("HOME", dir.Path("home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", dir.Path("config").c_str(), 1);
        // The file is named Uo.Exe, yet the test below expects GameDirectoryProblem to accept this
        // folder while its message speaks of uo.exe, so the check must not depend on letter case.
        dir.Write("game/Uo.Exe", "MZ");
        dir.Write("other/readme.txt", "");
    }
    test::TempDir dir;
};

TEST_F(RememberedGameDirectoryTest, KeptInTheConfigurationDirectory)
{
    EXPECT_EQ(RememberedGameDirectoryFile(), dir.Root() + "config/ostrevan/game-directory");
    // An empty or a relative XDG_CONFIG_HOME is passed over, and the file falls back to
    // HOME/.config.
    for (const char* unusable : {"", "relative/config"}) {
        ::setenv("XDG_CONFIG_HOME", unusable, 1);
        EXPECT_EQ(RememberedGameDirectoryFile(), dir.Root() + "home/.config/ostrevan/game-directory");
    }
}

TEST_F(RememberedGameDirectoryTest, RememberedThenReadWithASeparator)
{
    // Nothing remembered yet reads as no directory at all.
    EXPECT_EQ(ReadRememberedGameDirectory(), std::nullopt);
    RememberGameDirectory(dir.Root() + "game");
    // The stored text is the directory with a trailing separator and a newline.
    EXPECT_EQ(dir.Read("config/ostrevan/game-directory"), dir.Root() + "game/\n");
    EXPECT_EQ(ReadRememberedGameDirectory(), dir.Root() + "game/");
}

TEST_F(RememberedGameDirectoryTest, DirectoryThatLostItsClientIsAskedForAgain)
{
    RememberGameDirectory(dir.Root() + "game");
    fs::remove(dir.Path("game/Uo.Exe"));
    EXPECT_EQ(ReadRememberedGameDirectory(), std::nullopt);
}

TEST_F(RememberedGameDirectoryTest, OnlyAFolderWithTheClientIsAccepted)
{
    EXPECT_EQ(GameDirectoryProblem(dir.Root() + "game"), "");
    EXPECT_EQ(GameDirectoryProblem(dir.Root() + "game/"), "");
    EXPECT_EQ(GameDirectoryProblem(dir.Root() + "other"),
              "The folder " + dir.Root() + "other holds no uo.exe. Choose the game client's folder, the one with uo.exe in it.");
    // A folder that does not exist gets some message, whose wording is left open here.
    EXPECT_NE(GameDirectoryProblem(dir.Root() + "missing"), "");
}

TEST_F(RememberedGameDirectoryTest, UnwritableConfigurationIsAnError)
{
    // A plain file sits where the ostrevan directory must be created, so writing fails and
    // RememberGameDirectory throws Error.
    dir.Write("config/ostrevan", "a file where the directory should be");
    EXPECT_THROW(RememberGameDirectory(dir.Root() + "game"), Error);
}

}  // namespace
}  // namespace ostv

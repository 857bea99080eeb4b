// The rewrites of login.cfg and uo.cfg.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "TestSupport.h"
#include "launch/ClientConfig.h"
#include "platform/Error.h"

namespace ostv {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

struct PassCase {
    const char* name;
    const char* file;
    std::string before;
    std::function<void(const std::string& appDir)> pass;
    std::string after;
};

// Each helper turns one rewrite into a pass that takes only the directory root, so the table below
// can hold all three kinds alike. The value is captured by copy, so the lambda stays valid after
// the helper has returned.
auto Login(std::string address) { return [=](const std::string& d) { RewriteLoginCfg(GameDirectory(d), address); }; }
auto Account(std::string account) { return [=](const std::string& d) { RewriteUoCfgAccount(GameDirectory(d), account); }; }
auto Password(std::string pw) { return [=](const std::string& d) { RewriteUoCfgPassword(GameDirectory(d), pw); }; }

TEST(ClientConfig, PassesKeepForeignLinesAndReplaceOwnedOnes)
{
    // From the expected outputs, the rewrites follow these rules. A line is owned only when it
    // starts with the key, in any case, directly followed by '='. Owned lines are dropped and one
    // new line is appended at the end. Every other line is kept byte for byte, and every line end
    // comes out as CR LF. For example, "a\rb\nc\r\nd\n\re" splits into a, b, c, d, an empty line
    // and e, because LF followed by CR is two breaks.
    const std::vector<PassCase> cases = {
        {"mixed-case owned lines and a comment", "login.cfg",
         "LoginSERVER=old.example,2593\r\n; comment\r\nloginserver=other,2593\r\n", Login("1.2.3.4,2593"),
         "; comment\r\nLoginServer=1.2.3.4,2593\r\n"},
        {"blank before key or before '=' is not owned", "login.cfg",
         " LoginServer=a\r\nLoginServer =b\r\n", Login("x"), " LoginServer=a\r\nLoginServer =b\r\nLoginServer=x\r\n"},
        {"line shorter than the prefix stays", "login.cfg", "loginserver\r\n", Login("x"),
         "loginserver\r\nLoginServer=x\r\n"},
        {"prefix alone is owned", "login.cfg", "LOGINSERVER=\r\n", Login("x"), "LoginServer=x\r\n"},
        {"empty file", "login.cfg", "", Login("shard.example,2593"), "LoginServer=shard.example,2593\r\n"},
        {"empty address still written", "login.cfg", "LoginServer=old\r\n", Login(""), "LoginServer=\r\n"},
        {"last line without break", "login.cfg", "a=1\r\nb=2", Login("x"), "a=1\r\nb=2\r\nLoginServer=x\r\n"},
        {"CR, LF and CR LF each end a line", "login.cfg", "a\rb\nc\r\nd\n\re", Login("x"),
         "a\r\nb\r\nc\r\nd\r\n\r\ne\r\nLoginServer=x\r\n"},
        {"empty lines are kept", "login.cfg", "\r\n\r\na\r\n\r\n", Login("x"), "\r\n\r\na\r\n\r\nLoginServer=x\r\n"},
        {"a NUL ends the text", "login.cfg", "a=1\r\nb\0junk\r\nLoginServer=old\r\n"s, Login("x"),
         "a=1\r\nb\r\nLoginServer=x\r\n"},
        {"8-bit bytes pass unchanged", "login.cfg", "; Gr\xFC\xDF" "e \x80\r\n", Login("h\xE9te"),
         "; Gr\xFC\xDF" "e \x80\r\nLoginServer=h\xE9te\r\n"},
        {"two account lines in a row both go", "uo.cfg", "AcctID=one\r\nacctid=two\r\nWindowMode=on\r\n",
         Account("hero"), "WindowMode=on\r\nAcctID=hero\r\n"},
        {"empty account removes and adds nothing", "uo.cfg", "ACCTID=one\r\nx=1\r\n", Account(""), "x=1\r\n"},
        {"account pass leaves password lines", "uo.cfg", "AcctPassword=abc\r\nAcctID=old\r\n", Account("hero"),
         "AcctPassword=abc\r\nAcctID=hero\r\n"},
        {"remember line of any value replaced by on", "uo.cfg",
         "RememberAcctPW=off\r\nAcctPassword=old\r\nacctid=kept\r\n", Password("~qxy"),
         "acctid=kept\r\nRememberAcctPW=on\r\nAcctPassword=~qxy\r\n"},
        {"empty password removes both kinds, adds none", "uo.cfg",
         "rememberacctpw=on\r\nAcctPassword=x\r\nREMEMBERACCTPW=\r\nother\r\n", Password(""), "other\r\n"},
        {"stored password written as it is held", "uo.cfg", "", Password("\x7f\x80z\xFF"),
         "RememberAcctPW=on\r\nAcctPassword=\x7f\x80z\xFF\r\n"},
    };
    // Each case gets a fresh temporary directory, so no file carries over from the previous case.
    // SCOPED_TRACE puts the case name on any failure inside the loop.
    for (const PassCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        dir.Write(c.file, c.before);
        // The pass receives the root string, and the rewrite builds its own GameDirectory from it.
        c.pass(dir.Root());
        EXPECT_EQ(dir.Read(c.file), c.after);
    }
}

// The lines here end in lone LF and the last line has no break, yet all come out as CR LF. The
// foreign ScreenSize line stays first. The owned lines follow in pass order: the account line from
// the first pass is foreign to the password pass and is kept, then RememberAcctPW and AcctPassword
// are appended.
TEST(ClientConfig, AccountThenPasswordPassOnTheSameFile)
{
    test::TempDir dir;
    dir.Write("uo.cfg", "AcctID=old\nRememberAcctPW=on\nAcctPassword=old\nScreenSize=800x600");
    RewriteUoCfgAccount(GameDirectory(dir.Root()), "hero");
    RewriteUoCfgPassword(GameDirectory(dir.Root()), "}rpw");
    EXPECT_EQ(dir.Read("uo.cfg"), "ScreenSize=800x600\r\nAcctID=hero\r\nRememberAcctPW=on\r\nAcctPassword=}rpw\r\n");
}

// Collapses the outcome of a pass into one comparable string: the text of the Error it throws, or
// "no error". Exceptions of any other type are not caught and fail the test.
std::string ErrorOf(const std::function<void(const std::string&)>& pass, const std::string& dir)
{
    try {
        pass(dir);
    } catch (const Error& e) {
        return e.what();
    }
    return "no error";
}

// What did not happen and why first, in a player's words; the file error on its own line.
TEST(ClientConfig, MissingFileIsCannotOpenWithItsCauseAndNothingIsCreated)
{
    struct Case {
        const char* file;
        std::function<void(const std::string&)> pass;
        const char* what;
    };
    // Each expected message is the player-facing sentence with its cause, then a newline, then the
    // file-level line "Cannot open file" with the full path.
    const Case cases[] = {{"login.cfg", Login("x"), "The server address could not be written to login.cfg"},
                          {"uo.cfg", Account("a"), "The account name could not be written to uo.cfg"},
                          {"uo.cfg", Password("p"), "The password could not be written to uo.cfg"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        // The path is formed as dir.Root() + file with nothing in between, so Root() is expected
        // to end in a separator.
        EXPECT_EQ(ErrorOf(c.pass, dir.Root()), std::string(c.what) + ": the file is not in the game directory.\n" +
                                                   "Cannot open file " + dir.Root() + c.file);
        EXPECT_FALSE(dir.Exists(c.file));
        // dir.Path("") is the temporary directory itself. Its being empty shows that neither the
        // file nor any temporary was created.
        EXPECT_TRUE(fs::is_empty(dir.Path("")));
    }
}

// A folder named login.cfg also yields "Cannot open file", but the first line names a different
// cause. The folder is expected to survive.
TEST(ClientConfig, DirectoryInPlaceOfTheFileIsCannotOpen)
{
    test::TempDir dir;
    fs::create_directory(dir.Path("login.cfg"));
    EXPECT_EQ(ErrorOf(Login("x"), dir.Root()),
              "The server address could not be written to login.cfg: a folder of that name stands in its place.\n"
              "Cannot open file " + dir.Root() + "login.cfg");
    EXPECT_TRUE(fs::is_directory(dir.Path("login.cfg")));
}

#ifndef _WIN32
// The file's permission bits are cleared so that opening it for reading fails.
TEST(ClientConfig, UnreadableFileSaysSo)
{
    // Root is skipped because the missing permission bits would not stop root from reading the
    // file.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    test::TempDir dir;
    dir.Write("login.cfg", "LoginServer=old\r\n");
    fs::permissions(dir.Path("login.cfg"), fs::perms::none);
    EXPECT_EQ(ErrorOf(Login("x"), dir.Root()),
              "The server address could not be written to login.cfg: you have no permission to read it.\n"
              "Cannot open file " + dir.Root() + "login.cfg");
    fs::permissions(dir.Path("login.cfg"), fs::perms::owner_all);
}
#endif

// The file is found under a different case spelling, rewritten in place and keeps that spelling.
// ExistsAsSpelled checks the exact spelling, so a new "login.cfg" would be caught even on a
// case-insensitive file system.
TEST(ClientConfig, FileFoundWithoutRegardToCaseKeepsItsNameAndPermissions)
{
    test::TempDir dir;
    dir.Write("Login.CFG", "LoginServer=old\r\n");
    fs::permissions(dir.Path("Login.CFG"), fs::perms::owner_read | fs::perms::owner_write);
    RewriteLoginCfg(GameDirectory(dir.Root()), "new");
    EXPECT_EQ(dir.Read("Login.CFG"), "LoginServer=new\r\n");
    EXPECT_FALSE(dir.ExistsAsSpelled("login.cfg"));
#ifndef _WIN32
    // Masking with perms::all drops the non-permission bits, so only the 0600 owner read and write
    // bits are compared.
    EXPECT_EQ(fs::status(dir.Path("Login.CFG")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
#endif
    // Only the file itself: no temporary left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path("")), fs::directory_iterator()), 1);
}

#ifndef _WIN32
// The original 17-byte file already exists, and the limit applies only to writing. The new content
// "LoginServer=new.example,2593\r\n" is longer than 8 bytes, so the write must fail.
TEST(ClientConfig, FileThatCannotBeWrittenIsCannotCreateAndStaysAsItWas)
{
    test::TempDir dir;
    dir.Write("login.cfg", "LoginServer=old\r\n");
    // A file size limit makes the write fail even for root.
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 8;
    // When the size limit is exceeded, the process is sent SIGXFSZ, whose default action ends it.
    // With the signal ignored, the write fails with an error that the rewrite can report instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string message;
    try {
        RewriteLoginCfg(GameDirectory(dir.Root()), "new.example,2593");
    } catch (const Error& e) {
        message = e.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(message, "The server address could not be written to login.cfg: the system refused to write it.\n"
                       "Cannot create file " + dir.Root() + "login.cfg");
    // After the failed write, the old content must be intact and the directory must hold just the
    // one file, with no partial temporary left.
    EXPECT_EQ(dir.Read("login.cfg"), "LoginServer=old\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path("")), fs::directory_iterator()), 1);
}
#endif

}  // namespace
}  // namespace ostv

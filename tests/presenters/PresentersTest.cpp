// The dialogs' rules without any widget: a fake window that, like the real one, reports the
// client, shard and address fields back when the presenter sets them.
#include <gtest/gtest.h>

#include <functional>

#include "TestSupport.h"
#include "launch/Launch.h"
#include "platform/GameDirectoryLock.h"
#include "presenters/ConfigurationPresenter.h"
#include "presenters/ConnectionPresenter.h"
#include "presenters/RepairPresenter.h"
#include "settings/Password.h"

namespace ostv {
namespace {

class FakeWindow : public ConfigurationView {
public:
    ConfigurationPresenter* presenter = nullptr;
    std::vector<std::string> choices;
    std::vector<std::string> grid;
    int selected = -1;
    ProfileFields fields;
    bool addressEnabled = true;
    std::vector<std::string> told;
    std::vector<std::string> refusals;
    std::vector<std::string> addressRefusals;
    // Empty by default, so no field counts as being edited.
    EditedField edited;  // the field with the focus, as the window reports it

    void ShowPatchSetChoices(const std::vector<std::string>& names) override { choices = names; }
    void ShowRows(const std::vector<std::string>& shards) override { grid = shards; }
    void ShowRowShard(int row, const std::string& shard) override { grid.at(static_cast<std::size_t>(row)) = shard; }
    void SelectRow(int row) override { selected = row; }
    void ShowFields(const ProfileFields& f) override
    {
        fields = f;
        presenter->ClientChanged(f.client);
        presenter->ShardChanged(f.shard);
        presenter->AddressChanged(f.address);
    }
    void ShowPatchSet(const std::string& name) override { fields.patch = name; }
    void ShowShardAndAddress(const std::string& shard, const std::string& address) override
    {
        fields.shard = shard;
        fields.address = address;
        presenter->ShardChanged(shard);
        presenter->AddressChanged(address);
    }
    void SetAddressEnabled(bool enabled) override { addressEnabled = enabled; }
    void Tell(const std::string& message) override { told.push_back(message); }
    void RefusePassword(const std::string& message) override { refusals.push_back(message); }
    void RefuseAddress(const std::string& message) override { addressRefusals.push_back(message); }
    EditedField FieldInEdit() const override { return edited; }
};

// Builds a [Clients] section with CRLF line ends. Row i gets account "acc<i>", patch set <OSI>,
// the given shard and the scrambled password "pw<i>"; for {"A"} that is Client#0Account=acc0 up to
// Client#0PW holding the scrambled "pw0". The tests rely on that account-to-password pairing.
std::string ProfilesIni(const std::vector<std::string>& shards)
{
    std::string s = "[Clients]\r\n";
    for (std::size_t i = 0; i < shards.size(); ++i) {
        const std::string n = std::to_string(i);
        s += "Client#" + n + "Account=acc" + n + "\r\nClient#" + n + "Patch=<OSI>\r\nClient#" + n + "Shard=" +
             shards[i] + "\r\nClient#" + n + "PW=" + ScramblePassword("pw" + n) + "\r\n";
    }
    return s;
}

// Members are built in declaration order: dir before settings, which takes its path, and window
// and saved before presenter, which holds them. The presenter is therefore built before the body
// writes ostv.ini, and it reads the file only in Open, which the body calls last.
struct Dialog {
    explicit Dialog(const std::string& ini = "")
    {
        if (!ini.empty())
            dir.Write("ostv.ini", ini);
        // Open shows the fields, and the fake window echoes them to the presenter, so this pointer
        // has to be set first.
        window.presenter = &presenter;
        presenter.Open();
    }
    std::vector<Profile> Stored() const { return ReadProfiles(settings); }

    test::TempDir dir;
    IniFile settings{dir.Root() + "ostv.ini"};
    FakeWindow window;
    int saved = 0;
    // The callback counts saves, so a test can tell whether Ok stored anything.
    ConfigurationPresenter presenter{settings, GameDirectory(dir.Root()), window, [this] { ++saved; }};
};

// Without profiles the grid shows one empty row on <OSI>; Ok succeeds and calls the callback once
// but writes no profile.
TEST(ConfigurationPresenter, NoProfilesGiveOneOsiRowAndOkStoresNothing)
{
    Dialog d;
    EXPECT_EQ(d.window.grid, std::vector<std::string>{""});
    EXPECT_EQ(d.window.fields.patch, "<OSI>");
    EXPECT_EQ(d.window.choices, std::vector<std::string>{"<OSI>"});
    EXPECT_TRUE(d.presenter.Ok());
    EXPECT_EQ(d.saved, 1);
    EXPECT_TRUE(d.Stored().empty());
}

TEST(ConfigurationPresenter, NewAndRemoveKeepTheOtherRows)
{
    struct Case {
        const char* what;
        std::vector<std::string> shards;
        int select;
        bool remove;  // else New, then a shard name typed
        std::vector<std::string> stored;
        int currentAfter;
    };
    // currentAfter: removing the middle of three leaves C in row 1; removing the last row moves
    // back to row 0; removing the only row leaves row 0; New appends row 2.
    const Case cases[] = {
        {"remove the middle row", {"A", "B", "C"}, 1, true, {"A", "C"}, 1},
        {"remove the last row", {"A", "B"}, 1, true, {"A"}, 0},
        {"remove the only row", {"A"}, 0, true, {}, 0},
        {"new row after the selected one's edits", {"A", "B"}, 0, false, {"A", "B", "N"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dialog d(ProfilesIni(c.shards));
        d.presenter.SelectRow(c.select);
        if (c.remove) {
            d.presenter.Remove();
        } else {
            d.presenter.New();
            EXPECT_EQ(d.window.fields.patch, "<OSI>");
            d.presenter.ShardChanged("N");
        }
        EXPECT_EQ(d.presenter.CurrentRow(), c.currentAfter);
        EXPECT_EQ(d.window.selected, c.currentAfter);
        ASSERT_TRUE(d.presenter.Ok());
        std::vector<std::string> stored;
        for (const Profile& p : d.Stored())
            stored.push_back(p.shard);
        EXPECT_EQ(stored, c.stored);
        // The rows kept theirs: account and password went with the shard name.
        for (const Profile& p : d.Stored()) {
            if (p.shard != "N") {
                // Account "accN" gives "N" from substr(3), so its password must be "pwN": accounts
                // and passwords stayed with their rows.
                EXPECT_EQ(UnscramblePassword(p.password), "pw" + p.account.substr(3));
            }
        }
    }
}

TEST(ConfigurationPresenter, NewIsRefusedAtThirtyRows)
{
    std::vector<std::string> shards;
    // Thirty distinct shard names from "A0" to "D29".
    for (int i = 0; i < 30; ++i)
        shards.push_back(std::string(1, static_cast<char>('A' + i % 26)) + std::to_string(i));
    Dialog d(ProfilesIni(shards));
    d.presenter.New();
    EXPECT_EQ(d.presenter.Rows().size(), 30u);
    // New at 30 rows adds nothing and tells the limit once.
    EXPECT_EQ(d.window.told, std::vector<std::string>{ConfigurationPresenter::TooManyProfilesText()});
}

TEST(ConfigurationPresenter, PatchSetChoiceFillsInAndLocksTheAddress)
{
    Dialog d;
    // The set is listed in capitals as FOREST; PatchSetEntered rereads the Patches folder, so the
    // file is seen only after it.
    d.dir.Write("Patches/forest.ini", "[Custom]\r\nShardname=Forest\r\nIP=forest.example,2593\r\n");
    d.presenter.PatchSetEntered();
    EXPECT_EQ(d.window.choices, (std::vector<std::string>{"<OSI>", "FOREST"}));

    d.presenter.AddressChanged("typed,1");
    // Choosing the set copies its shard name and address into the row, over the typed address,
    // updates the grid cell and locks the address field.
    d.presenter.PatchSetChanged("FOREST");
    EXPECT_FALSE(d.window.addressEnabled);
    EXPECT_EQ(d.presenter.Rows()[0].shard, "Forest");
    EXPECT_EQ(d.presenter.Rows()[0].ip, "forest.example,2593");
    EXPECT_EQ(d.window.grid[0], "Forest");

    d.presenter.PatchSetChanged("<OSI>");
    EXPECT_TRUE(d.window.addressEnabled);
    // Going back to <OSI> unlocks the field but keeps the set's address.
    EXPECT_EQ(d.presenter.Rows()[0].ip, "forest.example,2593");  // left as it was

    // Typed text that is no listed name (the list is in capitals) becomes "<OSI>".
    d.presenter.PatchSetLeft("forest");
    EXPECT_EQ(d.window.fields.patch, "<OSI>");
    EXPECT_EQ(d.presenter.Rows()[0].patch, "<OSI>");
}

// A launch on a patch set takes the set's address: the field stays locked for such a row
// however the row is reached, and open for a row on the original files.
TEST(ConfigurationPresenter, AddressIsLockedWheneverTheRowsPatchSetIsNotOsi)
{
    // Row 0 is on <OSI> and row 1 on FOREST; no Patches file exists, so the lock follows the row's
    // patch name alone.
    Dialog d("[Clients]\r\nClient#0Patch=<OSI>\r\nClient#0Shard=Own\r\nClient#0IP=own.example,2593\r\n"
             "Client#1Patch=FOREST\r\nClient#1Shard=Forest\r\nClient#1IP=forest.example,2593\r\n");
    EXPECT_TRUE(d.window.addressEnabled);
    d.presenter.SelectRow(1);
    EXPECT_FALSE(d.window.addressEnabled);
    d.presenter.New();
    EXPECT_TRUE(d.window.addressEnabled) << "a new row is on the original files";
    d.presenter.SelectRow(1);
    EXPECT_FALSE(d.window.addressEnabled);
    d.presenter.SelectRow(0);
    EXPECT_TRUE(d.window.addressEnabled);
    d.presenter.Remove();  // the patch set row moves up into the current place
    EXPECT_FALSE(d.window.addressEnabled);
    // Cancel and Open reload both rows from the file; removing row 0 again and pressing Ok stores
    // only the FOREST row, which Open then shows.
    d.presenter.Cancel();
    d.presenter.Open();
    d.presenter.Remove();
    ASSERT_TRUE(d.presenter.Ok());
    d.presenter.Open();
    EXPECT_FALSE(d.window.addressEnabled) << "opened on a patch set row";
}

TEST(ConfigurationPresenter, OkRefusesAnAddressTheClientCannotUse)
{
    struct Case {
        const char* address;
        bool onPatchSet;
        bool refused;
    };
    // An address must be host,port with a port made of digits up to 65535; an empty address
    // passes, and a patch set row is not checked.
    const Case cases[] = {
        {"play.example.org", false, true},        {"play.example.org,", false, true},
        {",2593", false, true},                   {"play.example.org,25x3", false, true},
        {"play.example.org,70000", false, true},  {"play.example.org,2593", false, false},
        {"10.0.0.1,2593", false, false},          {"", false, false},
        {"play.example.org", true, false},  // a set's address is the set's affair
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address + std::string(c.onPatchSet ? " of a patch set" : ""));
        Dialog d(ProfilesIni({"A", "B"}));
        d.presenter.SelectRow(1);
        if (c.onPatchSet) {
            d.dir.Write("Patches/forest.ini", "[Custom]\r\nShardname=B\r\nIP=" + std::string(c.address) + "\r\n");
            d.presenter.PatchSetEntered();
            d.presenter.PatchSetChanged("FOREST");
        } else {
            d.presenter.AddressChanged(c.address);
        }
        // Row 0 is current when Ok is pressed, so Ok checks every row, not only the shown one.
        d.presenter.SelectRow(0);
        EXPECT_EQ(d.presenter.Ok(), !c.refused);
        EXPECT_EQ(d.saved, c.refused ? 0 : 1);
        if (c.refused) {
            ASSERT_EQ(d.window.addressRefusals.size(), 1u);
            // The refusal quotes the address with its shard and shows the expected form as an
            // example.
            EXPECT_NE(d.window.addressRefusals[0].find("\"" + std::string(c.address) + "\" of \"B\""), std::string::npos);
            EXPECT_NE(d.window.addressRefusals[0].find("play.example.org,2593"), std::string::npos);
            EXPECT_EQ(d.presenter.CurrentRow(), 1) << "the row in question is shown";
            EXPECT_EQ(d.window.selected, 1);
            // ProfilesIni writes no IP key, so an empty address for B means nothing was stored.
            EXPECT_EQ(d.Stored().at(1).ip, "") << "nothing written";
        }
    }
}

TEST(ConfigurationPresenter, PasswordOstv_iniCannotHoldIsRefusedUntilChanged)
{
    Dialog d(ProfilesIni({"A", "B"}));
    for (const char bad : {'\xF3', '\xFD'}) {
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(bad)));
        // A refused password is not stored: row 0 keeps "pw0".
        EXPECT_FALSE(d.presenter.PasswordLeft(std::string("x") + bad));
        const std::size_t before = d.window.refusals.size();
        d.presenter.SelectRow(1);  // refused: the row stays
        EXPECT_EQ(d.presenter.CurrentRow(), 0);
        EXPECT_FALSE(d.presenter.Ok());
        // Two refusals per round: one for the row change and one for Ok.
        EXPECT_EQ(d.window.refusals.size(), before + 2);
        EXPECT_NE(d.window.refusals.back().find("(code " + std::to_string(static_cast<unsigned char>(bad)) + ")"),
                  std::string::npos);
        EXPECT_EQ(UnscramblePassword(d.presenter.Rows()[0].password), "pw0");
        // Clears the refusal, as the window does when the text changes, before the next value is
        // tried.
        d.presenter.PasswordEdited();
    }
    EXPECT_TRUE(d.presenter.PasswordLeft("fine"));
    d.presenter.SelectRow(1);
    EXPECT_EQ(d.presenter.CurrentRow(), 1);
    // After an accepted password the row change goes through and shows row 1's own password.
    EXPECT_EQ(d.window.fields.password, "pw1");
    ASSERT_TRUE(d.presenter.Ok());
    EXPECT_EQ(UnscramblePassword(d.Stored()[0].password), "fine");
}

// A field stored on leaving it that still has the focus when a button acts (reached by its
// access key) is stored first, into the row it belongs to.
TEST(ConfigurationPresenter, TheFieldBeingEditedIsStoredBeforeAButtonActs)
{
    struct Case {
        const char* what;
        EditedField edited;
        std::function<void(ConfigurationPresenter&)> press;
        std::function<void(const Profile&)> expect;
    };
    const auto ok = [](ConfigurationPresenter& p) { EXPECT_TRUE(p.Ok()); };
    const auto select = [](ConfigurationPresenter& p) { p.SelectRow(1); };
    const auto add = [](ConfigurationPresenter& p) { p.New(); };
    const Case cases[] = {
        {"account at OK", {EditedField::Account, "typed"}, ok, [](const Profile& r) { EXPECT_EQ(r.account, "typed"); }},
        {"password at a row change", {EditedField::Password, "secret"}, select,
         [](const Profile& r) { EXPECT_EQ(UnscramblePassword(r.password), "secret"); }},
        {"patch set not in the list at New", {EditedField::PatchSet, "NOSUCHSET"}, add,
         [](const Profile& r) { EXPECT_EQ(r.patch, kOsiPatchSet); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dialog d(ProfilesIni({"A", "B"}));
        // The fake reports the field as in edit only while the button acts.
        d.window.edited = c.edited;
        c.press(d.presenter);
        d.window.edited = {};
        // Row 0 holds the value even where the press moved to row 1 or added a row, so the field
        // was stored before the button acted.
        c.expect(d.presenter.Rows()[0]);
        EXPECT_TRUE(d.window.refusals.empty());
    }
}

TEST(ConfigurationPresenter, CancelAndReopenForgetTheEdits)
{
    // Cancel followed by Open drops both the shard change and the new row, and the callback never
    // runs.
    Dialog d(ProfilesIni({"A"}));
    d.presenter.ShardChanged("Changed");
    d.presenter.New();
    d.presenter.Cancel();
    d.presenter.Open();
    EXPECT_EQ(d.window.grid, std::vector<std::string>{"A"});
    EXPECT_EQ(d.window.fields.shard, "A");
    EXPECT_EQ(d.saved, 0);
}

TEST(ConnectionPresenter, EveryChangeIsStoredAndThePortReadsAsANumber)
{
    test::TempDir dir;
    IniFile settings(dir.Root() + "ostv.ini");
    ConnectionPresenter p(settings);
    p.UseProxyChanged(true);
    p.ProxyChanged("proxy.example");
    // "0x1F90" is read as hexadecimal, 8080, while the typed text is stored as it stands.
    p.PortChanged("0x1F90");
    const ConnectionSettings read = p.Load();
    EXPECT_TRUE(read.useProxy);
    EXPECT_EQ(read.proxy, "proxy.example");
    EXPECT_EQ(read.port, 8080);
    EXPECT_EQ(settings.ReadString("Connection", "Port", ""), "0x1F90");
    // Text that gives no port leaves the stored value unchanged.
    p.PortChanged("80a");
    EXPECT_EQ(settings.ReadString("Connection", "Port", ""), "0x1F90") << "no port, not stored";
}

TEST(ConnectionPresenter, APortThatIsNoNumberKeepsTheDialogOpen)
{
    for (const char* fine : {"", "0", "8080", "65535", "0x1F90"})
        EXPECT_EQ(ConnectionPresenter::PortRefusal(fine), "") << fine;
    // Refused: junk after digits, a sign, a value past 65535, a word, and a leading blank.
    for (const char* bad : {"80x80", "-1", "65536", "port", " 80"}) {
        const std::string refusal = ConnectionPresenter::PortRefusal(bad);
        EXPECT_NE(refusal.find(std::string("\"") + bad + "\" is not a number from 0 to 65535"), std::string::npos)
            << refusal;
    }
}

TEST(RepairPresenter, LinesInItsOwnBoxAndRefusedWhileALaunchHoldsTheDirectory)
{
    test::TempDir dir;
    dir.Write("cd/client/map0.mul", "map");
    IniFile settings(dir.Root() + "ostv.ini");
    test::NameTexts texts;
    test::RecordingView view;
    RepairPresenter p(GameDirectory(dir.Root()), settings, texts, view);
    p.CdPathChanged(dir.Root() + "cd");
    // The CD path is stored on change and returned by Open.
    EXPECT_EQ(p.Open(), dir.Root() + "cd");
    EXPECT_EQ(p.Box().Lines(), std::vector<std::string>{"RepairForm_Message"});

    {
        // While the directory lock is held, Repair writes only the locked message and touches
        // neither the backup nor the settings.
        const auto held = GameDirectoryLock::TryAcquire(GameDirectory(dir.Root()).LockFile());
        ASSERT_TRUE(held);
        p.Repair(dir.Root() + "cd");
        EXPECT_EQ(p.Box().Lines(), std::vector<std::string>{LaunchLockedText()});
        EXPECT_FALSE(dir.Exists("Patches/Backup/map0.mul"));
        EXPECT_EQ(settings.ReadString("Custom", "PSMap", "none"), "none");
    }
    // The backup folder is created beforehand by writing a file into it.
    dir.Write("Patches/Backup/.keep", "");
    p.Repair(dir.Root() + "cd");
    // Once unlocked, the fifth line reports success, map0.mul is copied into the backup and PSMap
    // becomes -1.
    EXPECT_EQ(p.Box().Lines().at(4), "Repair_Message003 OK");
    EXPECT_EQ(dir.Read("Patches/Backup/map0.mul"), "map");
    EXPECT_EQ(settings.ReadString("Custom", "PSMap", "none"), "-1");
}

}  // namespace
}  // namespace ostv

/*
 * Drives the client profile dialog through its widgets and checks what reaches the settings file
 * and the main window. Each test builds a fresh UiWorld, optionally seeded with a [Clients]
 * section made by Profiles, opens the dialog with Open and wraps it in ConfigurationForm to click
 * and type. As the assertions show, Button1 adds a row, Button2 removes the current one, Button4
 * is OK and Button5 is cancel. Edit1 to Edit5 hold account, client path, shard name, address and
 * password, and ComboBox1 holds the patch set. MessageBoxCatcher gathers message texts so a test
 * can count and read them.
 */
#include <QtTest>
#include <filesystem>

#include "UiFixture.h"
#include "UiSuites.h"
#include "settings/Password.h"
#include "settings/Profiles.h"

namespace ostv::test {
namespace {

// Builds an INI text with CRLF line ends and clients numbered from 0. For {{"<OSI>","One"}} it
// yields Client#0Account=acc0, Client#0Patch=<OSI> and Client#0Shard=One. Each row gets a distinct
// account, so a test can tell which row survived renumbering.
std::string Profiles(const std::vector<std::pair<std::string, std::string>>& patchAndShard)
{
    std::string s = "[Clients]\r\n";
    for (std::size_t i = 0; i < patchAndShard.size(); ++i) {
        const std::string n = std::to_string(i);
        s += "Client#" + n + "Account=acc" + n + "\r\n";
        s += "Client#" + n + "Patch=" + patchAndShard[i].first + "\r\n";
        s += "Client#" + n + "Shard=" + patchAndShard[i].second + "\r\n";
    }
    return s;
}

class ConfigurationDialogTest : public QObject {
    Q_OBJECT

    // The main window set up and the dialog open and active, as after Configuration.
    static void Open(UiWorld& world)
    {
        world.mainWindow->setUp();
        world.configuration->show();
        // Waiting for activation lets the later setFocus calls and key events take effect. A
        // failing QVERIFY inside this void helper only returns from Open, though the test is still
        // marked failed.
        QVERIFY(QTest::qWaitForWindowActive(world.configuration));
    }

    static void Type(QWidget* field, const QString& text)
    {
        // Focus is set first so the key events reach this field, and the dialog sees a focus
        // change as when a user tabs in.
        field->setFocus(Qt::TabFocusReason);
        for (QChar ch : text)  // as typed, letters outside ASCII included
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }

private slots:
    void NoProfilesGiveOneEmptyRowAndOkStoresNothing()
    {
        UiWorld world;
        Open(world);
        ConfigurationForm f(*world.configuration);
        // With no profiles the grid still shows one row, but OK stores nothing because that row
        // has no shard name.
        QCOMPARE(f.StringGrid1->rowCount(), 1);
        for (QLineEdit* field : {f.Edit1, f.Edit2, f.Edit3, f.Edit4, f.Edit5})
            QVERIFY(field->text().isEmpty());
        QCOMPARE(f.ComboBox1->currentText(), QString("<OSI>"));
        f.Button4->click();
        QVERIFY(!f.dialog.isVisible());
        QVERIFY(!world.HasSetting("Clients", "Client#0Patch"));
        QVERIFY(ProfileButton(world.mainWindow, 0) == nullptr);
        // With no profile buttons the configuration button sits at y 2. With two buttons it sits
        // at 44 in the renumbering test, which gives 21 pixels per button.
        QCOMPARE(Find(world.mainWindow, "ConfigurationButton")->y(), 2);
    }

    void NewWithOnlyAShardNameIsStoredAsOsi()
    {
        UiWorld world;
        Open(world);
        ConfigurationForm f(*world.configuration);
        // New appends a row and selects it, so row 1 is the one edited. The untouched row 0 has no
        // shard name and is dropped, which is why the new row is stored as Client#0.
        f.Button1->click();
        QCOMPARE(f.StringGrid1->rowCount(), 2);
        QCOMPARE(f.StringGrid1->currentRow(), 1);
        Type(f.Edit3, "Zeta");
        f.Button4->click();
        QCOMPARE(world.Setting("Clients", "Client#0Shard"), std::string("Zeta"));
        // A row whose patch set was never chosen is written with the combo box's default text.
        QCOMPARE(world.Setting("Clients", "Client#0Patch"), std::string("<OSI>"));
        QVERIFY(!world.HasSetting("Clients", "Client#1Patch"));
        QCOMPARE(ProfileButton(world.mainWindow, 0)->text(), QString("Zeta"));
    }

    // Remove in the middle, a new row without shard name: OK keeps the first and third,
    // renumbered, and nothing of the new row.
    void OkKeepsRowsWithShardNameRenumbered()
    {
        UiWorld world(Profiles({{"<OSI>", "One"}, {"<OSI>", "Two"}, {"<OSI>", "Three"}}));
        Open(world);
        ConfigurationForm f(*world.configuration);
        f.StringGrid1->setCurrentCell(1, 0);
        QCOMPARE(f.Edit3->text(), QString("Two"));
        f.Button2->click();
        // After removing row 1 the selection keeps index 1, which now holds the former third row
        // with account acc2.
        QCOMPARE(f.dialog.CurrentRow(), 1);
        QCOMPARE(f.Edit3->text(), QString("Three"));
        QCOMPARE(f.Edit1->text(), QString("acc2"));

        // The new row gets every field except a shard name, so OK must drop it entirely; the
        // Client#2 checks below confirm that no key of it is written.
        f.Button1->click();
        Type(f.Edit1, "nobody");
        Type(f.Edit5, "pw");
        Type(f.Edit2, "C:\\uo\\client.exe");
        Type(f.Edit4, "1.2.3.4,2593");
        f.Button4->click();

        QCOMPARE(world.Setting("Clients", "Client#0Shard"), std::string("One"));
        QCOMPARE(world.Setting("Clients", "Client#1Shard"), std::string("Three"));
        QCOMPARE(world.Setting("Clients", "Client#1Account"), std::string("acc2"));
        QVERIFY(!world.HasSetting("Clients", "Client#2Patch"));
        QVERIFY(!world.HasSetting("Clients", "Client#2Account"));
        QCOMPARE(ProfileButton(world.mainWindow, 1)->text(), QString("Three"));
        QVERIFY(ProfileButton(world.mainWindow, 2) == nullptr);
        // Two profile buttons remain, so the button sits at 2 + 2 × 21.
        QCOMPARE(Find(world.mainWindow, "ConfigurationButton")->y(), 44);
    }

    void RemovingTheLastRowSelectsTheOneBefore()
    {
        UiWorld world(Profiles({{"<OSI>", "One"}, {"<OSI>", "Two"}}));
        Open(world);
        ConfigurationForm f(*world.configuration);
        f.StringGrid1->setCurrentCell(1, 0);
        // Removing the last row cannot keep its index, so the selection moves back to row 0 in
        // both the dialog's state and the grid.
        f.Button2->click();
        QCOMPARE(f.StringGrid1->rowCount(), 1);
        QCOMPARE(f.dialog.CurrentRow(), 0);
        QCOMPARE(f.StringGrid1->currentRow(), 0);
        QCOMPARE(f.Edit3->text(), QString("One"));
    }

    void CancelWritesNothing()
    {
        UiWorld world(Profiles({{"<OSI>", "One"}}));
        Open(world);
        ConfigurationForm f(*world.configuration);
        // Both the typed X and the row added next are discarded by cancel.
        Type(f.Edit3, "X");
        f.Button1->click();
        f.Button5->click();
        QCOMPARE(world.Setting("Clients", "Client#0Shard"), std::string("One"));
        f.dialog.show();  // reopening discards what was not confirmed
        QCOMPARE(f.StringGrid1->rowCount(), 1);
        QCOMPARE(f.Edit3->text(), QString("One"));
    }

    void PatchSetFieldLoadsFromTheSetAndRefusesUnlistedNames()
    {
        UiWorld world(Profiles({{"<OSI>", "Own"}}));
        // A patch set is an INI file in Patches. Its name is listed in capitals, and its [Custom]
        // section supplies the shard name and address that choosing it fills in.
        world.dir.Write("Patches/Alpha.ini", "[Custom]\r\nShardName=Alpha Shard\r\nIP=10.0.0.1,2593\r\n");
        Open(world);
        ConfigurationForm f(*world.configuration);
        QCOMPARE(f.ComboBox1->findText("ALPHA"), 1);  // sorted after "<OSI>"

        // Typed in small letters and left: not a listed name.
        Type(f.ComboBox1, "alpha");
        f.Edit3->setFocus(Qt::TabFocusReason);
        // Leaving the field with text that is not listed restores the default; as the small
        // letters show, listed names must match exactly.
        QCOMPARE(f.ComboBox1->currentText(), QString("<OSI>"));
        QCOMPARE(f.dialog.Rows()[0].patch, std::string("<OSI>"));

        // Chosen from the list: shard name and address from the set, address locked.
        f.ComboBox1->setFocus(Qt::TabFocusReason);
        f.ComboBox1->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the
        // test emits it to run the dialog's handler.
        emit f.ComboBox1->activated(1);
        QCOMPARE(f.Edit3->text(), QString("Alpha Shard"));
        QCOMPARE(f.Edit4->text(), QString("10.0.0.1,2593"));
        QVERIFY(!f.Edit4->isEnabled());
        QCOMPARE(f.dialog.Rows()[0].shard, std::string("Alpha Shard"));
        QCOMPARE(f.dialog.Rows()[0].ip, std::string("10.0.0.1,2593"));

        // Back to "<OSI>": the address is free again and the texts stay.
        f.ComboBox1->setCurrentIndex(0);
        emit f.ComboBox1->activated(0);
        QVERIFY(f.Edit4->isEnabled());
        QCOMPARE(f.Edit3->text(), QString("Alpha Shard"));

        // A patch set added while the dialog is open shows when the field is entered again.
        world.dir.Write("Patches/beta.ini", "");
        // Focus leaves and re-enters the combo box, and that is when the list is read again from
        // the Patches folder.
        f.Edit3->setFocus(Qt::TabFocusReason);
        f.ComboBox1->setFocus(Qt::TabFocusReason);
        QCOMPARE(f.ComboBox1->findText("BETA"), 2);
        QCOMPARE(f.ComboBox1->currentText(), QString("<OSI>"));
    }

    void RefusedWriteAtOkShowsTheErrorAndKeepsTheDialogOpen()
    {
        UiWorld world(Profiles({{"<OSI>", "One"}}));
        Open(world);
        // Replacing the settings file with a directory makes the write at OK fail.
        std::filesystem::remove(world.dir.Path("ostv.ini"));
        std::filesystem::create_directory(world.dir.Path("ostv.ini"));  // cannot be replaced
        MessageBoxCatcher box;
        // A temporary form is enough because only the click is needed.
        ConfigurationForm(*world.configuration).Button4->click();
        QCOMPARE(box.texts.size(), 1);
        QVERIFY(box.texts[0].startsWith("Unable to write to "));
        QVERIFY(box.texts[0].endsWith("ostv.ini."));
        QVERIFY(world.configuration->isVisible());
    }

    void PasswordIsStoredScrambledAndShownPlain()
    {
        UiWorld world(Profiles({{"<OSI>", "One"}}));
        Open(world);
        ConfigurationForm f(*world.configuration);
        Type(f.Edit5, QString::fromUtf8("s\u00E9cret"));
        // Six characters show six mask characters; é counts as one.
        QCOMPARE(f.Edit5->displayText(), QString("******"));
        f.Button4->click();  // the field still holds the focus: OK stores it first
        // The stored value is the scramble of the single-byte form, in which é is the byte 0xE9,
        // not of its UTF-8 bytes.
        QCOMPARE(world.Setting("Clients", "Client#0PW"), ScramblePassword("s\xE9" "cret"));

        // Showing the dialog again reloads the fields from the settings, so the plain password
        // comes back from the stored value.
        world.configuration->show();
        QCOMPARE(f.Edit5->text(), QString::fromUtf8("s\u00E9cret"));
    }

    void PasswordTheSettingsFileCannotHoldIsRefused()
    {
        UiWorld world(Profiles({{"<OSI>", "One"}}));
        Open(world);
        ConfigurationForm f(*world.configuration);
        Type(f.Edit5, QString::fromUtf8("p\u00F3w"));  // 243 scrambles to NUL
        MessageBoxCatcher box;
        f.Button4->click();
        QCOMPARE(box.texts.size(), 1);
        // The message names the byte value that cannot be stored, and focus returns to the
        // password field so it can be corrected.
        QVERIFY(box.texts[0].contains("243"));
        QVERIFY(f.dialog.isVisible());
        QVERIFY(!world.HasSetting("Clients", "Client#0PW"));
        QCOMPARE(f.dialog.focusWidget(), f.Edit5);
    }

    // The address of a patch set's profile cannot be edited, however its row is reached; one
    // typed without a port is refused at OK with the row and the field shown.
    void AddressLockedOnPatchSetRowsAndRefusedWithoutPort()
    {
        UiWorld world(Profiles({{"FOREST", "Forest"}, {"<OSI>", "Own"}}));
        Open(world);
        ConfigurationForm f(*world.configuration);
        // Row 0 uses the patch set FOREST and is selected on open, so its address is locked, while
        // row 1 uses the default and is editable.
        QVERIFY(!f.Edit4->isEnabled());
        f.StringGrid1->setCurrentCell(1, 0);
        QVERIFY(f.Edit4->isEnabled());
        Type(f.Edit4, "play.example.org");
        f.StringGrid1->setCurrentCell(0, 0);
        QVERIFY(!f.Edit4->isEnabled());
        MessageBoxCatcher box;
        // OK checks every row, not only the selected one, and moves both selection and focus to
        // the row that fails.
        f.Button4->click();
        QCOMPARE(box.texts.size(), 1);
        QVERIFY(box.texts[0].contains("\"play.example.org\" of \"Own\""));
        QVERIFY(f.dialog.isVisible());
        QCOMPARE(f.dialog.CurrentRow(), 1);
        QVERIFY(f.Edit4->isEnabled());
        QCOMPARE(f.dialog.focusWidget(), f.Edit4);
        // The refused address is not stored.
        QVERIFY(!world.HasSetting("Clients", "Client#1IP"));
        f.Edit4->clear();
        Type(f.Edit4, "play.example.org,2593");
        f.Button4->click();
        QVERIFY(!f.dialog.isVisible());
        QCOMPARE(world.Setting("Clients", "Client#1IP"), std::string("play.example.org,2593"));
    }

    void NewIsRefusedAtThirtyRows()
    {
        std::vector<std::pair<std::string, std::string>> thirty;
        for (int i = 0; i < 30; ++i)
            thirty.emplace_back("<OSI>", "S" + std::to_string(i));
        UiWorld world(Profiles(thirty));
        Open(world);
        ConfigurationForm f(*world.configuration);
        MessageBoxCatcher box;
        // Thirty rows is the limit: New shows one message and adds no row, neither to the grid nor
        // to the dialog's row list.
        f.Button1->click();
        QCOMPARE(box.texts.size(), 1);
        QCOMPARE(f.StringGrid1->rowCount(), 30);
        QCOMPARE(f.dialog.Rows().size(), std::size_t(30));
    }
};

}  // namespace

std::unique_ptr<QObject> MakeConfigurationDialogTest()
{
    return std::make_unique<ConfigurationDialogTest>();
}

}  // namespace ostv::test

#include "ConfigurationDialogTest.moc"

/*
 * Tests for the main window, run over the UiWorld fixture, which gives it a temporary game
 * directory, item names as texts and scripted services. Each test writes an ostv.ini, calls setUp
 * or shows the window, and reads the result back by object name. The tests cover the profile
 * buttons and their 21-pixel rows, the window growing past eight profiles, and the startup
 * messages and folders. The rest covers the progress box and gauge, and how presses behave while
 * an update transfer runs inside the fixture's runAutoUpdate hook. The window is found through
 * MessageBoxOf and GaugeOf, and mainWindow stays owned by the fixture.
 */
#include <QMessageBox>
#include <QScrollBar>
#include <QtTest>

#include "UiFixture.h"
#include "UiSuites.h"

namespace ostv::test {
namespace {

// Three profiles with patch <OSI>, so no update runs on a press; the CRLF line ends match the INI
// files the tests write elsewhere.
const char* kThreeProfiles =
    "[Clients]\r\n"
    "Client#0Patch=<OSI>\r\nClient#0Shard=Alpha\r\n"
    "Client#1Patch=<OSI>\r\nClient#1Shard=Beta\r\n"
    "Client#2Patch=<OSI>\r\nClient#2Shard=Gamma\r\n";

// The main window's message box, looked up by its object name; null if the window has none.
ui::MemoBox* MessageBoxOf(const UiWorld& world)
{
    return Find<ui::MemoBox>(world.mainWindow, "Memo1");
}

// The progress gauge, looked up by object name the same way.
ui::CGauge* GaugeOf(const UiWorld& world)
{
    return Find<ui::CGauge>(world.mainWindow, "CGauge1");
}

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Rows of settings text and the button captions expected from it, in slot order.
    void ButtonRows_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QStringList>("profiles");
        QTest::newRow("no settings file") << QString() << QStringList{};
        QTest::newRow("three profiles") << QString(kThreeProfiles) << QStringList{"Alpha", "Beta", "Gamma"};
        // Client#2 is absent, so the list stops after B and Client#3 gets no button.
        QTest::newRow("list ends at the first profile without patch set")
            << QString("[Clients]\r\nClient#0Patch=X\r\nClient#0Shard=A\r\nClient#1Patch=Y\r\n"
                       "Client#1Shard=B\r\nClient#3Patch=Z\r\nClient#3Shard=D\r\n")
            << QStringList{"A", "B"};
        // A profile with a patch but no shard line still takes slot 0, with an empty caption.
        QTest::newRow("empty shard name still gets a button")
            << QString("[Clients]\r\nClient#0Patch=<OSI>\r\n") << QStringList{""};
    }
    // Slots up to kProfileSlots are checked: a slot below the profile count has a button, and
    // every slot above it has none.
    void ButtonRows()
    {
        QFETCH(QString, settings);
        QFETCH(QStringList, profiles);
        UiWorld world(settings.toStdString());
        world.mainWindow->setUp();
        ui::MainWindow& f = *world.mainWindow;
        const int n = static_cast<int>(profiles.size());
        for (int i = 0; i < kProfileSlots; ++i) {
            QPushButton* b = ProfileButton(&f, i);
            QCOMPARE(b != nullptr, i < n);
            if (b) {
                QCOMPARE(b->text(), profiles[i]);
                // Each row is 21 pixels high, starting 2 pixels down; slot 2, for example, sits at
                // y = 44.
                QCOMPARE(b->geometry(), QRect(3, 21 * i + 2, 115, 19));
            }
        }
        // Configuration, About and Exit take the next three rows; with three profiles Exit lands
        // on row 5, at 21 * 5 + 2 = 107.
        QCOMPARE(Find(&f, "ConfigurationButton")->geometry(), QRect(3, 21 * n + 2, 115, 19));
        QCOMPARE(Find(&f, "AboutButton")->geometry(), QRect(3, 21 * (n + 1) + 2, 115, 19));
        QCOMPARE(Find(&f, "ExitButton")->geometry(), QRect(3, 21 * (n + 2) + 2, 115, 19));
        // Captions come from the fixture's NameTexts, so the expected text is the item name.
        QCOMPARE(Find(&f, "ConfigurationButton")->text(), QString("ConfigurationCaption"));
    }

    // Up to 8 profiles the window keeps its design size; beyond, it grows by the rows it needs,
    // the message box with it and the gauge below, and shrinks again when profiles go.
    void WindowGrowsToShowEveryButton_data()
    {
        // Profile counts and the height the window is expected to have for each.
        QTest::addColumn<int>("profiles");
        QTest::addColumn<int>("clientHeight");
        QTest::newRow("none") << 0 << 251;
        // Eight profiles put Exit on row 10, y = 212 with its bottom at 231, which still fits the
        // 249-pixel panel.
        QTest::newRow("eight") << 8 << 251;
        // Nine profiles put Exit's bottom at 21 * 11 + 2 + 19 = 252, so the window grows by 5 to
        // 256 and the panel reaches 254; each further profile adds 21 (twelve: 256 + 63 = 319).
        QTest::newRow("nine") << 9 << 256;
        QTest::newRow("twelve") << 12 << 319;
        QTest::newRow("thirty") << 30 << 697;
    }
    void WindowGrowsToShowEveryButton()
    {
        QFETCH(int, profiles);
        QFETCH(int, clientHeight);
        std::string settings = "[Clients]\r\n";
        for (int n = 0; n < profiles; ++n)
            settings += "Client#" + std::to_string(n) + "Patch=<OSI>\r\nClient#" + std::to_string(n) + "Shard=S" +
                        std::to_string(n) + "\r\n";
        UiWorld world(settings);
        world.mainWindow->setUp();
        ui::MainWindow& f = *world.mainWindow;
        // The growth over the design height; the panel and memo grow by it, and the gauge moves
        // down by it.
        const int grown = clientHeight - 251;
        QCOMPARE(f.size(), QSize(555, clientHeight));
        QCOMPARE(Find<QFrame>(&f, "Panel2")->geometry(), QRect(0, 0, 121, 249 + grown));
        QCOMPARE(Find<ui::MemoBox>(&f, "Memo1")->geometry(), QRect(128, 0, 425, 233 + grown));
        QCOMPARE(Find<ui::CGauge>(&f, "CGauge1")->geometry(), QRect(128, 236 + grown, 425, 15));
        QCOMPARE(Find(&f, "ExitButton")->geometry(), QRect(3, 21 * (profiles + 2) + 2, 115, 19));
        QVERIFY(Find<QFrame>(&f, "Panel2")->rect().contains(Find(&f, "ExitButton")->geometry()));

        // Rewriting the file and calling profilesSaved checks that the layout is recomputed
        // downward as well, back to 251 with Exit on row 3.
        world.dir.Write("ostv.ini", "[Clients]\r\nClient#0Patch=<OSI>\r\nClient#0Shard=Only\r\n");
        f.profilesSaved();
        QCOMPARE(f.size(), QSize(555, 251));
        QCOMPARE(Find<ui::CGauge>(&f, "CGauge1")->geometry(), QRect(128, 236, 425, 15));
        QCOMPARE(Find(&f, "ExitButton")->geometry(), QRect(3, 21 * 3 + 2, 115, 19));
    }

    void ALongShardNameKeepsItsBeginningAndShowsInFullAsATooltip()
    {
        const QString name = "The Very Long Name Of A Shard Far Away";
        UiWorld world("[Clients]\r\nClient#0Patch=<OSI>\r\nClient#0Shard=" + name.toStdString() +
                      "\r\nClient#1Patch=<OSI>\r\nClient#1Shard=Short\r\n");
        world.mainWindow->setUp();
        QPushButton* cut = ProfileButton(world.mainWindow, 0);
        // A cut caption ends in U+2026, and the text before it must be a prefix of the full name.
        QVERIFY(cut->text().endsWith(QChar(0x2026)));
        QVERIFY(name.startsWith(cut->text().chopped(1)));
        QCOMPARE(cut->toolTip(), name);
        QCOMPARE(ProfileButton(world.mainWindow, 1)->text(), QString("Short"));
        // A name that fits gets no tooltip at all.
        QCOMPARE(ProfileButton(world.mainWindow, 1)->toolTip(), QString());
    }

    // The profiles cannot be read: the error box says why, and Configuration, About and Exit
    // are there in their rows all the same.
    void AnUnreadableSettingsFileStillLeavesConfigurationAboutAndExit()
    {
        UiWorld world(kThreeProfiles);
        // uo.exe makes the directory a game directory, so only the unreadable settings file can
        // raise an error.
        world.dir.Write("uo.exe", "x");
        // The catcher is started before setUp, because setUp shows the error as a modal box and
        // would block until it is closed.
        MessageBoxCatcher errorBox;
        {
            // The file is unreadable only within this scope, so later reads in the test are
            // unaffected.
            const UnreadableFile unreadable(world.dir.Path("ostv.ini"));
            world.mainWindow->setUp();
        }
        QCOMPARE(errorBox.texts, QStringList{QString::fromStdString("Cannot open file " + world.dir.Root() + "ostv.ini.")});
        QVERIFY(ProfileButton(world.mainWindow, 0) == nullptr);
        const char* fixed[] = {"ConfigurationButton", "AboutButton", "ExitButton"};
        for (int row = 0; row < 3; ++row) {
            QPushButton* button = Find(world.mainWindow, fixed[row]);
            QVERIFY(button);
            QVERIFY(!button->isHidden());
            // With no profiles the fixed buttons take rows 0 to 2.
            QCOMPARE(button->geometry(), QRect(3, 21 * row + 2, 115, 19));
        }
        QCOMPARE(Find(world.mainWindow, "ExitButton")->text(), QString("ExitCaption"));
        // The Patches/Backup folders are created even though the settings could not be read.
        QVERIFY(std::filesystem::is_directory(world.dir.Path("Patches/Backup")));
    }

    void ExitOfThreeProfilesSitsAt107()
    {
        UiWorld world(kThreeProfiles);
        world.mainWindow->setUp();
        QCOMPARE(Find(world.mainWindow, "ExitButton")->y(), 107);
    }

    // setUp runs on the first show, whose event loop is waited out by QTRY_VERIFY. Without uo.exe
    // it reports one line and creates no Patches folder.
    void SetUpRunsOnFirstShowingOnlyWithoutAnActivation()
    {
        UiWorld world;
        world.mainWindow->show();
        QTRY_VERIFY(world.mainWindow->isSetUp());
        QCOMPARE(Lines(*MessageBoxOf(world)), QStringList{"System_ProgramIsNotInTheUODirectory"});
        QVERIFY(!world.dir.Exists("Patches"));
        // A second show must not run setUp again, so the box still holds a single line.
        world.mainWindow->hide();
        world.mainWindow->show();
        QApplication::processEvents();
        QCOMPARE(Lines(*MessageBoxOf(world)).size(), 1);
    }

    void GameDirectoryGetsPatchesAndBackup()
    {
        UiWorld world;
        world.dir.Write("uo.exe", "x");
        world.mainWindow->setUp();
        QVERIFY(Lines(*MessageBoxOf(world)).isEmpty());
        QVERIFY(std::filesystem::is_directory(world.dir.Path("Patches/Backup")));
    }

    void GivesWayToAnotherInstance()
    {
        // The second argument makes the fixture report another running instance; the window then
        // hides and builds no profile buttons.
        UiWorld world(kThreeProfiles, true);
        world.mainWindow->show();
        QTRY_VERIFY(world.mainWindow->isSetUp());
        QVERIFY(!world.mainWindow->isVisible());
        QVERIFY(ProfileButton(world.mainWindow, 0) == nullptr);
    }

    // The box keeps the newest line in view; the gauge shows the model's percentage.
    void ProgressViewsFollowTheModel()
    {
        UiWorld world;
        world.mainWindow->show();
        QTRY_VERIFY(world.mainWindow->isSetUp());
        const Progress& progress = world.app->ProgressOutput();
        for (int i = 0; i < 40; ++i)
            progress.box.Add("line " + std::to_string(i));
        // The test expects 41 lines with an empty last one after the 40 adds and this ReplaceLast.
        progress.box.ReplaceLast("");
        QCOMPARE(Lines(*MessageBoxOf(world)).size(), 41);
        QCOMPARE(Lines(*MessageBoxOf(world)).last(), QString());
        QScrollBar* bar = MessageBoxOf(world)->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        // The scroll bar has range and sits at its maximum, so the newest line is in view.
        QCOMPARE(bar->value(), bar->maximum());

        progress.gauge.SetMinimum(0);
        // With maximum 8182, 81 steps give 81 / 8182 ≈ 0.99%, shown as 0; the 82nd gives ≈ 1.002%,
        // shown as 1. The gauge repaints only when the shown percentage changes.
        progress.gauge.SetMaximum(8182);
        const int draws = GaugeOf(world)->Draws();
        for (int i = 0; i < 81; ++i)
            progress.gauge.Advance();
        QCOMPARE(GaugeOf(world)->Percent(), 0);
        QCOMPARE(GaugeOf(world)->Draws(), draws);
        progress.gauge.Advance();
        QCOMPARE(GaugeOf(world)->Percent(), 1);
        QCOMPARE(GaugeOf(world)->Draws(), draws + 1);

        progress.box.Clear();
        QVERIFY(Lines(*MessageBoxOf(world)).isEmpty());
        QVERIFY(MessageBoxOf(world)->toPlainText().isEmpty());
    }

    // While an update transfer keeps the window live, neither a second launch nor the
    // configuration dialog may start.
    void PressesDuringAnUpdateAreIgnored()
    {
        // Profile 0 uses patch UPD, whose Patches/UPD.ini turns auto update on, so pressing it
        // reaches the fixture's runAutoUpdate and therefore duringUpdate.
        UiWorld world("[Clients]\r\nClient#0Patch=UPD\r\nClient#0Shard=U\r\n"
                      "Client#1Patch=<OSI>\r\nClient#1Shard=O\r\n");
        world.dir.Write("Patches/UPD.ini", "[AutoUpdate]\r\nAutoUpdate=1\r\n");
        world.mainWindow->setUp();
        int updates = 0;
        bool dialogShown = false;
        world.duringUpdate = [&] {
            ++updates;
            QVERIFY(world.app->LaunchRunning());
            ProfileButton(world.mainWindow, 1)->click();
            // If the configuration dialog did open, it would be modal and block the test; this
            // timer rejects it and records that it was shown, and qWait(300) lets the timer fire.
            QTimer::singleShot(200, [&] {
                if (QApplication::activeModalWidget() == world.configuration) {
                    dialogShown = true;
                    world.configuration->reject();
                }
            });
            Find(world.mainWindow, "ConfigurationButton")->click();
            QTest::qWait(300);
        };
        ProfileButton(world.mainWindow, 0)->click();
        // One update means pressing profile 1 in the middle of the update started nothing.
        QCOMPARE(updates, 1);
        QVERIFY(!dialogShown);
        QVERIFY(!world.app->LaunchRunning());
        // A later press works again, so the lock on presses ends with the launch.
        ProfileButton(world.mainWindow, 0)->click();
        QCOMPARE(updates, 2);
    }

    // Exit during an update stops it; the window closes once the launch has unwound, with
    // no error box for the stop.
    void ExitDuringAnUpdateStopsItAndThenCloses()
    {
        UiWorld world("[Clients]\r\nClient#0Patch=UPD\r\nClient#0Shard=U\r\n");
        world.dir.Write("Patches/UPD.ini", "[AutoUpdate]\r\nAutoUpdate=1\r\n");
        world.mainWindow->show();
        world.mainWindow->setUp();
        bool visibleAfterExit = false;
        // Exit is pressed from inside the update; the window is expected to still be visible at
        // that moment, since the launch has not unwound yet.
        world.duringUpdate = [&] {
            Find(world.mainWindow, "ExitButton")->click();
            visibleAfterExit = world.mainWindow->isVisible();
        };
        bool errorBox = false;
        // Any message box that shows is accepted and recorded, so a stray error box neither blocks
        // the wait nor passes unnoticed.
        QTimer::singleShot(300, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                errorBox = true;
                box->accept();
            }
        });
        ProfileButton(world.mainWindow, 0)->click();
        // The update hook then finds stopRequested set and throws UpdateStopped; this wait lets
        // the launch unwind and the window close.
        QTest::qWait(400);
        QVERIFY(visibleAfterExit);
        QVERIFY(!world.mainWindow->isVisible());
        QVERIFY(!world.app->LaunchRunning());
        QVERIFY(!errorBox);
    }

    void ProfileButtonRunsTheLaunch()
    {
        UiWorld world(kThreeProfiles);
        // The fake client check reports once per client window and answers true, so the launch
        // stops with two lines in the box.
        world.clientWindows = 2;
        world.mainWindow->setUp();
        ProfileButton(world.mainWindow, 1)->click();
        QCOMPARE(Lines(*MessageBoxOf(world)),
                 (QStringList{"System_TheUOClientMustClosed", "System_TheUOClientMustClosed"}));
    }
};

}  // namespace

// Factory that the suite table in main calls for the name MainWindow.
std::unique_ptr<QObject> MakeMainWindowTest()
{
    return std::make_unique<MainWindowTest>();
}

}  // namespace ostv::test

#include "MainWindowTest.moc"

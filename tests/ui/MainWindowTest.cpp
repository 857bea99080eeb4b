#include <QMessageBox>
#include <QScrollBar>
#include <QtTest>

#include "UiFixture.h"
#include "UiSuites.h"

namespace ostv::test {
namespace {

const char* kThreeProfiles =
    "[Clients]\r\n"
    "Client#0Patch=<OSI>\r\nClient#0Shard=Alpha\r\n"
    "Client#1Patch=<OSI>\r\nClient#1Shard=Beta\r\n"
    "Client#2Patch=<OSI>\r\nClient#2Shard=Gamma\r\n";

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void ButtonRows_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QStringList>("profiles");
        QTest::newRow("no settings file") << QString() << QStringList{};
        QTest::newRow("three profiles") << QString(kThreeProfiles) << QStringList{"Alpha", "Beta", "Gamma"};
        QTest::newRow("list ends at the first profile without patch set")
            << QString("[Clients]\r\nClient#0Patch=X\r\nClient#0Shard=A\r\nClient#1Patch=Y\r\n"
                       "Client#1Shard=B\r\nClient#3Patch=Z\r\nClient#3Shard=D\r\n")
            << QStringList{"A", "B"};
        QTest::newRow("empty shard name still gets a button")
            << QString("[Clients]\r\nClient#0Patch=<OSI>\r\n") << QStringList{""};
    }
    void ButtonRows()
    {
        QFETCH(QString, settings);
        QFETCH(QStringList, profiles);
        UiWorld world(settings.toStdString());
        world.form1->FormActivate();
        ui::TForm1& f = *world.form1;
        const int n = static_cast<int>(profiles.size());
        for (int i = 0; i < kProfileSlots; ++i) {
            QPushButton* b = f.ProfileButtons.At(i);
            QCOMPARE(b != nullptr, i < n);
            if (b) {
                QCOMPARE(b->text(), profiles[i]);
                QCOMPARE(b->geometry(), QRect(3, 21 * i + 2, 115, 19));
            }
        }
        QCOMPARE(f.ConfigurationButton->geometry(), QRect(3, 21 * n + 2, 115, 19));
        QCOMPARE(f.AboutButton->geometry(), QRect(3, 21 * (n + 1) + 2, 115, 19));
        QCOMPARE(f.ExitButton->geometry(), QRect(3, 21 * (n + 2) + 2, 115, 19));
        QCOMPARE(f.ConfigurationButton->text(), QString("ConfigurationCaption"));
    }

    // Up to 8 profiles the window keeps its design size; beyond, it grows by the rows it needs,
    // the message box with it and the gauge below, and shrinks again when profiles go.
    void WindowGrowsToShowEveryButton_data()
    {
        QTest::addColumn<int>("profiles");
        QTest::addColumn<int>("clientHeight");
        QTest::newRow("none") << 0 << 251;
        QTest::newRow("eight") << 8 << 251;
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
        world.form1->FormActivate();
        ui::TForm1& f = *world.form1;
        const int grown = clientHeight - 251;
        QCOMPARE(f.size(), QSize(555, clientHeight));
        QCOMPARE(f.Panel2->geometry(), QRect(0, 0, 121, 249 + grown));
        QCOMPARE(f.Memo1->geometry(), QRect(128, 0, 425, 233 + grown));
        QCOMPARE(f.CGauge1->geometry(), QRect(128, 236 + grown, 425, 15));
        QCOMPARE(f.ExitButton->geometry(), QRect(3, 21 * (profiles + 2) + 2, 115, 19));
        QVERIFY(f.Panel2->rect().contains(f.ExitButton->geometry()));

        world.dir.Write("ostv.ini", "[Clients]\r\nClient#0Patch=<OSI>\r\nClient#0Shard=Only\r\n");
        f.RebuildProfileButtons();
        QCOMPARE(f.size(), QSize(555, 251));
        QCOMPARE(f.CGauge1->geometry(), QRect(128, 236, 425, 15));
        QCOMPARE(f.ExitButton->geometry(), QRect(3, 21 * 3 + 2, 115, 19));
    }

    void ALongShardNameKeepsItsBeginningAndShowsInFullAsATooltip()
    {
        const QString name = "The Very Long Name Of A Shard Far Away";
        UiWorld world("[Clients]\r\nClient#0Patch=<OSI>\r\nClient#0Shard=" + name.toStdString() +
                      "\r\nClient#1Patch=<OSI>\r\nClient#1Shard=Short\r\n");
        world.form1->FormActivate();
        QPushButton* cut = world.form1->ProfileButtons.At(0);
        QVERIFY(cut->text().endsWith(QChar(0x2026)));
        QVERIFY(name.startsWith(cut->text().chopped(1)));
        QCOMPARE(cut->toolTip(), name);
        QCOMPARE(world.form1->ProfileButtons.At(1)->text(), QString("Short"));
        QCOMPARE(world.form1->ProfileButtons.At(1)->toolTip(), QString());
    }

    void ExitOfThreeProfilesSitsAt107()
    {
        UiWorld world(kThreeProfiles);
        world.form1->FormActivate();
        QCOMPARE(world.form1->ExitButton->y(), 107);
    }

    void SetUpRunsOnFirstShowingOnlyWithoutAnActivation()
    {
        UiWorld world;
        world.form1->show();
        QTRY_VERIFY(world.form1->IsSetUp());
        QCOMPARE(Lines(*world.form1->Memo1), QStringList{"System_ProgramIsNotInTheUODirectory"});
        QVERIFY(!world.dir.Exists("Patches"));
        world.form1->hide();
        world.form1->show();
        QApplication::processEvents();
        QCOMPARE(Lines(*world.form1->Memo1).size(), 1);
    }

    void GameDirectoryGetsPatchesAndBackup()
    {
        UiWorld world;
        world.dir.Write("uo.exe", "x");
        world.form1->FormActivate();
        QVERIFY(Lines(*world.form1->Memo1).isEmpty());
        QVERIFY(std::filesystem::is_directory(world.dir.Path("Patches/Backup")));
    }

    void GivesWayToAnotherInstance()
    {
        UiWorld world(kThreeProfiles, true);
        world.form1->show();
        QTRY_VERIFY(world.form1->IsSetUp());
        QVERIFY(!world.form1->isVisible());
        QVERIFY(world.form1->ProfileButtons.At(0) == nullptr);
    }

    // The box keeps the newest line in view; the gauge shows the model's percentage.
    void ProgressViewsFollowTheModel()
    {
        UiWorld world;
        world.form1->show();
        QTRY_VERIFY(world.form1->IsSetUp());
        const Progress& progress = world.form1->ProgressOutput();
        for (int i = 0; i < 40; ++i)
            progress.box.Add("line " + std::to_string(i));
        progress.box.ReplaceLast("");
        QCOMPARE(Lines(*world.form1->Memo1).size(), 41);
        QCOMPARE(Lines(*world.form1->Memo1).last(), QString());
        QScrollBar* bar = world.form1->Memo1->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());

        progress.gauge.SetMinimum(0);
        progress.gauge.SetMaximum(8182);
        const int draws = world.form1->CGauge1->Draws();
        for (int i = 0; i < 81; ++i)
            progress.gauge.Advance();
        QCOMPARE(world.form1->CGauge1->Percent(), 0);
        QCOMPARE(world.form1->CGauge1->Draws(), draws);
        progress.gauge.Advance();
        QCOMPARE(world.form1->CGauge1->Percent(), 1);
        QCOMPARE(world.form1->CGauge1->Draws(), draws + 1);

        progress.box.Clear();
        QVERIFY(Lines(*world.form1->Memo1).isEmpty());
        QVERIFY(world.form1->Memo1->toPlainText().isEmpty());
    }

    // While an update transfer keeps the window live, neither a second launch nor the
    // configuration dialog may start.
    void PressesDuringAnUpdateAreIgnored()
    {
        UiWorld world("[Clients]\r\nClient#0Patch=UPD\r\nClient#0Shard=U\r\n"
                      "Client#1Patch=<OSI>\r\nClient#1Shard=O\r\n");
        world.dir.Write("Patches/UPD.ini", "[AutoUpdate]\r\nAutoUpdate=1\r\n");
        world.form1->FormActivate();
        int updates = 0;
        bool dialogShown = false;
        world.duringUpdate = [&] {
            ++updates;
            QVERIFY(world.form1->LaunchRunning());
            world.form1->ProfileButtons.At(1)->click();
            QTimer::singleShot(200, [&] {
                if (QApplication::activeModalWidget() == world.configuration) {
                    dialogShown = true;
                    world.configuration->reject();
                }
            });
            world.form1->ConfigurationButton->click();
            QTest::qWait(300);
        };
        world.form1->ProfileButtons.At(0)->click();
        QCOMPARE(updates, 1);
        QVERIFY(!dialogShown);
        QVERIFY(!world.form1->LaunchRunning());
        world.form1->ProfileButtons.At(0)->click();
        QCOMPARE(updates, 2);
    }

    // Exit during an update stops it; the window closes once the launch has unwound, with
    // no error box for the stop.
    void ExitDuringAnUpdateStopsItAndThenCloses()
    {
        UiWorld world("[Clients]\r\nClient#0Patch=UPD\r\nClient#0Shard=U\r\n");
        world.dir.Write("Patches/UPD.ini", "[AutoUpdate]\r\nAutoUpdate=1\r\n");
        world.form1->show();
        world.form1->FormActivate();
        bool visibleAfterExit = false;
        world.duringUpdate = [&] {
            world.form1->ExitButton->click();
            visibleAfterExit = world.form1->isVisible();
        };
        bool errorBox = false;
        QTimer::singleShot(300, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                errorBox = true;
                box->accept();
            }
        });
        world.form1->ProfileButtons.At(0)->click();
        QTest::qWait(400);
        QVERIFY(visibleAfterExit);
        QVERIFY(!world.form1->isVisible());
        QVERIFY(!world.form1->LaunchRunning());
        QVERIFY(!errorBox);
    }

    void ProfileButtonRunsTheLaunch()
    {
        UiWorld world(kThreeProfiles);
        world.clientWindows = 2;
        world.form1->FormActivate();
        world.form1->ProfileButtons.At(1)->click();
        QCOMPARE(Lines(*world.form1->Memo1),
                 (QStringList{"System_TheUOClientMustClosed", "System_TheUOClientMustClosed"}));
    }
};

}  // namespace

std::unique_ptr<QObject> MakeMainWindowTest()
{
    return std::make_unique<MainWindowTest>();
}

}  // namespace ostv::test

#include "MainWindowTest.moc"

/*
 * Covers three smaller dialogs the same way: connection settings, repair of files copied from a
 * source folder, and the about box. Each test builds a UiWorld from an optional settings text,
 * shows the dialog and reaches its widgets through a Form wrapper. The settings are read back with
 * Setting, which gives "<missing>" for an absent key, as the first data row shows. The Make
 * functions at the end return each suite as a QObject.
 */
#include <QRegularExpression>
#include <QtTest>
#include <filesystem>

#include "UiFixture.h"
#include "UiSuites.h"
#include "app/Version.h"

namespace ostv::test {
namespace {

class ConnectionDialogTest : public QObject {
    Q_OBJECT
private slots:
    // Showing the values writes back what the fields show, key by key as they change.
    void ActivationWritesBackWhatItShows_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("useProxy");
        QTest::addColumn<QString>("proxy");
        QTest::addColumn<QString>("port");
        // A fresh file gets only Port written, as 0; the other two keys stay absent.
        QTest::newRow("fresh file") << "" << "<missing>" << "<missing>" << "0";
        // UseProxy 5 counts as set and is written back as 1. The port 0x1F90 is read as
        // hexadecimal and written back as decimal 8080.
        QTest::newRow("hexadecimal port, flag of 5")
            << "[Connection]\r\nUseProxy=5\r\nProxy=cache.lan\r\nPort=0x1F90\r\n" << "1" << "cache.lan" << "8080";
        // "80a" is not entirely a number, so the port falls back to 0 and the other keys are not
        // written.
        QTest::newRow("port no number") << "[Connection]\r\nPort=80a\r\n" << "<missing>" << "<missing>" << "0";
    }
    void ActivationWritesBackWhatItShows()
    {
        QFETCH(QString, settings);
        QFETCH(QString, useProxy);
        QFETCH(QString, proxy);
        QFETCH(QString, port);
        UiWorld world(settings.toStdString());
        world.connection->show();
        QCOMPARE(QString::fromStdString(world.Setting("Connection", "UseProxy")), useProxy);
        QCOMPARE(QString::fromStdString(world.Setting("Connection", "Proxy")), proxy);
        QCOMPARE(QString::fromStdString(world.Setting("Connection", "Port")), port);
    }

    void EveryEditIsStoredAtOnce()
    {
        UiWorld world;
        world.connection->show();
        ConnectionForm f(*world.connection);
        f.CheckBox1->setChecked(true);
        QCOMPARE(world.Setting("Connection", "UseProxy"), std::string("1"));
        f.Edit2->clear();
        // keyClicks types one character at a time, so Port is written after each key and ends as
        // 808.
        QTest::keyClicks(f.Edit2, "808");
        QCOMPARE(world.Setting("Connection", "Port"), std::string("808"));
        f.CheckBox1->setChecked(false);
        QCOMPARE(world.Setting("Connection", "UseProxy"), std::string("0"));
    }

    // A port that is no number is not stored, and OK says why and keeps the dialog open
    // until the field holds a port again.
    void APortThatIsNoNumberIsRefused()
    {
        UiWorld world;
        world.connection->show();
        ConnectionForm f(*world.connection);
        f.Edit2->clear();
        QTest::keyClicks(f.Edit2, "80x80");
        // Each keystroke stores the port while the text is a number. From "80x" on it is not, so
        // the stored value stays 80.
        QCOMPARE(world.Setting("Connection", "Port"), std::string("80"));
        MessageBoxCatcher box;
        f.Button1->click();
        // QTRY_COMPARE keeps processing events while it waits, as the message may appear only
        // after the click has returned.
        QTRY_COMPARE(box.texts.size(), 1);
        QVERIFY(box.texts[0].contains("\"80x80\" is not a number from 0 to 65535"));
        QVERIFY(f.dialog.isVisible());
        f.Edit2->setText("8080");
        f.Button1->click();
        QVERIFY(!f.dialog.isVisible());
        QCOMPARE(world.Setting("Connection", "Port"), std::string("8080"));
    }
};

// The six files the repair copies. MakeCd writes all but one of them, each holding "cd:" plus its
// name so a copy can be traced to its source.
const char* kCdFiles[] = {"staidx0.mul", "statics0.mul", "map0.mul", "multi.idx", "multi.mul", "verdata.mul"};

class RepairDialogTest : public QObject {
    Q_OBJECT

    static void MakeCd(UiWorld& world, const std::string& missing)
    {
        for (const char* name : kCdFiles)
            if (name != missing)
                world.dir.Write(std::string("cd/client/") + name, std::string("cd:") + name);
        // The .keep file makes the Backup folder exist before the repair copies into it.
        world.dir.Write("Patches/Backup/.keep", "");
    }

private slots:
    void MissingFilesAreReportedAndTheRestCopied_data()
    {
        QTest::addColumn<QString>("missing");
        QTest::addColumn<QStringList>("lines");
        // Six messages with OK on success, plus one error line for the missing file, make seven
        // lines. A missing file gets a bare message line followed by its error line.
        QTest::newRow("multi.idx")
            << "multi.idx"
            << QStringList{"Repair_Message001 OK", "Repair_Message002 OK", "Repair_Message003 OK",
                           "Repair_Message004", "Repair_Message004_Error003", "Repair_Message005 OK",
                           "Repair_Message006 OK"};
        QTest::newRow("staidx0.mul shares the first file's second message")
            << "staidx0.mul"
            << QStringList{"Repair_Message001", "Repair_Message001_Error002", "Repair_Message002 OK",
                           "Repair_Message003 OK", "Repair_Message004 OK", "Repair_Message005 OK",
                           "Repair_Message006 OK"};
    }
    void MissingFilesAreReportedAndTheRestCopied()
    {
        QFETCH(QString, missing);
        QFETCH(QStringList, lines);
        UiWorld world("[Custom]\r\nPSStatic=s1\r\nPSMap=s1\r\nPSMulti=s1\r\nPSVerdata=s1\r\n");
        MakeCd(world, missing.toStdString());
        // map0.mul is read-only in the source; the check further down shows that its backup copy
        // is still writable.
        std::filesystem::permissions(world.dir.Path("cd/client/map0.mul"), std::filesystem::perms::owner_read);
        world.repair->show();
        QCOMPARE(Lines(*RepairForm(*world.repair).Memo1), QStringList{"RepairForm_Message"});
        RepairForm(*world.repair).Edit1->setText(QString::fromStdString(world.dir.Root() + "cd"));  // no separator at the end
        RepairForm(*world.repair).Button2->click();

        QCOMPARE(Lines(*RepairForm(*world.repair).Memo1), lines);
        for (const char* name : kCdFiles) {
            const std::string backup = std::string("Patches/Backup/") + name;
            QCOMPARE(world.dir.Exists(backup), name != missing.toStdString());
        }
        QCOMPARE(world.dir.Read("Patches/Backup/statics0.mul"), std::string("cd:statics0.mul"));
        const auto perms = std::filesystem::status(world.dir.Path("Patches/Backup/map0.mul")).permissions();
        QVERIFY((perms & std::filesystem::perms::owner_write) != std::filesystem::perms::none);
        // Every patch group tag ends as -1 after the repair.
        for (const char* tag : {"PSStatic", "PSMap", "PSMulti", "PSVerdata"})
            QCOMPARE(world.Setting("Custom", tag), std::string("-1"));
        // The source folder is stored exactly as typed, without a trailing separator.
        QCOMPARE(world.Setting("Custom", "UOCDPath"), world.dir.Root() + "cd");
        QVERIFY(RepairForm(*world.repair).Button2->isEnabled());
    }

    void NothingCopiedStillMarksEveryGroup()
    {
        UiWorld world;
        world.repair->show();
        RepairForm(*world.repair).Edit1->setText(QString::fromStdString(world.dir.Root() + "nocd/"));
        RepairForm(*world.repair).Button2->click();
        // With no source folder all six files fail at two lines each, giving 12. The introductory
        // line is gone, and the groups are still reset.
        QCOMPARE(Lines(*RepairForm(*world.repair).Memo1).size(), 12);
        for (const char* tag : {"PSStatic", "PSMap", "PSMulti", "PSVerdata"})
            QCOMPARE(world.Setting("Custom", tag), std::string("-1"));
    }
};

class AboutDialogTest : public QObject {
    Q_OBJECT
private slots:
    void ButtonsLiveOnlyWhileShownAndTheAddressGoesToTheShell()
    {
        UiWorld world;
        AboutForm f(*world.about);
        // The buttons are disabled before the first show, and closing the dialog disables them
        // again.
        QVERIFY(!f.Button1->isEnabled());
        f.dialog.show();
        QVERIFY(f.Button1->isEnabled() && f.Button2->isEnabled());
        f.Button1->click();
        // world.opened records each address handed to the shell, so the click can be checked
        // without opening anything.
        QCOMPARE(world.opened, std::vector<std::string>{"https://example.org/"});
        QVERIFY(f.dialog.isVisible() && f.Button1->isEnabled());
        f.Button2->click();
        QVERIFY(!f.dialog.isVisible() && !f.Button1->isEnabled());
        f.dialog.show();
        QVERIFY(f.Button1->isEnabled() && f.Button2->isEnabled());
        QCOMPARE(f.Image1->pixmap().size(), QSize(500, 80));
    }

    // The title's version and the release that --version prints, both in the banner.
    void BannerShowsBothVersions()
    {
        UiWorld world;
        const QString version = AboutForm(*world.about).Image1->accessibleDescription();
        QVERIFY(version.startsWith("V3.00.01, release "));
        // mid(18) skips the 18-character prefix "V3.00.01, release ", so what remains is the
        // release alone, which must be three dotted numbers.
        QCOMPARE(version.mid(18), QString::fromStdString(ReleaseVersion()));
        QVERIFY(QRegularExpression("^\\d+\\.\\d+\\.\\d+$").match(version.mid(18)).hasMatch());
    }
};

}  // namespace

std::unique_ptr<QObject> MakeConnectionDialogTest()
{
    return std::make_unique<ConnectionDialogTest>();
}

std::unique_ptr<QObject> MakeRepairDialogTest()
{
    return std::make_unique<RepairDialogTest>();
}

std::unique_ptr<QObject> MakeAboutDialogTest()
{
    return std::make_unique<AboutDialogTest>();
}

}  // namespace ostv::test

#include "DialogsTest.moc"

// One program for the window tests; the first argument names the suite that runs.
#include <QApplication>
#include <QtTest>
#include <cstring>
#include <functional>
#include <map>
#include <memory>

#include "UiSuites.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const std::map<std::string, std::function<std::unique_ptr<QObject>()>> suites = {
        {"Codec", ostv::test::MakeCodecTest},
        {"MainWindow", ostv::test::MakeMainWindowTest},
        {"ConfigurationDialog", ostv::test::MakeConfigurationDialogTest},
        {"ConnectionDialog", ostv::test::MakeConnectionDialogTest},
        {"RepairDialog", ostv::test::MakeRepairDialogTest},
        {"AboutDialog", ostv::test::MakeAboutDialogTest},
        {"GameDirectoryPicker", ostv::test::MakeGameDirectoryPickerTest},
        {"WindowDescriptions", ostv::test::MakeWindowDescriptionsTest},
    };
    // A missing or unknown suite name prints the usage line and returns 2.
    if (argc < 2 || !suites.count(argv[1])) {
        std::fprintf(stderr, "usage: %s SUITE [QtTest options]\n", argv[0]);
        return 2;
    }
    std::unique_ptr<QObject> suite = suites.at(argv[1])();
    // The suite name is replaced with the program name, so argv + 1 hands QtTest a normal argument
    // list: the program name, then only its own options.
    argv[1] = argv[0];
    return QTest::qExec(suite.get(), argc - 1, argv + 1);
}

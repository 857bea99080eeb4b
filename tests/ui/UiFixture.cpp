#include "UiFixture.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QTimer>

namespace ostv::test {

UiWorld::UiWorld(const std::string& settings, bool otherInstance)
{
    if (!settings.empty())
        dir.Write("ostv.ini", settings);
    ApplicationServices services;
    services.isClientRunning = [this](const Progress& progress) {
        for (int i = 0; i < clientWindows; ++i)
            progress.Report("System_TheUOClientMustClosed");
        return clientWindows > 0;
    };
    services.runAutoUpdate = [this](const UpdateEnvironment& env, IniFile&) {
        env.pump();
        if (duringUpdate)
            duringUpdate();
        if (env.stopRequested && env.stopRequested())
            throw UpdateStopped();
        return true;  // as if unpacking failed: the run ends here
    };
    services.shellOpen = [this](const std::string& path) { opened.push_back(path); };
    services.pump = [] { QCoreApplication::processEvents(); };
    app = std::make_unique<Application>(dir.Root(), texts, services);
    windows = std::make_unique<ui::Windows>(*app, "https://example.org/", [otherInstance] { return otherInstance; });
    form1 = windows->form1.get();
    form2 = windows->form2.get();
    form3 = windows->form3.get();
    form4 = windows->form4.get();
    form5 = windows->form5.get();
}

std::string UiWorld::Setting(const char* section, const std::string& key) const
{
    return IniFile(dir.Root() + "ostv.ini").ReadString(section, key, "<missing>");
}

bool UiWorld::HasSetting(const char* section, const std::string& key) const
{
    return Setting(section, key) != "<missing>";
}

MessageBoxCatcher::MessageBoxCatcher()
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [this, timer] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            texts.append(box->text());
            box->accept();
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

QStringList Lines(const ui::MemoBox& memo)
{
    return memo.Lines();
}

QPushButton* ProfileButton(const QWidget* mainWindow, int slot)
{
    return Find(mainWindow, QString("ProfileButton%1").arg(slot));
}

}  // namespace ostv::test

#include "UiFixture.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace ostv::test {

UiWorld::UiWorld(const std::string& settings, bool otherInstance)
{
    if (!settings.empty())
        dir.Write("ostv.ini", settings);
    ui::MainWindowServices services;
    services.isClientRunning = [this](const Progress& progress) {
        for (int i = 0; i < clientWindows; ++i)
            progress.Report("System_TheUOClientMustClosed");
        return clientWindows > 0;
    };
    services.giveWayToOtherInstance = [otherInstance] { return otherInstance; };
    services.runAutoUpdate = [this](const UpdateEnvironment& env, IniFile&) {
        env.pump();
        if (duringUpdate)
            duringUpdate();
        if (env.stopRequested && env.stopRequested())
            throw UpdateStopped();
        return true;  // as if unpacking failed: the run ends here
    };
    services.shellOpen = [this](const std::string& path) { opened.push_back(path); };
    form1 = std::make_unique<ui::TForm1>(dir.Root(), texts, services);
    form2 = std::make_unique<ui::TForm2>(*form1);
    form3 = std::make_unique<ui::TForm3>(form1->Settings(), texts, form2.get());
    form4 = std::make_unique<ui::TForm4>(form1->AppDir(), form1->Settings(), texts, form2.get());
    form5 = std::make_unique<ui::TForm5>("https://example.org/", services.shellOpen, form1.get());
    form1->SetDialogs(form2.get(), form5.get());
    form2->SetDialogs(form3.get(), form4.get());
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

}  // namespace ostv::test

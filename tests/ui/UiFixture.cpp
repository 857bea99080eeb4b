/*
 * Builds UiWorld: it writes the settings, wires an Application to fake services driven by the
 * world's fields, and creates the windows, keeping raw pointers to each. The Form structs look up
 * each dialog's controls once by object name. Setting and HasSetting read ostv.ini fresh on each
 * call, and MessageBoxCatcher polls for a modal box. The services capture this, so the world must
 * outlive the app and windows it owns.
 */
#include "UiFixture.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QTimer>

#include "ui/FormBuilder.h"

namespace ostv::test {

UiWorld::UiWorld(const std::string& settings, bool otherInstance)
{
    // An empty string writes no file at all, which is how tests get the no-settings-file case.
    if (!settings.empty())
        dir.Write("ostv.ini", settings);
    ApplicationServices services;
    // Reports one line per clientWindows and answers true when there is at least one.
    services.isClientRunning = [this](const Progress& progress) {
        for (int i = 0; i < clientWindows; ++i)
            progress.Report("System_TheUOClientMustClosed");
        return clientWindows > 0;
    };
    // Pumps events and runs the test's hook, so presses made during the update reach the window.
    // It then throws UpdateStopped if a stop was asked for, and otherwise returns true.
    services.runAutoUpdate = [this](const UpdateEnvironment& env, IniFile&, const PatchSetUpdate&) {
        env.pump();
        if (duringUpdate)
            duringUpdate();
        if (env.stopRequested && env.stopRequested())
            throw UpdateStopped();
        return true;  // as if unpacking failed: the run ends here
    };
    // Shell opens are only recorded, in order, for tests to compare.
    services.shellOpen = [this](const std::string& path) { opened.push_back(path); };
    services.pump = [] { QCoreApplication::processEvents(); };
    app = std::make_unique<Application>(GameDirectory(dir.Root()), texts, services);
    // The windows always receive this fixed URL and a predicate that returns otherInstance.
    windows = std::make_unique<ui::Windows>(*app, "https://example.org/", [otherInstance] { return otherInstance; });
    mainWindow = windows->mainWindow.get();
    configuration = windows->configurationDialog.get();
    connection = windows->connectionDialog.get();
    repair = windows->repairDialog.get();
    about = windows->aboutDialog.get();
}

namespace {

// Looks a control up through ui::Control on a dialog reference, for the Form constructors below.
template <class Widget>
Widget* Find(const QWidget& form, const char* name)
{
    return ui::Control<Widget>(&form, name);
}

}  // namespace

ConfigurationForm::ConfigurationForm(ui::ConfigurationDialog& d)
    : dialog(d),
      StringGrid1(Find<QTableWidget>(d, "StringGrid1")),
      Edit1(Find<QLineEdit>(d, "Edit1")),
      Edit2(Find<QLineEdit>(d, "Edit2")),
      Edit3(Find<QLineEdit>(d, "Edit3")),
      Edit4(Find<QLineEdit>(d, "Edit4")),
      Edit5(Find<QLineEdit>(d, "Edit5")),
      ComboBox1(Find<QComboBox>(d, "ComboBox1")),
      Button1(Find<QPushButton>(d, "Button1")),
      Button2(Find<QPushButton>(d, "Button2")),
      Button3(Find<QPushButton>(d, "Button3")),
      Button4(Find<QPushButton>(d, "Button4")),
      Button5(Find<QPushButton>(d, "Button5")),
      Button6(Find<QPushButton>(d, "Button6")),
      Button7(Find<QPushButton>(d, "Button7"))
{
}

ConnectionForm::ConnectionForm(ui::ConnectionDialog& d)
    : dialog(d),
      CheckBox1(Find<QCheckBox>(d, "CheckBox1")),
      Edit1(Find<QLineEdit>(d, "Edit1")),
      Edit2(Find<QLineEdit>(d, "Edit2")),
      Button1(Find<QPushButton>(d, "Button1"))
{
}

RepairForm::RepairForm(ui::RepairDialog& d)
    : dialog(d),
      Edit1(Find<QLineEdit>(d, "Edit1")),
      Memo1(Find<ui::MemoBox>(d, "Memo1")),
      Button2(Find<QPushButton>(d, "Button2")),
      Button3(Find<QPushButton>(d, "Button3"))
{
}

AboutForm::AboutForm(ui::AboutDialog& d)
    : dialog(d),
      Image1(Find<QLabel>(d, "Image1")),
      Button1(Find<QPushButton>(d, "Button1")),
      Button2(Find<QPushButton>(d, "Button2"))
{
}

// Absent keys read as "<missing>", so HasSetting also treats a stored value of exactly "<missing>"
// as absent.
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
    // Polls every 20 ms; the timer is parented to qApp. It takes only the first box, then stops
    // and deletes itself.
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
    // Profile buttons are named ProfileButton0, ProfileButton1, and so on, by slot.
    return Find(mainWindow, QString("ProfileButton%1").arg(slot));
}

}  // namespace ostv::test

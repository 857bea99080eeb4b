#pragma once
// The five windows over a temporary game directory, with item names as texts and a system
// that has no game client and no other instance.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTableWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "app/Application.h"
#include "ui/Windows.h"

namespace ostv::test {

struct UiWorld {
    explicit UiWorld(const std::string& settings = "", bool otherInstance = false);

    TempDir dir;
    NameTexts texts;
    std::vector<std::string> opened;  // what went to the shell
    int clientWindows = 0;            // game client windows the check finds
    std::function<void()> duringUpdate;  // runs while the update transfer keeps the window live
    std::unique_ptr<Application> app;
    std::unique_ptr<ui::Windows> windows;
    ui::MainWindow* mainWindow = nullptr;
    ui::ConfigurationDialog* configuration = nullptr;
    ui::ConnectionDialog* connection = nullptr;
    ui::RepairDialog* repair = nullptr;
    ui::AboutDialog* about = nullptr;

    std::string Setting(const char* section, const std::string& key) const;
    bool HasSetting(const char* section, const std::string& key) const;
};

// The dialogs' controls, found by their object names as a script or screenshot finds them.
struct ConfigurationForm {
    explicit ConfigurationForm(ui::ConfigurationDialog& d);
    ui::ConfigurationDialog& dialog;
    QTableWidget* StringGrid1;
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5;
    QComboBox* ComboBox1;
    QPushButton *Button1, *Button2, *Button3, *Button4, *Button5, *Button6, *Button7;
};

struct ConnectionForm {
    explicit ConnectionForm(ui::ConnectionDialog& d);
    ui::ConnectionDialog& dialog;
    QCheckBox* CheckBox1;
    QLineEdit *Edit1, *Edit2;
    QPushButton* Button1;
};

struct RepairForm {
    explicit RepairForm(ui::RepairDialog& d);
    ui::RepairDialog& dialog;
    QLineEdit* Edit1;
    ui::MemoBox* Memo1;
    QPushButton *Button2, *Button3;
};

struct AboutForm {
    explicit AboutForm(ui::AboutDialog& d);
    ui::AboutDialog& dialog;
    QLabel* Image1;
    QPushButton *Button1, *Button2;
};

// Closes the next message box once it shows, keeping its text.
class MessageBoxCatcher {
public:
    MessageBoxCatcher();
    QStringList texts;
};

QStringList Lines(const ui::MemoBox& memo);

// A window's control by its object name; null when it has none.
template <class Control = QPushButton>
Control* Find(const QWidget* window, const QString& objectName)
{
    return window->findChild<Control*>(objectName);
}
QPushButton* ProfileButton(const QWidget* mainWindow, int slot);

}  // namespace ostv::test

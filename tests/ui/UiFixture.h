#pragma once
// The five windows over a temporary game directory, with item names as texts and a system
// that has no game client and no other instance.
#include <QString>
#include <QStringList>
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
    ui::MainWindow* form1 = nullptr;
    ui::TForm2* form2 = nullptr;
    ui::TForm3* form3 = nullptr;
    ui::TForm4* form4 = nullptr;
    ui::TForm5* form5 = nullptr;

    std::string Setting(const char* section, const std::string& key) const;
    bool HasSetting(const char* section, const std::string& key) const;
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

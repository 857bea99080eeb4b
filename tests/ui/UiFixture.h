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
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"
#include "ui/Unit4.h"
#include "ui/Unit5.h"

namespace ostv::test {

struct UiWorld {
    explicit UiWorld(const std::string& settings = "", bool otherInstance = false);

    TempDir dir;
    NameTexts texts;
    std::vector<std::string> opened;  // what went to the shell
    int clientWindows = 0;            // game client windows the check finds
    std::function<void()> duringUpdate;  // runs while the update transfer keeps the window live
    std::unique_ptr<ui::TForm1> form1;
    std::unique_ptr<ui::TForm2> form2;
    std::unique_ptr<ui::TForm3> form3;
    std::unique_ptr<ui::TForm4> form4;
    std::unique_ptr<ui::TForm5> form5;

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

}  // namespace ostv::test

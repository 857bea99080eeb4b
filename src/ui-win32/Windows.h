#pragma once
// The five windows over one application object, created in their order and wired together:
// the windows report what happened, and this composition passes it on, so that no window
// reaches into another.
#include <functional>
#include <memory>
#include <string>

#include "app/Application.h"
#include "ui-win32/MainWindow.h"
#include "ui-win32/Unit2.h"
#include "ui-win32/Unit3.h"
#include "ui-win32/Unit4.h"
#include "ui-win32/Unit5.h"

namespace ostv::win32 {

struct Windows {
    Windows(Application& app, const std::string& webAddress, std::function<bool()> giveWayToOtherInstance);

    // The modal dialog now shown, else the main window.
    HWND Front() const;

    std::unique_ptr<MainWindow> form1;
    std::unique_ptr<TForm2> form2;
    std::unique_ptr<TForm3> form3;
    std::unique_ptr<TForm4> form4;
    std::unique_ptr<TForm5> form5;
};

}  // namespace ostv::win32

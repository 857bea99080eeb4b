#pragma once
// The five windows over one application object, created in their order and wired together:
// the windows report what happened, and this composition passes it on, so that no window
// reaches into another.
#include <functional>
#include <memory>
#include <string>

#include "app/Application.h"
#include "ui/MainWindow.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"
#include "ui/Unit4.h"
#include "ui/Unit5.h"

namespace ostv::ui {

struct Windows {
    Windows(Application& app, const std::string& webAddress, std::function<bool()> giveWayToOtherInstance);

    std::unique_ptr<MainWindow> form1;
    std::unique_ptr<TForm2> form2;
    std::unique_ptr<TForm3> form3;
    std::unique_ptr<TForm4> form4;
    std::unique_ptr<TForm5> form5;
};

}  // namespace ostv::ui

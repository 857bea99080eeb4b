#pragma once
// The main window's rules, without a toolkit: the set-up at its first activation, one button
// per profile with Configuration, About and Exit below them, the profile press that runs a
// launch, and closing while a launch runs. Every front end's main window draws and forwards.
#include <functional>
#include <optional>
#include <string>

#include "app/Application.h"
#include "app/MainWindowView.h"

namespace ostv {

class MainWindowPresenter {
public:
    // `giveWayToOtherInstance`: true when another instance runs and has been asked to come
    // to the front; this one then closes.
    MainWindowPresenter(Application& app, MainWindowView& view, std::function<bool()> giveWayToOtherInstance);

    // The first activation's set-up: the language pack's colours, the single-instance rule,
    // the game directory, the buttons. It runs once; a step that fails is told in the error
    // box and the steps after it run all the same, so that Configuration, About and Exit are
    // there whatever failed before them.
    void Start();
    bool Started() const { return started_; }

    // `slot` is the pressed button's slot, none for a button no slot holds. While a launch
    // runs (an update transfer keeps the window live) further presses are ignored.
    void ProfilePressed(std::optional<int> slot);
    void ConfigurationPressed();
    void AboutPressed();
    // Exit or the close box: true when the window may close now. During a launch it asks the
    // launch to stop instead; the window closes once the launch has unwound.
    bool CloseRequested();
    // After the configuration dialog's OK: the buttons anew from the settings file.
    void ProfilesSaved();

private:
    void ShowButtons();
    // Runs one step; what it throws goes to the error box.
    void Attempt(const std::function<void()>& step);

    Application& app_;
    MainWindowView& view_;
    std::function<bool()> giveWayToOtherInstance_;
    bool started_ = false;
};

}  // namespace ostv

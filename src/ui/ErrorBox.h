#pragma once
// Errors that escape a handler end the user's action, are shown in the error box and the
// program goes on.
#include <QWidget>
#include <exception>
#include <string>

namespace ostv::ui {

// The error box: titled with the application title, the error icon, the full-stop rule.
void ShowErrorBox(QWidget* parent, const std::string& message);

// Runs a handler's work; an error it throws goes to the error box.
template <class Work>
void Guarded(QWidget* parent, Work&& work)
{
    try {
        work();
    } catch (const std::exception& e) {
        ShowErrorBox(parent, e.what());
    }
}

}  // namespace ostv::ui

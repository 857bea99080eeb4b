#pragma once
// Makes a window's Qt widgets from its description: each control of its kind, with its object
// name, place, parent, stored caption, access key, hint and colours, in the described
// keyboard order. The windows find their widgets again by object name.
#include <QWidget>
#include <stdexcept>

#include "langpack/TextSource.h"
#include "presenters/WindowDescription.h"

namespace ostv::ui {

// `form` takes the description's object name, frame, title, size, colour and controls.
void BuildForm(QWidget* form, const WindowDescription& description);

// The title and every caption and hint that comes from the language pack.
void ApplyCaptions(QWidget* form, const WindowDescription& description, const TextSource& texts);

// The widget of a control the description names; a name the form lacks is a fault of the
// program, not of the user.
template <class Widget = QWidget>
Widget* Control(const QWidget* form, const char* name)
{
    auto* widget = form->findChild<Widget*>(name);
    if (!widget)
        throw std::logic_error(form->objectName().toStdString() + " has no control " + name);
    return widget;
}

}  // namespace ostv::ui

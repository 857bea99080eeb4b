/*
 * Shows an error message in a critical message box under the application title, passed through
 * ErrorBoxText and FromAnsi.
 */
#include "ui/ErrorBox.h"

#include <QMessageBox>

#include "launch/ClientDetection.h"
#include "platform/Error.h"
#include "ui/Codec.h"

namespace ostv::ui {

void ShowErrorBox(QWidget* parent, const std::string& message)
{
    QMessageBox::critical(parent, ostv::kApplicationTitle, FromAnsi(ErrorBoxText(message)));
}

}  // namespace ostv::ui

/*
 * Repeats the folder dialog until GameDirectoryProblem finds nothing wrong with the choice or the
 * user cancels.
 */
#include "ui/GameDirectoryPicker.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>

#include "launch/ClientDetection.h"
#include "platform/RememberedGameDirectory.h"
#include "ui/Codec.h"

namespace ostv::ui {

std::optional<std::string> PickGameDirectory(QWidget* parent, const std::string& startDirectory)
{
    QString start = startDirectory.empty() ? QDir::homePath() : QFile::decodeName(startDirectory.c_str());
    for (;;) {
        const QString chosen = QFileDialog::getExistingDirectory(parent, FromAnsi(ChooseGameDirectoryCaption()), start);
        if (chosen.isEmpty())
            return std::nullopt;
        // Folder names pass through the file system's local encoding, and the problem text is
        // decoded the same way for display.
        const std::string dir = QFile::encodeName(chosen).toStdString();
        const std::string problem = GameDirectoryProblem(dir);
        if (problem.empty())
            return dir;
        QMessageBox::warning(parent, QString::fromUtf8(kApplicationTitle), QFile::decodeName(problem.c_str()));
        // The next dialog opens in the folder just refused.
        start = chosen;
    }
}

}  // namespace ostv::ui

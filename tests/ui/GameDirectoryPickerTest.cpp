#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "TestSupport.h"
#include "UiSuites.h"
#include "platform/RememberedGameDirectory.h"
#include "ui/GameDirectoryPicker.h"

namespace ostv::test {
namespace {

// Answers the modal dialogs as they come up, one answer each, in order. A dialog that is
// still open a while after its answer (a file dialog may ignore an accept while its model
// is still loading) gets the same answer again.
class DialogAnswers {
public:
    explicit DialogAnswers(std::vector<std::function<bool(QWidget*)>> answers) : answers_(std::move(answers))
    {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            if (modal == answered_) {
                if (++ticksSinceAnswer_ % 25 == 0)
                    answers_[next_ - 1](modal);
                return;
            }
            if (next_ >= answers_.size() || !answers_[next_](modal))
                return;
            answered_ = modal;
            ticksSinceAnswer_ = 0;
            ++next_;
        });
        timer_.start();
    }
    std::size_t Answered() const { return next_; }

private:
    std::vector<std::function<bool(QWidget*)>> answers_;
    std::size_t next_ = 0;
    QPointer<QWidget> answered_;
    int ticksSinceAnswer_ = 0;
    QTimer timer_;
};

// Picks `dir` once the dialog has taken it as its selection: while its folder model still
// loads, a selection can fall back to the folder the dialog started in.
std::function<bool(QWidget*)> Choose(const std::string& dir)
{
    return [dir](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        if (!dialog)
            return false;
        const QString wanted = QString::fromStdString(dir);
        dialog->setDirectory(wanted);
        dialog->selectFile(wanted);
        QStringList selected = dialog->selectedFiles();
        // A second dialog can keep its start folder selected; typing the path is what a player does then.
        if (auto* nameEdit = dialog->findChild<QLineEdit*>("fileNameEdit");
            nameEdit && (selected.size() != 1 || QDir(selected.front()) != QDir(wanted))) {
            nameEdit->setText(wanted);
            selected = dialog->selectedFiles();
        }
        if (selected.size() != 1 || QDir(selected.front()) != QDir(wanted))
            return false;  // asked again at the next tick
        QTimer::singleShot(0, dialog, &QDialog::accept);
        return true;
    };
}

std::function<bool(QWidget*)> Cancel()
{
    return [](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        if (!dialog)
            return false;
        QTimer::singleShot(0, dialog, &QDialog::reject);
        return true;
    };
}

std::function<bool(QWidget*)> Acknowledge(QString* text)
{
    return [text](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box)
            return false;
        *text = box->text();
        QTimer::singleShot(0, box, &QDialog::accept);
        return true;
    };
}

class GameDirectoryPickerTest : public QObject {
    Q_OBJECT
private slots:
    void FolderWithoutTheClientIsRefusedAndAskedAgain()
    {
        TempDir dir;
        dir.Write("empty/readme.txt", "");
        dir.Write("game/UO.EXE", "MZ");
        QString refusal;
        DialogAnswers answers({Choose(dir.Root() + "empty"), Acknowledge(&refusal), Choose(dir.Root() + "game")});
        const std::optional<std::string> chosen = ui::PickGameDirectory(nullptr, dir.Root());
        QCOMPARE(answers.Answered(), std::size_t{3});
        QVERIFY(chosen.has_value());
        QCOMPARE(QString::fromStdString(*chosen), QString::fromStdString(dir.Root() + "game"));
        QCOMPARE(refusal, QString::fromStdString(GameDirectoryProblem(dir.Root() + "empty")));
        QVERIFY(refusal.contains("uo.exe"));
    }

    void CancelGivesNothing()
    {
        TempDir dir;
        DialogAnswers answers({Cancel()});
        QVERIFY(!ui::PickGameDirectory(nullptr, dir.Root()).has_value());
    }
};

}  // namespace

std::unique_ptr<QObject> MakeGameDirectoryPickerTest()
{
    return std::make_unique<GameDirectoryPickerTest>();
}

}  // namespace ostv::test

#include "GameDirectoryPickerTest.moc"

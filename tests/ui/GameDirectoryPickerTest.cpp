#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "TestSupport.h"
#include "UiSuites.h"
#include "platform/RememberedGameDirectory.h"
#include "ui/GameDirectoryPicker.h"

namespace ostv::test {
namespace {

// Answers the modal dialogs as they come up, one answer each, in order.
class DialogAnswers {
public:
    explicit DialogAnswers(std::vector<std::function<bool(QWidget*)>> answers) : answers_(std::move(answers))
    {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || next_ >= answers_.size() || modal->property("answered").toBool())
                return;
            if (answers_[next_](modal)) {
                modal->setProperty("answered", true);
                ++next_;
            }
        });
        timer_.start();
    }
    std::size_t Answered() const { return next_; }

private:
    std::vector<std::function<bool(QWidget*)>> answers_;
    std::size_t next_ = 0;
    QTimer timer_;
};

std::function<bool(QWidget*)> Choose(const std::string& dir)
{
    return [dir](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        if (!dialog)
            return false;
        dialog->setDirectory(QString::fromStdString(dir));
        dialog->selectFile(QString::fromStdString(dir));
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

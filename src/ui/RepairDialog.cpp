/*
 * Builds the repair dialog from its description, looks its controls up by object name, and
 * connects the CD path field and the repair button to a RepairPresenter. The presenter writes its
 * messages to the dialog's box through MemoView, which drops gauge updates. Each program-requested
 * show sets the captions and puts the presenter's opening CD path in the field.
 */
#include "ui/RepairDialog.h"

#include <QShowEvent>

#include "presenters/WindowDescriptions.h"
#include "ui/Codec.h"
#include "ui/ErrorBox.h"
#include "ui/FormBuilder.h"
#include "ui/FormStyle.h"

namespace ostv::ui {
namespace {

// The dialog's box as the view of the repair's messages; the repair has no gauge.
class MemoView final : public ProgressView {
public:
    explicit MemoView(MemoBox& memo) : memo_(memo) {}
    void LinesCleared() override { memo_.ClearNow(); }
    void LineAdded(const std::string& text) override { memo_.AddLine(FromAnsi(text)); }
    void LastLineReplaced(const std::string& text) override { memo_.ReplaceLastLine(FromAnsi(text)); }
    void GaugeChanged(int, int, int, int) override {}

private:
    MemoBox& memo_;
};

}  // namespace

RepairDialog::RepairDialog(const GameDirectory& dir, IniFile& settings, const TextSource& texts, QWidget* parent)
    : QDialog(parent), texts_(texts)
{
    BuildForm(this, RepairDialogDescription());
    cdPathEdit_ = Control<QLineEdit>(this, "Edit1");
    messages_ = Control<MemoBox>(this, "Memo1");
    repairButton_ = Control<QPushButton>(this, "Button2");
    // view_ is made before presenter_, which keeps a reference to it; members are destroyed in
    // reverse order, so the presenter goes first.
    view_ = std::make_unique<MemoView>(*messages_);
    presenter_ = std::make_unique<RepairPresenter>(dir, settings, texts, *view_);

    connect(cdPathEdit_, &QLineEdit::textChanged, this, [this] { Guarded(this, [&] { onCdPathChanged(); }); });
    connect(repairButton_, &QPushButton::clicked, this, [this] { Guarded(this, [&] { onRepair(); }); });
    connect(Control<QPushButton>(this, "Button3"), &QPushButton::clicked, this, &RepairDialog::accept);
}

void RepairDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, not the program; only a show the program
    // asked for re-runs the activation.
    if (!event->spontaneous()) {
        CentreOnScreen(this);
        Guarded(this, [&] { onActivated(); });
    }
}

void RepairDialog::onActivated()
{
    ApplyCaptions(this, RepairDialogDescription(), texts_);
    const std::string cdPath = presenter_->Open();
    cdPathEdit_->setText(FromAnsi(cdPath));
}

void RepairDialog::onCdPathChanged()
{
    presenter_->CdPathChanged(ToAnsi(cdPathEdit_->text()));
}

void RepairDialog::onRepair()
{
    repairButton_->setEnabled(false);
    struct Enable {
        QPushButton* button;
        // Re-enables the button however Repair ends, an exception included, so a failed repair can
        // be tried again.
        ~Enable() { button->setEnabled(true); }
    } enableAgain{repairButton_};
    presenter_->Repair(ToAnsi(cdPathEdit_->text()));
}

}  // namespace ostv::ui

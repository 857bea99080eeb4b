/*
 * Qt side of the main window. It builds the form and hands the message box and gauge to a
 * ProgressDisplay, through which the application's box and progress gauge report. Button presses
 * and close requests go to the presenter, which starts once the window is first shown or
 * activated. ShowColours and ShowPanel lay out the panel and create up to kProfileSlots profile
 * buttons; OpenConfiguration and OpenAbout only emit signals.
 */
#include "ui/MainWindow.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFontMetrics>
#include <QPalette>
#include <QScreen>
#include <vector>

#include "presenters/WindowDescriptions.h"
#include "ui/Codec.h"
#include "ui/ErrorBox.h"
#include "ui/FormBuilder.h"
#include "ui/FormStyle.h"

namespace ostv::ui {
namespace {

// Bytes run red, green, blue from the lowest up: 0x00FF8000 gives red 0x00, green 0x80 and blue
// 0xFF, and the top byte is ignored.
QColor FromColorRef(std::uint32_t bgr)
{
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

void Place(QWidget* widget, const Placement& p)
{
    widget->setGeometry(p.left, p.top, p.width, p.height);
}

void SetBackground(QWidget* widget, QPalette::ColorRole role, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// Only Base and Text are set, the roles a text box paints its area and its text with.
void SetMessageBoxColours(MemoBox* box, const QColor& background, const QColor& text)
{
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, background);
    palette.setColor(QPalette::Text, text);
    box->setPalette(palette);
}

}  // namespace

MainWindow::MainWindow(Application& app, std::function<bool()> giveWayToOtherInstance)
    : app_(app), presenter_(app, *this, std::move(giveWayToOtherInstance))
{
    const WindowDescription& description = MainWindowDescription();
    BuildForm(this, description);
    // Captions come from the language pack right away, before the first showing.
    ApplyCaptions(this, description, app.Texts());
    panel_ = Control<QFrame>(this, "Panel2");
    messageBox_ = Control<MemoBox>(this, "Memo1");
    gauge_ = Control<CGauge>(this, "CGauge1");
    configurationButton_ = Control<QPushButton>(this, "ConfigurationButton");
    aboutButton_ = Control<QPushButton>(this, "AboutButton");
    exitButton_ = Control<QPushButton>(this, "ExitButton");

    QFont memoFont;
    memoFont.setFamilies({"Arial", "Liberation Sans", "DejaVu Sans"});
    memoFont.setPixelSize(11);
    memoFont.setBold(true);
    memoFont.setStyleHint(QFont::SansSerif);
    messageBox_->setFont(memoFont);

    // Configuration, About and Exit show once the set-up has placed them.
    for (auto [button, handler] : {std::pair{configurationButton_, &MainWindow::onConfiguration},
                                   std::pair{aboutButton_, &MainWindow::onAbout}, std::pair{exitButton_, &MainWindow::onExit}}) {
        button->hide();
        connect(button, &QPushButton::clicked, this, handler);
    }

    display_ = std::make_unique<ProgressDisplay>(*messageBox_, *gauge_);
    app_.Box().SetView(display_.get());
    app_.ProgressGauge().SetView(display_.get());
    CentreOnScreen(this);
}

MainWindow::~MainWindow()
{
    // The application's box and gauge write through display_; detaching them here, before the
    // display_ member is destroyed, keeps them from holding a dangling view.
    app_.Box().SetView(nullptr);
    app_.ProgressGauge().SetView(nullptr);
}

// The set-up runs on the first activation only. A bare X server has no window manager to
// activate the window, so the first showing counts as well.
bool MainWindow::event(QEvent* event)
{
    // Because the call is queued, the set-up runs after this event has been handled. setUpQueued_
    // makes sure it is queued only once, whichever of the two events arrives first.
    if (!setUpQueued_ && (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show)) {
        setUpQueued_ = true;
        QMetaObject::invokeMethod(this, &MainWindow::setUp, Qt::QueuedConnection);
    }
    return QWidget::event(event);
}

void MainWindow::setUp()
{
    presenter_.Start();
}

void MainWindow::profilesSaved()
{
    presenter_.ProfilesSaved();
}

void MainWindow::ShowColours(const MainWindowColours& colours)
{
    SetBackground(this, QPalette::Window, FromColorRef(colours.window));
    SetBackground(panel_, QPalette::Window, FromColorRef(colours.panel));
    SetMessageBoxColours(messageBox_, FromColorRef(colours.messageBox), FromColorRef(colours.messageText));
}

void MainWindow::ShowPanel(const MainWindowPanel& panel)
{
    const MainWindowLayout& layout = panel.layout;
    // Compared before the resize, so it tells whether this panel changes the client height.
    const bool grew = height() != layout.clientHeight;
    FixClientSize(this, layout.clientWidth, layout.clientHeight);
    Place(panel_, layout.panel);
    Place(messageBox_, layout.memo);
    Place(gauge_, layout.gauge);

    const auto show = [](QPushButton* button, const ButtonFace& face) {
        button->setText(FromAnsi(face.caption));
        button->setToolTip(FromAnsi(face.tooltip));
        Place(button, face.place);
        FitCaption(button);
        button->show();
    };
    // Every slot is emptied first, then refilled from the panel's profiles; profiles past
    // kProfileSlots get no button.
    for (int n = 0; n < kProfileSlots; ++n)
        profileButtons_.Empty(n);
    for (int n = 0; n < static_cast<int>(panel.profiles.size()) && n < kProfileSlots; ++n) {
        auto button = std::make_unique<QPushButton>(panel_);
        button->setObjectName(QString("ProfileButton%1").arg(n));
        // All profile buttons share one handler, which finds the slot from the sender.
        connect(button.get(), &QPushButton::clicked, this, &MainWindow::onProfilePressed);
        show(button.get(), panel.profiles[static_cast<std::size_t>(n)]);
        profileButtons_.Put(n, std::move(button));
    }
    show(configurationButton_, panel.configuration);
    show(aboutButton_, panel.about);
    show(exitButton_, panel.exit);
    // The profiles come first in the keyboard order, as they come first in the panel.
    std::vector<QWidget*> order;
    // Stops at the first empty slot; slots are filled from 0 up, so this covers every profile
    // button.
    for (int n = 0; n < kProfileSlots && profileButtons_.At(n); ++n)
        order.push_back(profileButtons_.At(n));
    order.insert(order.end(), {configurationButton_, aboutButton_, exitButton_, messageBox_});
    for (std::size_t i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    // A window that grew past the screen's edge comes back into view.
    if (grew && isVisible() && screen() && !screen()->availableGeometry().contains(frameGeometry()))
        CentreOnScreen(this);
}

void MainWindow::FocusProfileButton(int slot)
{
    if (QPushButton* button = profileButtons_.At(slot))
        button->setFocus();
}

int MainWindow::CaptionWidth(const std::string& caption) const
{
    return QFontMetrics(panel_->font()).horizontalAdvance(FromAnsi(caption));
}

void MainWindow::ShowError(const std::string& message)
{
    ShowErrorBox(this, message);
}

void MainWindow::OpenConfiguration()
{
    emit configurationRequested();
}

void MainWindow::OpenAbout()
{
    emit aboutRequested();
}

void MainWindow::Close()
{
    close();
}

void MainWindow::onProfilePressed()
{
    // sender() is the pressed profile button, and SlotOf turns it back into its slot number.
    presenter_.ProfilePressed(profileButtons_.SlotOf(qobject_cast<QPushButton*>(sender())));
}

void MainWindow::onConfiguration()
{
    presenter_.ConfigurationPressed();
}

void MainWindow::onAbout()
{
    presenter_.AboutPressed();
}

void MainWindow::onExit()
{
    // Goes through close(), so the presenter's CloseRequested still decides, as it does for the
    // close box.
    close();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // A refusal from the presenter ignores the event, and the window stays open.
    if (!presenter_.CloseRequested()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

}  // namespace ostv::ui

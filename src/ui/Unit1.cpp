#include "ui/Unit1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QPalette>
#include <QScreen>

#include "ui/Codec.h"
#include "ui/ErrorBox.h"
#include "ui/FormStyle.h"

namespace ostv::ui {
namespace {

QColor FromColorRef(std::uint32_t bgr)
{
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

void Place(QWidget* widget, const Placement& p)
{
    widget->setGeometry(p.left, p.top, p.width, p.height);
}

// A name too long for its button keeps its beginning in view, and shows in full as a tooltip.
void ShowName(QPushButton* button, const QString& name)
{
    const int room = button->width() - 8;
    const QFontMetrics metrics(button->font());
    const bool cut = metrics.horizontalAdvance(name) > room;
    button->setText(cut ? metrics.elidedText(name, Qt::ElideRight, room) : name);
    button->setToolTip(cut ? name : QString());
}

void SetBackground(QWidget* widget, QPalette::ColorRole role, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

}  // namespace

TForm1::TForm1(Application& app, std::function<bool()> giveWayToOtherInstance)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      app_(app),
      giveWayToOtherInstance_(std::move(giveWayToOtherInstance))
{
    setObjectName("Form1");
    setWindowTitle(kWindowTitle);
    setFont(FormFont());
    SetBackground(this, QPalette::Window, Qt::black);

    Panel2 = new QFrame(this);
    Panel2->setObjectName("Panel2");
    Panel2->setFrameShape(QFrame::Panel);
    Panel2->setFrameShadow(QFrame::Raised);
    SetBackground(Panel2, QPalette::Window, QColor(0xC0, 0xC0, 0xC0));

    Memo1 = new MemoBox(this);
    Memo1->setObjectName("Memo1");
    QFont memoFont;
    memoFont.setFamilies({"Arial", "Liberation Sans", "DejaVu Sans"});
    memoFont.setPixelSize(11);
    memoFont.setBold(true);
    memoFont.setStyleHint(QFont::SansSerif);
    Memo1->setFont(memoFont);
    QPalette memoPalette = Memo1->palette();
    memoPalette.setColor(QPalette::Base, QColor(0xC0, 0xC0, 0xC0));
    memoPalette.setColor(QPalette::Text, QColor(0, 0, 0x80));
    Memo1->setPalette(memoPalette);

    CGauge1 = new CGauge(this);
    CGauge1->setObjectName("CGauge1");
    LayOut(0);

    setTabOrder(Panel2, Memo1);
    display_ = std::make_unique<ProgressDisplay>(*Memo1, *CGauge1);
    app_.Box().SetView(display_.get());
    app_.ProgressGauge().SetView(display_.get());
    CentreOnScreen(this);
}

TForm1::~TForm1()
{
    app_.Box().SetView(nullptr);
    app_.ProgressGauge().SetView(nullptr);
}

// The set-up runs on the first activation only. A bare X server has no window manager to
// activate the window, so the first showing counts as well.
bool TForm1::event(QEvent* event)
{
    if (!setUp_ && !setUpQueued_ &&
        (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show)) {
        setUpQueued_ = true;
        QMetaObject::invokeMethod(this, &TForm1::FormActivate, Qt::QueuedConnection);
    }
    return QWidget::event(event);
}

void TForm1::FormActivate()
{
    if (setUp_)
        return;
    setUp_ = true;
    bool givenWay = false;
    Guarded(this, [&] {
        ApplyColours();
        givenWay = giveWayToOtherInstance_ && giveWayToOtherInstance_();
    });
    if (givenWay) {
        close();
        return;
    }
    // An ostv.ini that cannot be read is told in the error box; Configuration, About and
    // Exit are there all the same.
    int n = 0;
    Guarded(this, [&] {
        app_.PrepareGameDirectory();
        n = BuildProfileButtons();
    });
    LayOut(n);
    Guarded(this, [&] {
        ConfigurationButton = new QPushButton(FromAnsi(app_.Texts().Text("ConfigurationCaption")), Panel2);
        ConfigurationButton->setObjectName("ConfigurationButton");
        AboutButton = new QPushButton(FromAnsi(app_.Texts().Text("AboutCaption")), Panel2);
        AboutButton->setObjectName("AboutButton");
        ExitButton = new QPushButton(FromAnsi(app_.Texts().Text("ExitCaption")), Panel2);
        ExitButton->setObjectName("ExitButton");
        connect(ConfigurationButton, &QPushButton::clicked, this, &TForm1::ConfigurationButtonClick);
        connect(AboutButton, &QPushButton::clicked, this, &TForm1::AboutButtonClick);
        connect(ExitButton, &QPushButton::clicked, this, &TForm1::ExitButtonClick);
        PlaceInRow(ConfigurationButton, n);
        PlaceInRow(AboutButton, n + 1);
        PlaceInRow(ExitButton, n + 2);
        for (QPushButton* b : {ConfigurationButton, AboutButton, ExitButton})
            b->show();
        if (QPushButton* first = ProfileButtons.At(0))
            first->setFocus();
    });
}

void TForm1::ApplyColours()
{
    SetBackground(this, QPalette::Window, FromColorRef(app_.Texts().Colour("_BackGroundColor")));
    SetBackground(Panel2, QPalette::Window, FromColorRef(app_.Texts().Colour("_LeftPanelColor")));
    QPalette memoPalette = Memo1->palette();
    memoPalette.setColor(QPalette::Base, FromColorRef(app_.Texts().Colour("_TextBoxBackGround")));
    memoPalette.setColor(QPalette::Text, FromColorRef(app_.Texts().Colour("_TextBoxFontColor")));
    Memo1->setPalette(memoPalette);
}

void TForm1::LayOut(int profileButtons)
{
    layout_ = LayOutMainWindow(profileButtons);
    const bool grew = height() != layout_.clientHeight;
    FixClientSize(this, layout_.clientWidth, layout_.clientHeight);
    Place(Panel2, layout_.panel);
    Place(Memo1, layout_.memo);
    Place(CGauge1, layout_.gauge);
    // A window that grew past the screen's edge comes back into view.
    if (grew && isVisible() && screen() && !screen()->availableGeometry().contains(frameGeometry()))
        CentreOnScreen(this);
}

void TForm1::PlaceInRow(QPushButton* button, int row)
{
    Place(button, layout_.ButtonInRow(row));
    FitCaption(button);
}

// One button per profile up to the first without a patch set; the window has 30 slots, and
// profiles past the 30th get none. Returns the number of buttons made.
int TForm1::BuildProfileButtons()
{
    const std::vector<Profile> profiles = app_.ButtonProfiles();
    int n = 0;
    for (; n < static_cast<int>(profiles.size()); ++n) {
        const QString name = FromAnsi(profiles[n].shard);
        auto button = std::make_unique<QPushButton>(name, Panel2);
        button->setObjectName(QString("ProfileButton%1").arg(n));
        PlaceInRow(button.get(), n);
        ShowName(button.get(), name);
        connect(button.get(), &QPushButton::clicked, this, &TForm1::ProfileButtonClick);
        button->show();
        ProfileButtons.Put(n, std::move(button));
    }
    return n;
}

void TForm1::RebuildProfileButtons()
{
    for (int n = 0; n < kProfileSlots; ++n)
        ProfileButtons.Empty(n);
    const int n = BuildProfileButtons();
    LayOut(n);
    if (ConfigurationButton) {
        PlaceInRow(ConfigurationButton, n);
        PlaceInRow(AboutButton, n + 1);
        PlaceInRow(ExitButton, n + 2);
    }
    if (QPushButton* first = ProfileButtons.At(0))
        first->setFocus();
}

// While an update transfer keeps the window live, a second launch or a change of the
// profiles under the running one must not start: such presses are ignored.
void TForm1::ProfileButtonClick()
{
    if (app_.LaunchRunning())
        return;
    const auto slot = ProfileButtons.SlotOf(qobject_cast<QPushButton*>(sender()));
    Guarded(this, [&] {
        try {
            app_.Launch(slot);
        } catch (const std::exception&) {
            if (!app_.StopRequested())  // the player asked for the stop: nothing to tell
                throw;
        }
    });
    if (app_.StopRequested())
        close();
}

void TForm1::ConfigurationButtonClick()
{
    if (!app_.LaunchRunning())
        emit configurationRequested();
}

void TForm1::AboutButtonClick()
{
    emit aboutRequested();
}

void TForm1::ExitButtonClick()
{
    close();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (app_.LaunchRunning()) {
        app_.RequestStop();
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

}  // namespace ostv::ui

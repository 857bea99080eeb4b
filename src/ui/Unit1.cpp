#include "ui/Unit1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QPalette>

#include "platform/Files.h"
#include "platform/Paths.h"
#include "settings/Profiles.h"
#include "ui/Codec.h"
#include "ui/ErrorBox.h"
#include "ui/FormStyle.h"
#include "ui/Unit2.h"
#include "ui/Unit5.h"

namespace ostv::ui {
namespace {

QColor FromColorRef(std::uint32_t bgr)
{
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

void SetBackground(QWidget* widget, QPalette::ColorRole role, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

}  // namespace

TForm1::TForm1(std::string appDir, const TextSource& texts, MainWindowServices services)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      appDir_(std::move(appDir)),
      settings_(JoinPath(appDir_, kSettingsFileName)),
      texts_(texts),
      services_(std::move(services)),
      progress_{box_, gauge_, texts_},
      launcher_(LaunchEnvironment{
          appDir_, settings_, progress_,
          [this](IniFile& patchSet) {
              UpdateEnvironment env{appDir_, settings_, progress_, [] { QCoreApplication::processEvents(); }};
              env.stopRequested = [this] { return stopRequested_; };
              return services_.runAutoUpdate(env, patchSet);
          },
          [this] { return services_.isClientRunning(progress_); },
          [this](const std::string& path) { services_.shellOpen(path); }})
{
    setObjectName("Form1");
    setWindowTitle("Ostrevan V3.00.01");
    setFont(FormFont());
    SetBackground(this, QPalette::Window, Qt::black);
    FixClientSize(this, 555, 251);

    Panel2 = new QFrame(this);
    Panel2->setObjectName("Panel2");
    Panel2->setFrameShape(QFrame::Panel);
    Panel2->setFrameShadow(QFrame::Raised);
    Panel2->setGeometry(0, 0, 121, 249);
    SetBackground(Panel2, QPalette::Window, QColor(0xC0, 0xC0, 0xC0));

    Memo1 = new MemoBox(this);
    Memo1->setObjectName("Memo1");
    Memo1->setGeometry(128, 0, 425, 233);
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
    CGauge1->setGeometry(128, 236, 425, 15);

    setTabOrder(Panel2, Memo1);
    display_ = std::make_unique<ProgressDisplay>(*Memo1, *CGauge1);
    box_.SetView(display_.get());
    gauge_.SetView(display_.get());
    CentreOnScreen(this);
}

TForm1::~TForm1()
{
    box_.SetView(nullptr);
    gauge_.SetView(nullptr);
}

void TForm1::SetDialogs(TForm2* form2, TForm5* form5)
{
    form2_ = form2;
    form5_ = form5;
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
    Guarded(this, [&] {
        ApplyColours();
        if (services_.giveWayToOtherInstance && services_.giveWayToOtherInstance()) {
            close();
            return;
        }
        if (FileExists(JoinPath(appDir_, "uo.exe"))) {
            if (!DirectoryExists(JoinPath(appDir_, "Patches")))
                CreateDirectory(JoinPath(appDir_, "Patches"));
            if (!DirectoryExists(JoinPath(appDir_, "Patches\\Backup")))
                CreateDirectory(JoinPath(appDir_, "Patches\\Backup"));
        } else {
            progress_.Report("System_ProgramIsNotInTheUODirectory");
        }
        const int n = BuildProfileButtons();
        ConfigurationButton = new QPushButton(FromAnsi(texts_.Text("ConfigurationCaption")), Panel2);
        ConfigurationButton->setObjectName("ConfigurationButton");
        AboutButton = new QPushButton(FromAnsi(texts_.Text("AboutCaption")), Panel2);
        AboutButton->setObjectName("AboutButton");
        ExitButton = new QPushButton(FromAnsi(texts_.Text("ExitCaption")), Panel2);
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
    SetBackground(this, QPalette::Window, FromColorRef(texts_.Colour("_BackGroundColor")));
    SetBackground(Panel2, QPalette::Window, FromColorRef(texts_.Colour("_LeftPanelColor")));
    QPalette memoPalette = Memo1->palette();
    memoPalette.setColor(QPalette::Base, FromColorRef(texts_.Colour("_TextBoxBackGround")));
    memoPalette.setColor(QPalette::Text, FromColorRef(texts_.Colour("_TextBoxFontColor")));
    Memo1->setPalette(memoPalette);
}

void TForm1::PlaceInRow(QPushButton* button, int row)
{
    button->setGeometry(3, (kButtonHeight + 2) * row + 2, Panel2->width() - 6, kButtonHeight);
    FitCaption(button);
}

// One button per profile up to the first without a patch set; the window has 30 slots, so
// profiles past the 30th get none. Returns the number of buttons made.
int TForm1::BuildProfileButtons()
{
    const std::vector<Profile> profiles = ReadProfiles(settings_);
    int n = 0;
    for (; n < static_cast<int>(profiles.size()) && n < kProfileSlots; ++n) {
        auto button = std::make_unique<QPushButton>(FromAnsi(profiles[n].shard), Panel2);
        button->setObjectName(QString("ProfileButton%1").arg(n));
        PlaceInRow(button.get(), n);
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
    if (launcher_.Running())
        return;
    const auto slot = ProfileButtons.SlotOf(qobject_cast<QPushButton*>(sender()));
    stopRequested_ = false;
    Guarded(this, [&] {
        try {
            launcher_.Run(slot);
        } catch (const std::exception&) {
            if (!stopRequested_)  // the player asked for the stop: nothing to tell
                throw;
        }
    });
    if (stopRequested_)
        close();
}

void TForm1::ConfigurationButtonClick()
{
    if (launcher_.Running() || !form2_)
        return;
    Guarded(this, [&] { form2_->exec(); });
}

void TForm1::AboutButtonClick()
{
    if (!form5_)
        return;
    Guarded(this, [&] { form5_->exec(); });
}

void TForm1::ExitButtonClick()
{
    close();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (launcher_.Running()) {
        stopRequested_ = true;
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

}  // namespace ostv::ui

#pragma once
// A top-level window of the program with child controls: the common ground of the main window
// and the dialogs. Each form registers its own window class (named after the form, "TForm1"...),
// has a fixed client size, is centred on the screen and is shown modelessly (the main
// window) or modally (the dialogs), with the keyboard handled as in a dialog: Tab, the
// arrow keys and the access keys of the captions.
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "langpack/TextSource.h"
#include "presenters/WindowDescription.h"
#include "ui-win32/Text.h"

namespace ostv::win32 {

// Fonts of the forms: MS Sans Serif 11 pixels; the message box's bold Arial 11 pixels.
HFONT FormFont();
HFONT MemoFont();

// The error box: titled with the application title, the error icon, the full-stop rule.
void ShowErrorBox(HWND owner, const std::string& message);

// Runs a handler's work; an error it throws goes to the error box and the program goes on.
template <class Work>
void Guarded(HWND owner, Work&& work)
{
    try {
        work();
    } catch (const std::exception& e) {
        ShowErrorBox(owner, e.what());
    }
}

// Hands a message to the dialog keyboard handling of its form, else dispatches it.
void DispatchFormMessage(MSG& msg);
// Handles the messages waiting now, without waiting for more: keeps the windows live while
// an update transfer runs. A quit request is kept for the main loop.
void PumpWaitingMessages();
// The message loop of the program; returns the exit status.
int RunMessageLoop();

// The object name a control built from a description carries, and a form's control of
// that name (nullptr when it has none).
std::string ObjectName(HWND control);
HWND FindControl(HWND form, std::string_view name);

class Form {
public:
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;
    virtual ~Form();

    HWND Handle() const { return hwnd_; }
    // The width of a button's caption without its access key mark, and the room a caption
    // keeps from its button's edges.
    static int CaptionWidth(HWND button);
    static constexpr int kCaptionMargin = 10;
    // Shows the form modally over `owner` until Close(); the owner takes no input meanwhile.
    void ShowModal(HWND owner);
    // Ends the modal showing; a form not shown modally is hidden.
    void Close();
    // What each showing and each hiding does (ShowModal runs them): the dialog's activation
    // with its captions and values, and what it undoes when hidden.
    void Activate();
    void Deactivate();
    bool Modal() const { return modal_; }
    // A control of a form built from its description; throws for a name it does not have.
    HWND Control(std::string_view name) const;

protected:
    Form() = default;
    // `windowClass` doubles as the form's name. The style decides the title-bar icons.
    void Create(const wchar_t* windowClass, const std::wstring& caption, DWORD style, int clientWidth,
                int clientHeight, HWND owner = nullptr);
    // The window and its controls as described: the controls of a group box lie on the form
    // over it, those of a panel inside it; the tab stops follow the described order.
    void Create(const WindowDescription& description, HWND owner = nullptr);
    // The title and every caption and hint that comes from the language pack.
    void ApplyCaptions(const TextSource& texts);
    void SetHint(HWND control, const std::string& text);
    HWND AddControl(const wchar_t* windowClass, const std::wstring& text, DWORD style, int left, int top, int width,
                    int height, int id, HWND parent = nullptr, DWORD exStyle = 0, HFONT font = nullptr);
    HWND Item(int id) const { return GetDlgItem(hwnd_, id); }
    // The size of a control's caption in its font.
    static SIZE CaptionSize(HWND control);
    // A label takes the width and height of its caption, at its place.
    static void FitLabel(HWND label);
    void CentreOnScreen();

    // Each showing: the dialog's activation; each hiding.
    virtual void OnShow() {}
    virtual void OnHide() {}
    virtual void OnCommand(int id, int code, HWND control) { (void)id, (void)code, (void)control; }
    // Closing by the close box; a modal form ends its showing by default.
    virtual void OnCloseBox() { Close(); }
    virtual LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

    HWND hwnd_ = nullptr;

private:
    HWND MakeControl(const ControlDescription& c, HWND parent, int left, int top, int id);

    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    bool modal_ = false;
    bool modalDone_ = false;
    const WindowDescription* description_ = nullptr;
    std::vector<HWND> controls_;  // in the description's order
    HWND hints_ = nullptr;
    HBRUSH background_ = nullptr;
};

}  // namespace ostv::win32

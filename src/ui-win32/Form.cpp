#include "ui-win32/Form.h"

#include "launch/ClientDetection.h"
#include "platform/Error.h"

namespace ostv::win32 {

HFONT FormFont()
{
    static const HFONT font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                          OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                          DEFAULT_PITCH | FF_SWISS, L"MS Sans Serif");
    return font;
}

HFONT MemoFont()
{
    static const HFONT font = CreateFontW(-11, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                          OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                          VARIABLE_PITCH | FF_SWISS, L"Arial");
    return font;
}

void ShowErrorBox(HWND owner, const std::string& message)
{
    MessageBoxW(owner, Widen(ErrorBoxText(message)).c_str(), Widen(kApplicationTitle).c_str(),
                MB_OK | MB_ICONERROR);
}

void DispatchFormMessage(MSG& msg)
{
    // The controls' own windows hand the keys to the form they sit on.
    const HWND form = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    if (form && IsDialogMessageW(form, &msg))
        return;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

void PumpWaitingMessages()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        DispatchFormMessage(msg);
    }
}

int RunMessageLoop()
{
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0)
        DispatchFormMessage(msg);
    return static_cast<int>(msg.wParam);
}

Form::~Form()
{
    if (hwnd_) {
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
    if (background_)
        DeleteObject(background_);
}

void Form::Create(const wchar_t* windowClass, const std::wstring& caption, DWORD style, int clientWidth,
                  int clientHeight, HWND owner)
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = windowClass;
    RegisterClassExW(&wc);

    const DWORD exStyle = WS_EX_CONTROLPARENT | (owner ? WS_EX_DLGMODALFRAME : 0);
    RECT frame{0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    hwnd_ = CreateWindowExW(exStyle, windowClass, caption.c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT,
                            frame.right - frame.left, frame.bottom - frame.top, owner, nullptr, instance, this);
    if (!hwnd_)
        throw Error("Cannot create the window " + Narrow(windowClass));
    SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(FormFont()), FALSE);
    CentreOnScreen();
}

HWND Form::AddControl(const wchar_t* windowClass, const std::wstring& text, DWORD style, int left, int top,
                      int width, int height, int id, HWND parent, DWORD exStyle, HFONT font)
{
    const HWND control = CreateWindowExW(exStyle, windowClass, text.c_str(), WS_CHILD | WS_VISIBLE | style, left,
                                         top, width, height, parent ? parent : hwnd_,
                                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                         GetModuleHandleW(nullptr), nullptr);
    if (!control)
        throw Error("Cannot create a control of " + Narrow(windowClass));
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font ? font : FormFont()), FALSE);
    return control;
}

namespace {

SIZE TextExtent(HWND control, const std::wstring& text)
{
    const HDC dc = GetDC(control);
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return size;
}

}  // namespace

SIZE Form::CaptionSize(HWND control)
{
    return TextExtent(control, WindowText(control));
}

int Form::CaptionWidth(HWND button)
{
    std::wstring plain;
    const std::wstring text = WindowText(button);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'&' && i + 1 < text.size())
            ++i;
        plain.push_back(text[i]);
    }
    return TextExtent(button, plain).cx;
}

void Form::FitLabel(HWND label)
{
    const SIZE size = CaptionSize(label);
    SetWindowPos(label, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::CentreOnScreen()
{
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    RECT r{};
    GetWindowRect(hwnd_, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    SetWindowPos(hwnd_, nullptr, work.left + (work.right - work.left - w) / 2,
                 work.top + (work.bottom - work.top - h) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::ShowModal(HWND owner)
{
    if (modal_)
        return;
    modal_ = true;
    modalDone_ = false;
    if (owner)
        EnableWindow(owner, FALSE);
    CentreOnScreen();
    ShowWindow(hwnd_, SW_SHOW);
    SetForegroundWindow(hwnd_);
    Activate();
    MSG msg;
    while (!modalDone_) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            PostQuitMessage(got == 0 ? static_cast<int>(msg.wParam) : 1);
            break;
        }
        DispatchFormMessage(msg);
    }
    // The owner comes back before this one goes, so the activation returns to it.
    if (owner)
        EnableWindow(owner, TRUE);
    ShowWindow(hwnd_, SW_HIDE);
    modal_ = false;
    Deactivate();
    if (owner)
        SetActiveWindow(owner);
}

void Form::Activate()
{
    Guarded(hwnd_, [&] { OnShow(); });
}

void Form::Deactivate()
{
    Guarded(hwnd_, [&] { OnHide(); });
}

void Form::Close()
{
    if (modal_)
        modalDone_ = true;
    else
        ShowWindow(hwnd_, SW_HIDE);
}

LRESULT Form::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND:
        if (!background_)
            return DefWindowProcW(hwnd_, message, wParam, lParam);
        {
            RECT r{};
            GetClientRect(hwnd_, &r);
            FillRect(reinterpret_cast<HDC>(wParam), &r, background_);
        }
        return 1;
    case WM_COMMAND:
        Guarded(hwnd_, [&] {
            OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
        });
        return 0;
    case WM_CLOSE:
        Guarded(hwnd_, [&] { OnCloseBox(); });
        return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
        // Labels, boxes and buttons on the form's face; read-only edits keep the window colour.
        wchar_t kind[8] = L"";
        GetClassNameW(reinterpret_cast<HWND>(lParam), kind, 8);
        const int colour = lstrcmpiW(kind, L"Edit") == 0 ? COLOR_WINDOW : COLOR_BTNFACE;
        SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(colour));
        SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOWTEXT));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(colour));
    }
    default:
        return DefWindowProcW(hwnd_, message, wParam, lParam);
    }
}

LRESULT CALLBACK Form::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* form = static_cast<Form*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        form->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto* form = reinterpret_cast<Form*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!form)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        form->hwnd_ = nullptr;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    return form->OnMessage(message, wParam, lParam);
}

}  // namespace ostv::win32

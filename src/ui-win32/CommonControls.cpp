/*
 * Loads comctl32 from the system directory the first time it is needed, registers the standard and
 * Win95 control classes once, and hands out its subclassing functions through pointers looked up
 * by name. Every entry point goes through Comctl32() first, so the classes are registered before
 * any common control is created.
 */
#include "ui-win32/CommonControls.h"

#include <string>

#include "platform/Error.h"

namespace ostv::win32 {
namespace {

HMODULE Comctl32()
{
    // A function-local static, so the load and the class registration run only on the first call;
    // if comctl32 cannot be loaded, null is kept and the load is not tried again.
    static const HMODULE library = [] {
        const HMODULE comctl32 = LoadLibraryExW(L"comctl32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        using Init = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
        if (const auto init = comctl32 ? reinterpret_cast<Init>(reinterpret_cast<void*>(
                                             GetProcAddress(comctl32, "InitCommonControlsEx")))
                                       : nullptr) {
            const INITCOMMONCONTROLSEX classes{sizeof classes, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
            init(&classes);
        }
        return comctl32;
    }();
    return library;
}

template <class Function>
Function Comctl32Function(const char* name)
{
    const HMODULE library = Comctl32();
    const auto function =
        library ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name))) : nullptr;
    // A missing library or export throws; because the static initialisers in Subclass and
    // DefaultSubclassProc then end by exception, the next call runs the lookup again.
    if (!function)
        throw Error(std::string("Cannot find ") + name + " in comctl32.dll");
    return function;
}

}  // namespace

HWND CreateTooltip(HWND owner)
{
    // Called only for its side effect: the tooltip class must be registered before CreateWindowExW
    // names it.
    Comctl32();
    return CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

void Subclass(HWND control, SUBCLASSPROC proc, UINT_PTR id)
{
    using Set = BOOL(WINAPI*)(HWND, SUBCLASSPROC, UINT_PTR, DWORD_PTR);
    static const Set set = Comctl32Function<Set>("SetWindowSubclass");
    set(control, proc, id, 0);
}

LRESULT DefaultSubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    using Default = LRESULT(WINAPI*)(HWND, UINT, WPARAM, LPARAM);
    static const Default pass = Comctl32Function<Default>("DefSubclassProc");
    return pass(hwnd, message, wParam, lParam);
}

}  // namespace ostv::win32

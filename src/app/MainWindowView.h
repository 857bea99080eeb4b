#pragma once
// What the main window's presenter asks of its window. Texts are the core's 8-bit bytes and
// colours 0x00BBGGRR as the language pack gives them; the window converts them at its edge.
#include <cstdint>
#include <string>
#include <vector>

#include "presenters/MainWindowLayout.h"

namespace ostv {

struct MainWindowColours {
    std::uint32_t window = 0;
    std::uint32_t panel = 0;
    std::uint32_t messageBox = 0;
    std::uint32_t messageText = 0;
};

struct ButtonFace {
    std::string caption;
    std::string tooltip;  // empty: none
    Placement place;      // in the panel
};

// The window's geometry, one button per profile in slot order, and Configuration, About and
// Exit below them.
struct MainWindowPanel {
    MainWindowLayout layout;
    std::vector<ButtonFace> profiles;
    ButtonFace configuration;
    ButtonFace about;
    ButtonFace exit;
};

class MainWindowView {
public:
    virtual ~MainWindowView() = default;

    virtual void ShowColours(const MainWindowColours& colours) = 0;
    // Replaces the buttons shown before, sizes the window and places its parts.
    virtual void ShowPanel(const MainWindowPanel& panel) = 0;
    virtual void FocusProfileButton(int slot) = 0;
    // The width a caption takes on a button of the panel.
    virtual int CaptionWidth(const std::string& caption) const = 0;
    virtual void ShowError(const std::string& message) = 0;
    // The dialogs open modally and return when they are closed.
    virtual void OpenConfiguration() = 0;
    virtual void OpenAbout() = 0;
    // Closes the window, which ends the program.
    virtual void Close() = 0;
};

}  // namespace ostv

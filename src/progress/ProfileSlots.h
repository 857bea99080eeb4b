#pragma once
// The main window's 30 profile button slots; slot N holds the button of profile N.
#include <array>
#include <cstddef>
#include <memory>
#include <optional>

#include "settings/Profiles.h"

namespace ostv {

inline constexpr int kProfileSlots = kMaxProfiles;

template <class Button, class Deleter = std::default_delete<Button>>
class ProfileSlots {
public:
    // The lowest slot that holds `button`, or none.
    std::optional<int> SlotOf(const Button* button) const
    {
        if (!button)
            return std::nullopt;
        for (int n = 0; n < kProfileSlots; ++n)
            if (slots_[static_cast<std::size_t>(n)].get() == button)
                return n;
        return std::nullopt;
    }

    void Put(int n, std::unique_ptr<Button, Deleter> button) { slots_.at(static_cast<std::size_t>(n)) = std::move(button); }
    void Empty(int n) { slots_.at(static_cast<std::size_t>(n)).reset(); }
    Button* At(int n) const { return slots_.at(static_cast<std::size_t>(n)).get(); }

private:
    std::array<std::unique_ptr<Button, Deleter>, kProfileSlots> slots_{};
};

}  // namespace ostv

#pragma once
// Helpers of the scripted runs on top of the driver.

#include "support/game/PlayDriver.h"

#include "framework/widgets/Widget.h"
#include "game/screens/MenuScreen.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace BrioTest {

// The main menu, which must be on top.
inline Brio::TMenuScreen& MenuOnTop(PlayDriver& game)
{
    auto* menu = dynamic_cast<Brio::TMenuScreen*>(game.TopScreen());
    if (!menu)
        throw PlayFailure("the main menu is not on top");
    return *menu;
}

// The middle of a widget, in the coordinates of its layer.
inline Aim WidgetCentre(const Brio::Widget& widget)
{
    const Brio::Point at = widget.GetAbsPos();
    const float x = static_cast<float>(at.mX) + static_cast<float>(widget.mWidth) / 2.0f;
    const float y = static_cast<float>(at.mY) + static_cast<float>(widget.mHeight) / 2.0f;
    return widget.GetGuiLayer() ? Aim::AtGui(x, y) : Aim::At(x, y);
}

// How many different frames a list of frame checksums holds.
inline std::size_t CountDistinct(const std::vector<std::uint64_t>& checksums)
{
    return std::set<std::uint64_t>(checksums.begin(), checksums.end()).size();
}

// Whether the list holds the name.
inline bool ContainsName(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace BrioTest

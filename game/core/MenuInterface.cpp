/*
 * Passes the font and fade image on to the owning screen when the HUD is constructed, skipping
 * whatever is null.
 */
#include "game/core/MenuInterface.h"

#include "game/core/GamesBase.h"

namespace Brio {

TMenuIntereface::TMenuIntereface(GamesBase* owner, Font* font, Image* overlayImage) : mOwner(owner)
{
    if (mOwner == nullptr)
        return;
    if (font != nullptr)
        mOwner->SetFont(font);
    if (overlayImage != nullptr)
        mOwner->SetOverlayImage(overlayImage);
}

} // namespace Brio

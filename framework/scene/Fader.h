#pragma once

// A content whose opacity runs between a lower and an upper bound. A clip linked to a fader
// draws its subtree with the fader's alpha in place of the inherited one.
//
// This holds the alpha and its bounds; the image the fader draws, its size and colours come
// with the faders themselves.

#include "framework/scene/ClipContent.h"

#include <boost/serialization/export.hpp>

namespace Brio {

class TFader : public TRenderable {
public:
    TFader() = default;

    TClipContent* Clone() const override { return new TFader(*this); }

    // Limited first by the maximum, then by the minimum.
    virtual void SetAlpha(float alpha);
    float GetAlpha() const { return mAlpha; }
    void AddAlpha(float delta) { SetAlpha(mAlpha + delta); }
    // Clamped to [0, 1]; the alpha is not limited again.
    void SetMaxAlpha(float alpha);
    void SetMinAlpha(float alpha);
    float GetMaxAlpha() const { return mMaxAlpha; }
    float GetMinAlpha() const { return mMinAlpha; }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    float mAlpha = 0.0f;
    float mMaxAlpha = 1.0f;
    float mMinAlpha = 0.0f;
};

} // namespace Brio

BOOST_CLASS_EXPORT_KEY2(Brio::TFader, "Brio::TFader")

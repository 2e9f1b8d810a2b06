#pragma once

// A fader that is also a widget: the full-screen overlay through which a game screen fades in
// and out. At an alpha of exactly 0 it is hidden and disabled, so a transparent overlay takes
// no clicks; any other alpha shows and enables it.

#include "framework/scene/Fader.h"
#include "framework/widgets/Widget.h"

namespace Brio {

class TWidgetFader : public TFader, public Widget {
public:
    explicit TWidgetFader(Image* image);
    // The fader's image, alpha, size and colours; a default widget.
    explicit TWidgetFader(const TFader& fader);

    // Clone is the fader's: a copy is a plain fader.
    using TFader::Draw;
    using TFader::GetColor;
    using TFader::SetColor;
    using Widget::GetColor;
    using Widget::SetColor;

    void SetAlpha(float alpha) override;
    // Also the widget's rectangle: (0, 0, width, height).
    void SetSize(int width, int height) override;
    // The image centred on the drawing size, without linear filtering.
    void Draw(Graphics& g) override;

private:
    // Visible and enabled unless the alpha is exactly 0.
    void ApplyAlphaToWidget();
};

} // namespace Brio

/*
 * Carries a fader's alpha and size over to its widget side whenever either is set, and draws the
 * overlay.
 */
#include "framework/scene/WidgetFader.h"

#include "framework/graphics/Graphics.h"

namespace Brio {

TWidgetFader::TWidgetFader(Image* image) : TFader(image)
{
    // The base constructor cannot reach this class's SetAlpha override, so the widget state is set
    // here.
    ApplyAlphaToWidget();
}

TWidgetFader::TWidgetFader(const TFader& fader) : TFader(fader)
{
    ApplyAlphaToWidget();
}

void TWidgetFader::ApplyAlphaToWidget()
{
    const bool shown = GetAlpha() != 0.0f;
    SetVisible(shown);
    SetDisabled(!shown);
}

void TWidgetFader::SetAlpha(float alpha)
{
    TFader::SetAlpha(alpha);
    ApplyAlphaToWidget();
}

void TWidgetFader::SetSize(int width, int height)
{
    TFader::SetSize(width, height);
    Resize(0.0f, 0.0f, width, height);
}

void TWidgetFader::Draw(Graphics& g)
{
    // The context's filter setting is put back afterwards, so later drawing is not affected.
    const bool filter = g.GetLinearFilter();
    g.SetLinearFilter(false);
    DrawAt(g, GetWidth() / 2, GetHeight() / 2, 0.0, 1.0f);
    g.SetLinearFilter(filter);
}

} // namespace Brio

#pragma once

// The texts the fonts draw. An observer, when one is installed, is told of every text a font
// draws visibly (a run of the game can then list what a player read); without one, reporting
// costs one load.

#include <string>

namespace Brio {

class ITextObserver {
public:
    virtual ~ITextObserver() = default;
    // One line of text as the font draws it. Called on the thread that draws.
    virtual void OnTextDrawn(const std::wstring& text) = 0;
};

// Installs the observer, which must outlive its installation; null removes it.
void SetTextObserver(ITextObserver* observer);

namespace detail {
ITextObserver* TextObserver();
} // namespace detail

inline void ReportTextDrawn(const std::wstring& text)
{
    if (ITextObserver* observer = detail::TextObserver())
        observer->OnTextDrawn(text);
}

} // namespace Brio

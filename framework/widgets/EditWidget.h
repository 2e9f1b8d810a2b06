#pragma once

// EditWidget, the one-line text entry, and its listener.

#include "framework/widgets/Widget.h"

#include <memory>
#include <string>
#include <vector>

namespace Brio {

class Font;

// What an edit box asks and tells its listener, by the box's id.
class EditListener {
public:
    virtual ~EditListener() = default;
    // Enter was pressed.
    virtual void TextEntered(int id, const std::wstring& text) { (void)id; (void)text; }
    // False keeps a key press from the box.
    virtual bool AllowKey(int id, int key) { (void)id; (void)key; return true; }
    // False keeps a character out of the text (typed or pasted).
    virtual bool AllowChar(int id, wchar_t character) { (void)id; (void)character; return true; }
    // False undoes the edit that produced the text.
    virtual bool AllowText(int id, const std::wstring& text) { (void)id; (void)text; return true; }
};

// A one-line text entry: cursor, selection, one-step undo, horizontal scrolling, a blinking
// caret, clipboard copy, cut and paste, and an optional password character. Nothing is edited
// or drawn without a font.
class EditWidget : public Widget {
public:
    // Colour table entries.
    enum {
        kColorBackground = 0,
        kColorOutline = 1,
        kColorText = 2,
        kColorSelection = 3,
        kColorSelectedText = 4,
    };

    EditWidget(int id, EditListener* listener);
    ~EditWidget() override;

    using Widget::MouseDown;
    using Widget::MouseUp;

    // The full form unless the background is opaque.
    void MarkDirty() override;
    void Update() override;
    void Draw(Graphics& g) override;
    bool WantsFocus() override;
    void GotFocus() override;
    void LostFocus() override;
    void KeyChar(wchar_t character) override;
    void KeyDown(int key) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseDown(int x, int y, int button, int clickCount) override;
    void MouseUp(int x, int y, int button, int clickCount) override;
    void MouseDrag(int x, int y) override;

    // A key by virtual-key code, or a character (with key code 0).
    virtual void ProcessKey(int key, wchar_t character);
    virtual void SelectWord();
    // The extra font, when given, is owned from now on.
    virtual void SetFont(Font* font, std::unique_ptr<Font> extraFont = nullptr);
    // Selects it all; the undo step stays.
    virtual void SetText(const std::wstring& text, bool resetScroll);
    virtual std::wstring GetText();
    virtual bool IsPartOfWord(wchar_t character);
    // The cursor position for a point in the box (y is not used).
    virtual int GetCharAt(int x, int y);
    virtual void SetBounds(int x, int y, int width, int height);
    // Scrolls so that the cursor shows, by 10 characters or by 1.
    virtual void FocusCursor(bool bigJump);

    void SetMaxChars(int maxChars) { mMaxChars = maxChars; }
    // The text, or the password character repeated.
    const std::wstring& GetDisplayText();
    // The edit box owns the font from now on.
    void AddExtraFont(std::unique_ptr<Font> font, int maxPixels);
    void ClearExtraFonts();
    void EnforceMaxPixels();

    int GetCursorPos() const { return mCursorPos; }
    int GetSelectionAnchor() const { return mHiliteX; }
    int GetFirstVisible() const { return mFirstChar; }
    bool IsCaretVisible() const { return mShowingCursor; }

    int mId;
    std::wstring mString;
    std::wstring mPasswordDisplayString;
    Font* mFont = nullptr;
    EditListener* mEditListener;
    bool mShowingCursor = false;
    bool mDrawSelOverride = false;  // show the selection without the focus
    bool mHadDoubleClick = false;   // a drag after a double click reselects by word
    bool mDrawBackground = true;
    bool mDrawOutline = true;
    int mCursorPos = 0;
    int mHiliteX = -1;  // selection anchor; -1 none
    int mBlinkAcc = 0;
    int mBlinkDelay = 40;
    int mFirstChar = 0;
    int mMaxChars = -1;
    int mMaxPixels = -1;
    wchar_t mPasswordChar = 0;
    std::wstring mUndoString;
    int mUndoCursor = 0;
    int mUndoHiliteX = 0;
    int mLastModifyIdx = 0;

private:
    struct ExtraFont {
        std::unique_ptr<Font> mFont;
        int mMaxPixels;
    };

    // Width of the display text up to index (clamped to the text).
    float WidthTo(const std::wstring& text, int index) const;
    bool HasSelection() const { return mHiliteX != -1 && mHiliteX != mCursorPos; }

    std::vector<ExtraFont> mExtraFonts;
};

} // namespace Brio

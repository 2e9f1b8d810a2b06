/*
 * Implements a one-line text box whose state is the text, a cursor index, a selection anchor and
 * the index of the first visible character. Typed characters and key codes meet in ProcessKey,
 * which edits the text, applies the length and pixel limits, clamps the cursor, scrolls, and
 * lastly lets the listener refuse the result. The mouse handlers set the same cursor and anchor
 * from a point in the box. Measuring, word search and drawing work on the display text, so with a
 * password character they see the mask and not the real text. Without a font, keys and drawing
 * have no effect.
 */
#include "framework/widgets/EditWidget.h"

#include "framework/core/AppHooks.h"
#include "framework/core/OSServices.h"
#include "framework/core/StringUtils.h"
#include "framework/core/System.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/input/CursorManager.h"
#include "framework/input/InputManager.h"
#include "platform/KeyCodes.h"

#include <algorithm>
#include <cmath>

namespace Brio {

namespace {

namespace keys = platform::keys;

// Control characters typed with Ctrl.
constexpr wchar_t kCharCopy = 3;
// Ctrl with a letter gives the letter's place in the alphabet: C is 3, V is 22, X is 24 and Z is
// 26.
constexpr wchar_t kCharPaste = 22;
constexpr wchar_t kCharCut = 24;
constexpr wchar_t kCharUndo = 26;

// The text is drawn this far in from the left and kept this far from the right.
constexpr int kTextInset = 4;

} // namespace

EditWidget::EditWidget(int id, EditListener* listener) : mId(id), mEditListener(listener)
{
    // The rows follow the order of the colour enum: white background, black outline, black text,
    // black selection, white selected text.
    static const int kColors[5][3] = {
        {255, 255, 255}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {255, 255, 255},
    };
    SetColors(kColors, 5);
}

EditWidget::~EditWidget()
{
    ClearExtraFonts();
}

void EditWidget::MarkDirty()
{
    // Through a background with an alpha below 255 whatever lies behind the box shows, so the box
    // cannot simply be painted over its old picture.
    if (GetColor(kColorBackground).mAlpha == 255)
        Widget::MarkDirty();
    else
        MarkDirtyFull();
}

void EditWidget::Update()
{
    Widget::Update();
    if (!mHasFocus)
        return;
    // Counts updates while focused. With a delay of 40, the 41st update flips the caret and starts
    // the count again.
    if (++mBlinkAcc > mBlinkDelay) {
        MarkDirty();
        mBlinkAcc = 0;
        mShowingCursor = !mShowingCursor;
    }
}

bool EditWidget::WantsFocus()
{
    return true;
}

void EditWidget::GotFocus()
{
    Widget::GotFocus();
    // The caret shows at once and gets a whole blink period, wherever the count stood before.
    mShowingCursor = true;
    mBlinkAcc = 0;
    MarkDirty();
}

void EditWidget::LostFocus()
{
    Widget::LostFocus();
    // Update stops blinking without the focus, so the caret stays hidden until GotFocus. The
    // cursor and the anchor are kept.
    mShowingCursor = false;
    MarkDirty();
}

void EditWidget::KeyChar(wchar_t character)
{
    if (mFont)
        ProcessKey(0, character);
}

void EditWidget::KeyDown(int key)
{
    // Letters A to Y arrive as characters; Z goes on to the key handling.
    const bool letter = key >= 'A' && key <= 'Y';
    // The listener's AllowKey is therefore not asked about A to Y. The base class gets each key
    // below, even one that was refused here.
    if (!letter && (!mEditListener || mEditListener->AllowKey(mId, key)))
        ProcessKey(key, 0);
    Widget::KeyDown(key);
}

void EditWidget::MouseEnter()
{
    if (AppHooks* app = GetAppHooks())
        app->ChangeCursor(CursorKinds::TextBeam);
}

void EditWidget::MouseLeave()
{
    if (AppHooks* app = GetAppHooks())
        app->ChangeCursor(CursorKinds::Arrow);
}

void EditWidget::MouseDown(int x, int y, int button, int clickCount)
{
    Widget::MouseDown(x, y, button, clickCount);
    // The old selection goes first. The anchor stays at -1 until a drag or SelectWord sets it, so
    // a plain click only places the cursor.
    mHiliteX = -1;
    mCursorPos = GetCharAt(x, y);
    if (clickCount > 1) {
        mHadDoubleClick = true;
        SelectWord();
    }
    MarkDirty();
    FocusCursor(false);
}

void EditWidget::MouseUp(int x, int y, int, int)
{
    // A drag that came back to its starting point selects nothing, so its anchor is dropped.
    if (mHiliteX == mCursorPos)
        mHiliteX = -1;
    // After a double click the word is chosen again from the point of release, replacing whatever
    // a drag selected in between.
    if (mHadDoubleClick) {
        mHiliteX = -1;
        mCursorPos = GetCharAt(x, y);
        mHadDoubleClick = false;
        SelectWord();
    }
    MarkDirty();
}

void EditWidget::MouseDrag(int x, int y)
{
    // The first drag event takes the cursor left by the press as the anchor; later ones move only
    // the cursor. After a double click the anchor is already the start of the word.
    if (mHiliteX == -1)
        mHiliteX = mCursorPos;
    mCursorPos = GetCharAt(x, y);
    MarkDirty();
    FocusCursor(false);
}

const std::wstring& EditWidget::GetDisplayText()
{
    if (mPasswordChar == 0)
        return mString;
    // The mask has one character for each character of the text, so cursor and anchor indexes fit
    // both strings.
    if (mPasswordDisplayString.size() != mString.size())
        mPasswordDisplayString.assign(mString.size(), mPasswordChar);
    return mPasswordDisplayString;
}

float EditWidget::WidthTo(const std::wstring& text, int index) const
{
    if (!mFont || index <= 0)
        return 0.0f;
    // An index past the end measures the whole text, and the check above gives 0 for a negative
    // one, so callers need not clamp.
    const std::size_t count = std::min(static_cast<std::size_t>(index), text.size());
    return mFont->StringWidth(text.substr(0, count));
}

// KeyDown passes a key code with character 0, KeyChar a character with key 0. The character is
// first compared with copy, cut, paste and undo; what remains goes to the key switch, whose
// default branch inserts printable characters.
void EditWidget::ProcessKey(int key, wchar_t character)
{
    if (!mFont)
        return;
    // A modifier pressed on its own is no edit, so it leaves before an anchor is set or AllowText
    // is asked.
    if (key == keys::Shift || key == keys::Ctrl || key == keys::Alt)
        return;
    const auto input = System::GetInputManager();
    const bool shift = input && input->IsShiftDown();
    const bool ctrl = input && input->IsCtrlDown();

    bool clearSelection = !shift;
    bool changed = false;
    // Shift plants the anchor before the cursor moves: Shift and Right at 3 selects from 3 to 4.
    // If the cursor does not move, anchor and cursor are equal, which counts as no selection, and
    // the anchor is removed near the end.
    if (shift && mHiliteX == -1)
        mHiliteX = mCursorPos;
    const std::wstring oldText = mString;
    const int oldCursor = mCursorPos;
    const int oldHilite = mHiliteX;
    const bool selection = HasSelection();
    // The bounds mean something only when selection is true. With cursor 2 and anchor 5 they are 2
    // and 5, but with no anchor they would run from 0 to the cursor.
    const int low = std::max(0, std::min(mCursorPos, mHiliteX));
    const int high = std::min(static_cast<int>(mString.size()), std::max(mCursorPos, mHiliteX));

    auto removeSelection = [&] {
        mString.erase(static_cast<std::size_t>(low), static_cast<std::size_t>(high - low));
        mCursorPos = low;
        mHiliteX = -1;
        changed = true;
    };

    if (character == kCharCopy || character == kCharCut) {
        if (selection) {
            // The clipboard gets the display text, so a box with a password character copies the
            // mask. The copy must come before removeSelection, which changes the text.
            const std::wstring& display = GetDisplayText();
            if (const auto services = System::GetServices())
                services->SetClipboardText(WStringToString(
                    display.substr(static_cast<std::size_t>(low), static_cast<std::size_t>(high - low))));
            if (character == kCharCopy)
                clearSelection = false;
            else
                removeSelection();
        }
    } else if (character == kCharPaste) {
        std::wstring clipboard;
        if (const auto services = System::GetServices())
            clipboard = services->GetClipboardText();
        std::wstring pasted;
        // Only the first line is pasted. Characters without a width in the font, or refused by the
        // listener, are left out one by one while the rest still goes in.
        for (const wchar_t c : clipboard) {
            if (c == L'\r' || c == L'\n')
                break;
            if (mFont->CharWidth(c) != 0.0f && (!mEditListener || mEditListener->AllowChar(mId, c)))
                pasted += c;
        }
        if (!pasted.empty()) {
            if (!selection) {
                mString.insert(static_cast<std::size_t>(std::clamp(mCursorPos, 0, static_cast<int>(mString.size()))),
                               pasted);
            } else {
                // Pasting "xy" over positions 1 to 3 of "abcd" gives "axyd", with the cursor at 1
                // + 2 = 3.
                mString.replace(static_cast<std::size_t>(low), static_cast<std::size_t>(high - low), pasted);
                mCursorPos = low;
                mHiliteX = -1;
            }
            mCursorPos += static_cast<int>(pasted.size());
            changed = true;
        }
    } else if (character == kCharUndo) {
        // Swapping rather than copying makes a second undo a redo. For that, changed must stay
        // false, or the snapshot would be overwritten below.
        std::swap(mString, mUndoString);
        std::swap(mCursorPos, mUndoCursor);
        std::swap(mHiliteX, mUndoHiliteX);
        mLastModifyIdx = -1;
    } else {
        const std::wstring& display = GetDisplayText();
        const int length = static_cast<int>(display.size());
        switch (key) {
        case keys::Backspace:
            if (mString.empty())
                break;
            if (selection) {
                removeSelection();
            } else {
                if (mCursorPos > 0 && mCursorPos <= static_cast<int>(mString.size()))
                    mString.erase(static_cast<std::size_t>(mCursorPos - 1), 1);
                // At the start of the text this gives -1, which the clamp after the switch brings
                // back to 0.
                --mCursorPos;
                mHiliteX = -1;
                // A run of backspaces shares one undo step. Deleting from cursor 5 stores 3; the
                // next one starts at 4, which is 3 + 1, so no new snapshot is taken.
                if (oldCursor != mLastModifyIdx + 1)
                    changed = true;
                mLastModifyIdx = oldCursor - 2;
            }
            break;
        case keys::Enter:
            if (mEditListener)
                mEditListener->TextEntered(mId, mString);
            break;
        case keys::End:
            mCursorPos = static_cast<int>(mString.size());
            break;
        case keys::Home:
            mCursorPos = 0;
            break;
        case keys::Left:
            if (ctrl) {
                // Skips what is not part of a word, then the word itself, so the cursor lands on a
                // word's start: in "foo bar" it goes from 7 to 4, then to 0.
                while (mCursorPos > 0 && mCursorPos <= length && !IsPartOfWord(display[mCursorPos - 1]))
                    --mCursorPos;
                while (mCursorPos > 0 && mCursorPos <= length && IsPartOfWord(display[mCursorPos - 1]))
                    --mCursorPos;
            } else if (shift || !selection) {
                --mCursorPos;
            } else {
                // Without Shift, an arrow key closes the selection at its end on that side instead
                // of moving one character.
                mCursorPos = low;
            }
            break;
        case keys::Right:
            if (ctrl) {
                // These loops look one character ahead and stop one short of the target; the
                // increment below completes the move. In "foo bar" they go from 0 to 3, and the
                // increment makes it 4, the start of "bar".
                while (mCursorPos >= 0 && mCursorPos < length - 1 && IsPartOfWord(display[mCursorPos + 1]))
                    ++mCursorPos;
                while (mCursorPos >= 0 && mCursorPos < length - 1 && !IsPartOfWord(display[mCursorPos + 1]))
                    ++mCursorPos;
            }
            if (shift || !selection)
                ++mCursorPos;
            else
                mCursorPos = high;
            break;
        case keys::Delete:
            if (mString.empty())
                break;
            if (selection) {
                removeSelection();
            } else {
                if (mCursorPos >= 0 && mCursorPos < static_cast<int>(mString.size()))
                    mString.erase(static_cast<std::size_t>(mCursorPos), 1);
                // Delete leaves the cursor where it is, so repeated presses at one place share an
                // undo step.
                if (mCursorPos != mLastModifyIdx)
                    changed = true;
                mLastModifyIdx = mCursorPos;
            }
            break;
        default:
            // Key codes without a case also get here, with character 0. They fail this test and
            // leave the selection alone, as do control characters such as the one typed by Enter.
            if (character > 31 && mFont->StringWidth(std::wstring(1, character)) > 0.0f &&
                (!mEditListener || mEditListener->AllowChar(mId, character))) {
                if (!selection) {
                    mCursorPos = std::clamp(mCursorPos, 0, static_cast<int>(mString.size()));
                    mString.insert(static_cast<std::size_t>(mCursorPos), 1, character);
                    // Typing on from the last insertion extends the same undo step: after
                    // inserting at 4, the next character at 5 takes no new snapshot.
                    if (mCursorPos != mLastModifyIdx + 1)
                        changed = true;
                    mLastModifyIdx = mCursorPos;
                } else {
                    mString.replace(static_cast<std::size_t>(low), static_cast<std::size_t>(high - low), 1,
                                    character);
                    mCursorPos = low;
                    changed = true;
                }
                ++mCursorPos;
                mHiliteX = -1;
                FocusCursor(false);
            } else {
                clearSelection = false;
            }
            break;
        }
    }

    // Excess is cut from the end, not refused at the cursor: with a maximum of 5, typing X at 2 in
    // "abcde" leaves "abXcd". A maximum of -1 means no limit.
    if (mMaxChars != -1 && static_cast<int>(mString.size()) > mMaxChars)
        mString.resize(static_cast<std::size_t>(std::max(mMaxChars, 0)));
    EnforceMaxPixels();
    const int length = static_cast<int>(mString.size());
    // Repairs a cursor that a key moved one step past either end, and one left beyond a text just
    // shortened. It has to come before FocusCursor, which relies on a cursor of at least 0.
    mCursorPos = std::clamp(mCursorPos, 0, length);
    if (mCursorPos != oldCursor) {
        mBlinkAcc = 0;
        mShowingCursor = true;
    }
    FocusCursor(true);
    if (clearSelection || mHiliteX == mCursorPos)
        mHiliteX = -1;
    // An anchor never points past the text.
    if (mHiliteX > length)
        mHiliteX = length;
    // The listener judges the text after the limits were applied. It is asked after plain cursor
    // moves too, and a refusal puts back cursor and anchor along with the text.
    if (mEditListener && !mEditListener->AllowText(mId, mString)) {
        mString = oldText;
        mCursorPos = oldCursor;
        mHiliteX = oldHilite;
    } else if (changed) {
        // Kept only when a new undo step begins, so the snapshot is the state before the whole run
        // of typing or deleting.
        mUndoString = oldText;
        mUndoCursor = oldCursor;
        mUndoHiliteX = oldHilite;
    }
    MarkDirty();
}

void EditWidget::EnforceMaxPixels()
{
    if (mMaxPixels <= 0 && mExtraFonts.empty())
        return;
    if (mExtraFonts.empty()) {
        while (!mString.empty() && mFont && mFont->StringWidth(mString) > static_cast<float>(mMaxPixels))
            mString.pop_back();
        return;
    }
    for (const ExtraFont& extra : mExtraFonts) {
        // An extra font without a positive limit of its own uses the box's limit. The text is
        // shortened until it fits each font that has a limit.
        const int limit = extra.mMaxPixels > 0 ? extra.mMaxPixels : mMaxPixels;
        if (limit <= 0 || !extra.mFont)
            continue;
        while (!mString.empty() && extra.mFont->StringWidth(mString) > static_cast<float>(limit))
            mString.pop_back();
    }
}

void EditWidget::FocusCursor(bool bigJump)
{
    const int step = bigJump ? 10 : 1;
    // Scrolls left until the cursor is not before the first visible character: with cursor 12 and
    // first 30, big steps go to 20, then 10. A negative cursor would keep this loop running for
    // ever.
    while (mCursorPos < mFirstChar) {
        mFirstChar = std::max(0, mFirstChar - step);
        MarkDirty();
    }
    // The room for text is the width less 8, the inset on both sides; below a width of 9 nothing
    // would be left.
    if (!mFont || mWidth < 9)
        return;
    const std::wstring& display = GetDisplayText();
    const int last = std::max(0, static_cast<int>(display.size()) - 1);
    while (WidthTo(display, mCursorPos) - WidthTo(display, mFirstChar) >= static_cast<float>(mWidth - 8)) {
        const int next = std::min(mFirstChar + step, last);
        // A character wider than the box: nothing more to scroll.
        if (next <= mFirstChar)
            break;
        mFirstChar = next;
        MarkDirty();
    }
}

int EditWidget::GetCharAt(int x, int)
{
    const std::wstring& display = GetDisplayText();
    const int length = static_cast<int>(display.size());
    const int first = std::clamp(mFirstChar, 0, length);
    int result = first;
    const float start = WidthTo(display, first);
    for (int i = first; i < length; ++i) {
        const float w1 = WidthTo(display, i) - start;
        const float w2 = WidthTo(display, i + 1) - start;
        // A character counts as passed once x reaches its middle, plus 5 for the left margin. With
        // characters 10 wide and no scrolling, x = 9 gives 0, x = 10 gives 1 and x = 20 gives 2.
        if ((w1 + w2) / 2.0f + 5.0f <= static_cast<float>(x))
            result = i + 1;
    }
    return result;
}

void EditWidget::SelectWord()
{
    const std::wstring& display = GetDisplayText();
    const int length = static_cast<int>(display.size());
    // Past the last character there is no word, and cursor and anchor stay as they were.
    if (mCursorPos < 0 || mCursorPos >= length)
        return;
    // The anchor runs to the word's start and the cursor to just past its end: in "foo bar" with
    // the cursor at 5 they become 4 and 7.
    mHiliteX = mCursorPos;
    while (mHiliteX > 0 && IsPartOfWord(display[mHiliteX - 1]))
        --mHiliteX;
    while (mCursorPos < length - 1 && IsPartOfWord(display[mCursorPos + 1]))
        ++mCursorPos;
    if (mCursorPos < length)
        ++mCursorPos;
}

void EditWidget::SetFont(Font* font, std::unique_ptr<Font> extraFont)
{
    // The main font is only pointed to and must outlive its use here; the extra fonts are owned.
    // The -1 below makes the extra font follow the box's own pixel limit.
    mFont = font;
    ClearExtraFonts();
    if (extraFont)
        AddExtraFont(std::move(extraFont), -1);
}

void EditWidget::AddExtraFont(std::unique_ptr<Font> font, int maxPixels)
{
    mExtraFonts.push_back(ExtraFont{std::move(font), maxPixels});
}

void EditWidget::ClearExtraFonts()
{
    mExtraFonts.clear();
}

void EditWidget::SetText(const std::wstring& text, bool resetScroll)
{
    mString = text;
    // Cursor at the end and anchor at 0 select the whole text. Neither the limits nor the
    // listener's checks are applied to text set this way.
    mCursorPos = static_cast<int>(mString.size());
    mHiliteX = 0;
    if (resetScroll) {
        mFirstChar = 0;
        MarkDirty();
    } else {
        FocusCursor(true);
        MarkDirty();
    }
}

std::wstring EditWidget::GetText()
{
    return mString;
}

bool EditWidget::IsPartOfWord(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'_';
}

void EditWidget::SetBounds(int x, int y, int width, int height)
{
    Resize(static_cast<float>(x), static_cast<float>(y), width, height);
    // A narrower box may no longer reach the cursor, so the scroll position is checked again after
    // the resize.
    FocusCursor(false);
}

void EditWidget::Draw(Graphics& g)
{
    if (!mFont)
        return;
    Graphics& d = DrawTarget(g);
    const float w = static_cast<float>(mWidth);
    const float h = static_cast<float>(mHeight);
    const std::wstring& display = GetDisplayText();
    const int first = std::clamp(mFirstChar, 0, static_cast<int>(display.size()));
    const std::wstring shown = display.substr(static_cast<std::size_t>(first));
    const float fontHeight = mFont->GetHeight();
    const float top = (h - fontHeight) * 0.5f;
    const float baseline = top + mFont->GetAscent();
    const float inset = static_cast<float>(kTextInset);
    d.SetFont(mFont);

    d.SetColor(GetColor(kColorBackground));
    if (mDrawBackground)
        d.FillRect(0, 0, w, h);

    d.PushState();
    // The text is drawn twice: here in the normal colour, and below again in the selected colour,
    // clipped to the selection. Both passes start at the same point, so the letters coincide.
    d.ClipRect(inset, 0, w - 2 * inset, h);
    d.SetColor(GetColor(kColorText));
    d.DrawString(shown, inset, baseline, -1, nullptr);
    d.PopState();

    // The selection, or the caret as a 2-pixel selection.
    const float firstX = WidthTo(display, first);
    const float cursorX = WidthTo(display, mCursorPos) - firstX;
    float from = cursorX;
    float to = mHiliteX != -1 ? WidthTo(display, mHiliteX) - firstX : cursorX + 2.0f;
    // In the hidden phase of a blink, a caret without an anchor has both edges at the same place
    // and so no width.
    if (!mShowingCursor)
        from = cursorX + 2.0f;
    const float right = std::max(0.0f, w - 2 * inset);
    // Selection ends scrolled out of view are brought to the edges of the text area.
    from = std::clamp(from, 0.0f, right);
    to = std::clamp(to, 0.0f, right);
    const float left = std::min(from, to);
    const float width = std::fabs(to - from);
    d.PushState();
    d.ClipRect(inset + left, top, width, fontHeight);
    // Without the focus or the override, the second pass repeats the text in its normal colour, so
    // the selection does not show.
    if (mHasFocus || mDrawSelOverride) {
        d.SetColor(GetColor(kColorSelection));
        d.FillRect(inset + left, top, width, fontHeight);
        d.SetColor(GetColor(kColorSelectedText));
    } else {
        d.SetColor(GetColor(kColorText));
    }
    d.DrawString(shown, inset, baseline, -1, nullptr);
    d.PopState();

    d.SetColor(GetColor(kColorOutline));
    if (mDrawOutline)
        d.DrawRect(0, 0, w - 1, h - 1);
}

} // namespace Brio

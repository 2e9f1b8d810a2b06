/*
 * Drives an edit box through the widget manager with characters, keys and mouse events, then
 * compares its text, cursor, selection, scrolling and drawing with expected values. The fixture
 * gives the box a fixed-width font, so positions can be worked out by hand, and a listener that
 * can refuse input. Input travels from the manager to the focus widget, so the box needs the focus
 * before anything is typed. Results are read back as one string such as "abfg [2 -1]", where an
 * anchor of -1 means that nothing is selected.
 */
#include "WidgetFixture.h"

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/EditWidget.h"

using namespace Brio;
using namespace BrioTest;

namespace {

// Every character 10 wide except '#', which the font cannot draw; ascent 12, height 16.
// Records each string drawn with the clip it was drawn under.
class FixedFont : public Font {
public:
    FixedFont()
    {
        mAscent = 12;
        mHeight = 16;
    }
    bool Load(const std::string&) override { return false; }
    // A width of zero is how '#' is reported as undrawable. The paste and refusal tests count on
    // the box leaving it out.
    float CharWidth(wchar_t c) const override { return c == L'#' ? 0.0f : 10.0f; }
    float StringWidth(const std::wstring& text) const override
    {
        float w = 0;
        for (wchar_t c : text)
            w += CharWidth(c);
        return w;
    }
    void DrawString(Graphics& g, float x, float y, const BrioTransform2D&, const std::wstring& text,
                    const Color& color) override
    {
        const FRect& clip = g.GetClipRect();
        // Each wide character is narrowed to a char, which keeps the text intact for ASCII, so
        // strings drawn with this font should stay within it.
        drawn.push_back(std::string(text.begin(), text.end()) + " at " + RecordingRenderer::Num(x) + "," +
                        RecordingRenderer::Num(y) + " clip " + RecordingRenderer::Num(clip.mX) + "," +
                        RecordingRenderer::Num(clip.mY) + " " + RecordingRenderer::Num(clip.mWidth) + "x" +
                        RecordingRenderer::Num(clip.mHeight) + " " + RecordingRenderer::Hex(color.ToInt()));
    }
    Log drawn;
};

class LoggingEditListener : public EditListener {
public:
    void TextEntered(int id, const std::wstring& text) override
    {
        entered.push_back(std::to_string(id) + " " + std::string(text.begin(), text.end()));
    }
    // The default of -1 equals no key code sent here, so keys pass until a test sets blockedKey.
    bool AllowKey(int, int key) override { return key != blockedKey; }
    bool AllowText(int, const std::wstring& text) override
    {
        // A negative maxLength lifts the limit. With 8, a text of 8 characters passes and one of 9
        // is refused.
        return maxLength < 0 || static_cast<int>(text.size()) <= maxLength;
    }
    Log entered;
    int blockedKey = -1;
    int maxLength = -1;
};

class EditBox : public WidgetTest {
protected:
    EditBox() : edit(4, &listener)
    {
        // The box measures characters with the font, so it is set before any typing; a box without
        // one accepts no characters.
        edit.SetFont(&font);
        edit.SetBounds(0, 0, 200, 20);
        manager->AddWidget(&edit);
        manager->SetFocus(&edit);
    }

    void Type(const std::wstring& text)
    {
        for (wchar_t c : text)
            manager->KeyChar(c);
    }
    void Key(int key) { manager->KeyDown(key); }
    void Ctrl(wchar_t control)
    {
        // Control is held in the fake input while the character arrives. The tests use 3 to copy,
        // 22 to paste, 24 to cut and 26 to undo.
        HoldKey(17);
        manager->KeyChar(control);
        ReleaseKey(17);
    }
    std::string Text() const { return std::string(edit.mString.begin(), edit.mString.end()); }
    // Text, then [cursor anchor].
    std::string State() const
    {
        return Text() + " [" + std::to_string(edit.GetCursorPos()) + " " + std::to_string(edit.GetSelectionAnchor()) +
               "]";
    }
    void Select(int anchor, int cursor)
    {
        // Writing the fields directly gives exact positions in either direction. An anchor of 5
        // with the cursor at 2 selects characters 2, 3 and 4; an anchor of -1 selects nothing.
        edit.mHiliteX = anchor;
        edit.mCursorPos = cursor;
    }

    // The box holds pointers to the font and the listener, so it is declared after them and
    // destroyed before them.
    FixedFont font;
    LoggingEditListener listener;
    EditWidget edit;
};

TEST_F(EditBox, CopyKeepsTheSelectionAndCutRemovesIt)
{
    edit.SetText(L"abcdefg", true);
    EXPECT_EQ(State(), "abcdefg [7 0]") << "a new text is all selected";
    Select(5, 2);
    Ctrl(3);
    EXPECT_EQ(services->clipboard, L"cde");
    EXPECT_EQ(State(), "abcdefg [2 5]");
    // Cleared so that the next check proves the cut itself filled the clipboard, not the earlier
    // copy.
    services->clipboard.clear();
    Ctrl(24);
    EXPECT_EQ(services->clipboard, L"cde");
    EXPECT_EQ(State(), "abfg [2 -1]");
    Ctrl(3);
    Ctrl(24);
    EXPECT_EQ(State(), "abfg [2 -1]") << "without a selection nothing is copied or cut";
}

TEST_F(EditBox, PasteTakesTheFirstLineOfDrawableCharacters)
{
    edit.SetText(L"xy", true);
    Select(-1, 1);
    // The '#' is dropped and the line break ends the paste, so "ab" goes in after the x and the
    // cursor moves from 1 to 3.
    services->clipboard = L"a#b\r\ncd";
    Ctrl(22);
    EXPECT_EQ(State(), "xaby [3 -1]");
    Select(0, 4);
    services->clipboard = L"Q";
    Ctrl(22);
    EXPECT_EQ(State(), "Q [1 -1]") << "a paste replaces the selection";
    // The first line of this clipboard is empty, so the paste changes neither text nor cursor.
    services->clipboard = L"\n";
    Ctrl(22);
    EXPECT_EQ(State(), "Q [1 -1]");
}

TEST_F(EditBox, UndoTakesBackARunOfTypingInOneStepAndRedoesIt)
{
    Type(L"xyz");
    EXPECT_EQ(State(), "xyz [3 -1]");
    Ctrl(26);
    EXPECT_EQ(State(), " [0 -1]");
    // The same control character undoes and then redoes, so two in a row bring the text back.
    Ctrl(26);
    EXPECT_EQ(State(), "xyz [3 -1]");

    Key(8);
    Key(8);
    EXPECT_EQ(State(), "x [1 -1]");
    Ctrl(26);
    EXPECT_EQ(State(), "xyz [3 -1]") << "backspaces in a row are one step";

    // The cursor goes to the start first, so both deletes happen at position 0, and that is where
    // the undo puts the cursor back.
    Key(36);
    Key(46);
    Key(46);
    EXPECT_EQ(State(), "z [0 -1]");
    Ctrl(26);
    EXPECT_EQ(State(), "xyz [0 -1]") << "so are deletes at one place";
}

TEST_F(EditBox, CursorKeysMoveAndShiftSelects)
{
    edit.SetText(L"hello big world", true);
    // Each step starts from the state the one before it left, so their order matters. The words
    // start at 0, 6 and 10 and the text ends at 15, which gives the stops of the control moves.
    const struct {
        const char* what;
        std::vector<int> keys;
        bool shift, ctrl;
        const char* state;
    } steps[] = {
        {"home", {36}, false, false, "hello big world [0 -1]"},
        {"shift+right twice selects two", {39, 39}, true, false, "hello big world [2 0]"},
        {"left collapses to the start of the selection", {37}, false, false, "hello big world [0 -1]"},
        {"ctrl+right to the next word", {39}, false, true, "hello big world [6 -1]"},
        {"and the next", {39}, false, true, "hello big world [10 -1]"},
        {"end", {35}, false, false, "hello big world [15 -1]"},
        {"ctrl+left to the start of the word", {37}, false, true, "hello big world [10 -1]"},
        {"and of the word before", {37}, false, true, "hello big world [6 -1]"},
        {"shift+left selects", {37, 37}, true, false, "hello big world [4 6]"},
        {"right collapses to its end", {39}, false, false, "hello big world [6 -1]"},
        {"left at the start stays", {36, 37}, false, false, "hello big world [0 -1]"},
    };
    for (const auto& step : steps) {
        if (step.shift)
            HoldKey(16);
        if (step.ctrl)
            HoldKey(17);
        for (int key : step.keys)
            Key(key);
        // Both modifiers are released whether held or not, so neither leaks into the next step.
        ReleaseKey(16);
        ReleaseKey(17);
        EXPECT_EQ(State(), step.state) << step.what;
    }
}

TEST_F(EditBox, LimitsCutTheTextAfterTheEdit)
{
    edit.SetMaxChars(10);
    Type(L"abcdefghijk");
    EXPECT_EQ(State(), "abcdefghij [10 -1]");

    edit.SetText(L"", true);
    // The box's own limit is lifted here so that the listener's limit alone is tested next.
    edit.SetMaxChars(-1);
    listener.maxLength = 8;
    Type(L"0123456789");
    EXPECT_EQ(State(), "01234567 [8 -1]");
    Key(36);
    // Pasting 10 characters into a text of 8 would make 18, more than the listener allows, so the
    // text and the cursor stay as they were.
    services->clipboard = L"long paste";
    Ctrl(22);
    EXPECT_EQ(State(), "01234567 [0 -1]") << "a refused text restores the box";

    listener.maxLength = -1;
    // Three characters take 30 pixels and fit in 35; a fourth would need 40 and is dropped.
    edit.mMaxPixels = 35;
    edit.SetText(L"", true);
    Type(L"abcdef");
    EXPECT_EQ(Text(), "abc") << "no wider than the pixel limit";
}

TEST_F(EditBox, APasswordShowsAndCopiesOnlyItsCharacter)
{
    edit.mPasswordChar = L'*';
    Type(L"abc");
    EXPECT_EQ(edit.GetDisplayText(), L"***");
    // The copy is taken from the displayed text, so two selected characters give two stars while
    // the stored text stays "abc".
    Select(0, 2);
    Ctrl(3);
    EXPECT_EQ(services->clipboard, L"**");
    EXPECT_EQ(Text(), "abc");
}

TEST_F(EditBox, KeysThatDoNothingAndKeysThatAreRefused)
{
    Type(L"ab");
    HoldKey(16);
    Key(16);  // Shift alone keeps no anchor
    ReleaseKey(16);
    Key(65);  // letters come as characters
    Key(90);  // Z is handled as a key: nothing
    EXPECT_EQ(State(), "ab [2 -1]");
    listener.blockedKey = 8;
    Key(8);
    EXPECT_EQ(Text(), "ab");
    Key(13);
    EXPECT_EQ(listener.entered, (Log{"4 ab"}));
    // Built as a string of one character because Type takes a string; the next line does the same
    // with a control character.
    Type(std::wstring(1, L'#'));
    Type(std::wstring(1, static_cast<wchar_t>(7)));
    EXPECT_EQ(Text(), "ab") << "characters the font cannot draw and control characters stay out";

    EditWidget noFont(5, &listener);
    manager->AddWidget(&noFont);
    manager->SetFocus(&noFont);
    Type(L"x");
    EXPECT_TRUE(noFont.GetText().empty());
}

TEST_F(EditBox, DoubleClickSelectsAWordAndADragReselectsByWord)
{
    edit.SetText(L"hello world", true);
    // Character i starts at 10 i; a point past the middle of a character plus 5 puts the cursor after it.
    manager->MouseDown(26, 5, 1);
    manager->MouseUp(26, 5, 1);
    EXPECT_EQ(State(), "hello world [2 -1]");
    manager->MouseDown(26, 5, 2);
    EXPECT_EQ(State(), "hello world [5 0]");
    // 86 less 5 is 81, inside character 8 and so inside "world", which spans 6 to 11. The drag
    // selects that word alone and lets go of "hello".
    manager->MouseMove(86, 5);
    manager->MouseUp(86, 5, 2);
    EXPECT_EQ(State(), "hello world [11 6]") << "released inside the second word";
    manager->MouseDown(6, 5, 1);
    manager->MouseMove(36, 5);
    manager->MouseUp(36, 5, 1);
    EXPECT_EQ(State(), "hello world [3 0]") << "a plain drag selects by character";
}

TEST_F(EditBox, TheTextScrollsToKeepTheCursorInView)
{
    // The text area is 8 narrower than the box, so 48 leaves 40 pixels.
    edit.SetBounds(0, 0, 48, 20);  // room for 4 characters
    Type(L"abcdefgh");
    EXPECT_EQ(edit.GetFirstVisible(), 5);
    Key(36);
    EXPECT_EQ(edit.GetFirstVisible(), 0);
    Key(35);
    EXPECT_EQ(edit.GetFirstVisible(), 7) << "big steps, never past the last character";
    edit.SetBounds(0, 0, 9, 20);  // narrower than one character: scrolling still ends
    Type(L"i");
    EXPECT_EQ(edit.GetFirstVisible(), 8);
}

TEST_F(EditBox, TheCaretBlinksWhileFocused)
{
    EXPECT_TRUE(edit.IsCaretVisible());
    std::vector<bool> flips;
    // Entry i holds the caret after i + 1 updates, so entry 40 is the 41st update, the first with
    // the caret hidden, and entry 81 is the 82nd, when it returns.
    for (int i = 0; i < 83; ++i) {
        manager->UpdateFrame();
        flips.push_back(edit.IsCaretVisible());
    }
    EXPECT_TRUE(flips[39]);
    EXPECT_FALSE(flips[40]) << "a phase lasts 41 updates";
    EXPECT_FALSE(flips[80]);
    EXPECT_TRUE(flips[81]);
    manager->SetFocus(nullptr);
    EXPECT_FALSE(edit.IsCaretVisible());
    EXPECT_EQ(app->GetCursor(), 0);
    manager->MouseMove(5, 5);
    EXPECT_EQ(app->GetCursor(), 3) << "the text cursor over the box";
}

TEST_F(EditBox, DrawsBackgroundTextSelectionAndOutline)
{
    edit.SetText(L"abcdef", true);
    Select(4, 1);
    renderer->ClearLog();
    font.drawn.clear();
    Graphics g;
    edit.Draw(g);
    // Fills are logged by their centre. The selection of characters 1 to 3 starts at 4 + 10 = 14
    // and is 30 wide, so its centre is at 29.
    EXPECT_EQ(renderer->DrawLog(), (Log{"fillT 100,10 200x20 ffffffff", "fillT 29,10 30x16 ff000000",
                                        "rect 0,0 199x19 ff000000"}));
    // The whole text is drawn twice from the same origin, first in black and then in white with
    // the clip cut to the selection, so the letters line up at its edges.
    EXPECT_EQ(font.drawn, (Log{"abcdef at 4,14 clip 4,0 192x20 ff000000", "abcdef at 4,14 clip 14,2 30x16 ffffffff"}));

    manager->SetFocus(nullptr);
    Select(-1, 1);
    renderer->ClearLog();
    font.drawn.clear();
    edit.Draw(g);
    EXPECT_EQ(renderer->DrawLog(), (Log{"fillT 100,10 200x20 ffffffff", "rect 0,0 199x19 ff000000"}))
        << "without the focus nothing is highlighted";
}

} // namespace

/*
 * Turns a font script into a glyph table and draws text with it as pieces of one image. Loading
 * runs the script's commands over one shared cursor, gathers glyphs in script order, range-checks
 * them, then keys them by character code and tests them against the image. The character list has
 * to come before the width, rectangle and offset lists, which address glyphs by index, and the
 * layer block ends the reading. A failing step returns false, with the first reason kept. Drawing
 * looks characters up and sends one sprite batch, on whole output pixels or through a transform.
 */
#include "framework/resources/SimpleFont.h"

#include "framework/core/DataText.h"
#include "framework/core/StringUtils.h"
#include "framework/core/System.h"
#include "framework/core/WideText.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/TextObserver.h"
#include "framework/files/PakInterface.h"
#include "framework/resources/ResourceManager.h"
#include "framework/files/UTFReader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwchar>

namespace Brio {

// A cursor over the decoded descriptor text. Each skip or read consumes the character it
// stops at; at the end of the text it returns false.
class FontScriptReader {
public:
    // Keeps a reference, not a copy, so the text has to outlive the reader.
    explicit FontScriptReader(const std::wstring& text) : mText(text) {}

    // The text up to a line feed or carriage return; false when the text ends first.
    bool ReadLine(std::wstring& line)
    {
        line.clear();
        while (mPos < mText.size()) {
            const wchar_t c = mText[mPos++];
            // A "\r\n" pair yields the line and then an empty one, which ParseScript passes over.
            if (c == L'\n' || c == L'\r')
                return true;
            line.push_back(c);
        }
        return false;
    }

    bool ReadChar(wchar_t& c)
    {
        if (mPos >= mText.size())
            return false;
        c = mText[mPos++];
        return true;
    }

    bool SkipPast(wchar_t c)
    {
        const std::size_t at = mText.find(c, mPos);
        // A failed search uses up the rest of the text, so a caller cannot go back and look for
        // something else.
        mPos = at == std::wstring::npos ? mText.size() : at + 1;
        return at != std::wstring::npos;
    }

    bool SkipPastString(const wchar_t* pattern)
    {
        const std::size_t at = mText.find(pattern, mPos);
        mPos = at == std::wstring::npos ? mText.size() : at + std::wcslen(pattern);
        return at != std::wstring::npos;
    }

    // Past the next character of the set, which is returned in found.
    bool SkipTo(const wchar_t* set, wchar_t& found)
    {
        std::wstring ignored;
        return ReadUntil(set, ignored, found);
    }

    // The text before the next character of the set; that character is returned in found.
    bool ReadUntil(const wchar_t* set, std::wstring& text, wchar_t& found)
    {
        const std::size_t at = mText.find_first_of(set, mPos);
        if (at == std::wstring::npos) {
            // mPos never exceeds the size, so this assign is valid even at the very end, where it
            // gives an empty text.
            text.assign(mText, mPos, std::wstring::npos);
            mPos = mText.size();
            return false;
        }
        text.assign(mText, mPos, at - mPos);
        found = mText[at];
        mPos = at + 1;
        return true;
    }

    void MoveToEnd() { mPos = mText.size(); }

    // The line the cursor is on, from 1.
    int Line() const
    {
        // Counts the line feeds already consumed, so once a line's end has been read this names
        // the next line. The count starts from the top of the text on each call.
        return 1 + static_cast<int>(std::count(mText.begin(), mText.begin() + static_cast<std::ptrdiff_t>(mPos), L'\n'));
    }

private:
    const std::wstring& mText;
    std::size_t mPos = 0;
};

namespace {

// Compared with a whole line, so the run of spaces has to match exactly.
const wchar_t* const kCreateLayer = L"CreateLayer               Main;";

// No font image is larger on a side than a texture can be; a glyph value beyond it belongs to
// no image, and sums of such values would leave the int range.
constexpr int kLargestGlyphValue = 16384;

// A glyph as a message names it: the character itself when it is printable ASCII.
std::string GlyphName(std::uint16_t code)
{
    // A space (32) is left to the U+0020 form, since it would be hard to see between quotes.
    if (code > 32 && code < 127)
        return std::string("'") + static_cast<char>(code) + "'";
    return StrFormat("U+%04X", static_cast<unsigned>(code));
}

// An integer of the script: white space around a decimal number with an optional sign, or
// "0x" and hexadecimal digits. Anything else, or a decimal number outside the int range, fails.
bool ParseInt(const std::wstring& wide, int& value)
{
    const std::string text = TrimString(WStringToString(wide));
    if (text.empty())
        return false;
    std::size_t digits = 0;
    // The prefix is lower case and takes no sign: "-0x10" goes to the decimal branch, stops at the
    // 'x' and fails. A bare "0x" is too short for this branch and fails the same way.
    if (text.size() > 2 && text[0] == '0' && text[1] == 'x') {
        digits = 2;
        while (digits < text.size() && std::isxdigit(static_cast<unsigned char>(text[digits])))
            ++digits;
    } else {
        std::size_t first = text[0] == '+' || text[0] == '-' ? 1 : 0;
        digits = first;
        while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9')
            ++digits;
        if (digits == first)
            return false;
    }
    // digits stands at the first character that does not fit, so "12a" stops at 2 of 3 and is
    // refused before the conversion.
    if (digits != text.size())
        return false;
    return StringToInt(text, value, 0);
}

// The whole pixel of a position (truncated), held within a range no screen reaches, so a
// position far off (or not a number) converts without overflow.
long long PixelOf(float position)
{
    constexpr float kFar = 1.0e9f;
    // Written as a negation because a comparison with NaN is false: NaN then takes this return and
    // never reaches the cast.
    if (!(position > -kFar))
        return static_cast<long long>(-kFar);
    return position < kFar ? static_cast<long long>(position) : static_cast<long long>(kFar);
}

wchar_t ToUpperAscii(wchar_t c)
{
    return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - (L'a' - L'A')) : c;
}

} // namespace

// --- loading ----------------------------------------------------------------------------------

void SimpleFont::Clear()
{
    // Resets the metrics alone. The glyphs, the messages and the image are left to the callers,
    // which drop them at different moments.
    mAscent = 0;
    mAscentPadding = 0;
    mHeight = 0;
    mLineSpacingOffset = 0;
    mPointSize = 0;
}

// Returns false so that a caller can write "return Fail(...)" or "test || Fail(...)". A later,
// more general reason does not replace the first, so a new load has to empty mLoadError
// beforehand.
bool SimpleFont::Fail(const std::string& text)
{
    // mReader is set only while the script is parsed; the glyph and image checks run without it
    // and get no line number.
    if (mLoadError.empty())
        mLoadError = mReader ? StrFormat("line %d: ", mReader->Line()) + text : text;
    return false;
}

void SimpleFont::Note(const std::string& text)
{
    // A long script may repeat one fault a million times: the first notes are kept, the rest
    // counted.
    if (++mLoadNoteCount <= static_cast<unsigned long long>(MessageLimit::kDefaultMost))
        mLoadNotes.push_back(text);
}

bool SimpleFont::Load(const std::string& path)
{
    Clear();
    mLoadError.clear();
    PakFile* file = PakFOpen(path.c_str(), "rb");
    if (!file)
        return Fail("the file cannot be opened");
    mPath = path;
    std::wstring text;
    bool error = false;
    {
        UTFReader reader(file, UTF_ENCODING_UTF8);
        reader.LoadToMemory();
        // Closed before the decoding, which works from memory by now, so the failing return below
        // leaves no file open.
        PakFClose(file);
        if (reader.ReadAll(text, error) < 0)
            return Fail("it is not UTF-8 text");
    }
    if (!LoadScript(text))
        return false;
    {
        MessageLimit said("notes on the font script");
        for (const std::string& note : mLoadNotes)
            said.Say("Font script " + DataText(path) + ": " + note);
        // The count rises with every note and the list only with the kept ones, so the difference
        // cannot go below zero.
        said.AddUnsaid(mLoadNoteCount - mLoadNotes.size());
    }
    // Dropped first, so that without a resource manager the load fails instead of going on with
    // the image of an earlier script.
    mImage.reset();
    const std::string imagePath = GetFileDir(path, true) + "_" + mImageName;
    const auto resources = System::GetResourceManager();
    if (resources)
        mImage = resources->GetImageShared(imagePath, true);
    if (!mImage)
        return Fail("its image " + DataText(imagePath) + " cannot be loaded");
    if (!FitsImage(mImage->GetWidth(), mImage->GetHeight())) {
        // Completes the sentence FitsImage left, as in "lies outside the 256 x 256 image of ...".
        // Without an image DrawString returns at once, although the glyph table is still filled.
        mLoadError += " of " + DataText(imagePath);
        mImage.reset();
        return false;
    }
    return true;
}

// Works in two stages: the commands fill mCharList by position, and after the checks its entries
// go into mChars. mChars is emptied at the start and filled last, so a script that fails leaves no
// glyphs behind.
bool SimpleFont::LoadScript(const std::wstring& text)
{
    Clear();
    mChars.clear();
    mCharList.clear();
    mImageName.clear();
    mLoadError.clear();
    mLoadNotes.clear();
    mLoadNoteCount = 0;
    mLayerRead = false;
    FontScriptReader reader(text);
    mReader = &reader;
    const bool parsed = ParseScript() && (mLayerRead || Fail("the script has no layer block"));
    // The reader is a local object, so the pointer must not outlast this call. Clearing it here
    // also ends the line prefix in Fail before CheckGlyphs runs.
    mReader = nullptr;
    if (!parsed || !CheckGlyphs()) {
        Clear();
        mCharList.clear();
        return false;
    }
    for (const FontCharInfo& info : mCharList) {
        // emplace leaves an existing entry alone, which is what makes the first listing win.
        if (!mChars.emplace(info.mCode, info).second)
            Note("the character " + GlyphName(info.mCode) + " is listed more than once; its first entry is used");
        // The height is the lowest bottom edge in the list, measured from the top of the line: an
        // offset of 3 and a rectangle 20 high give 23. CheckGlyphs has bounded both values, so the
        // sum stays in range.
        mHeight = std::max(mHeight, info.mOffsetY + info.mRectHeight);
    }
    mCharList.clear();
    return true;
}

bool SimpleFont::CheckGlyphs()
{
    // Both bounds are included: 16384 passes and 16385 fails.
    const auto within = [](int value, int lowest) { return value >= lowest && value <= kLargestGlyphValue; };
    for (const FontCharInfo& info : mCharList) {
        if (!within(info.mRectX, 0) || !within(info.mRectY, 0) || !within(info.mRectWidth, 0) ||
            !within(info.mRectHeight, 0))
            return Fail(StrFormat("the rectangle (%d, %d, %d, %d) of the glyph %s is no place in a font image",
                                  info.mRectX, info.mRectY, info.mRectWidth, info.mRectHeight,
                                  GlyphName(info.mCode).c_str()));
        // Offsets and advances may be negative, unlike rectangles, so a glyph can reach left of
        // the pen or above the top of the line.
        if (!within(info.mOffsetX, -kLargestGlyphValue) || !within(info.mOffsetY, -kLargestGlyphValue) ||
            !within(info.mAdvance, -kLargestGlyphValue))
            return Fail(StrFormat("the offset (%d, %d) or advance %d of the glyph %s is larger than any font image",
                                  info.mOffsetX, info.mOffsetY, info.mAdvance, GlyphName(info.mCode).c_str()));
    }
    for (const int value : {mAscent, mAscentPadding, mLineSpacingOffset})
        if (!within(value, -kLargestGlyphValue))
            return Fail(StrFormat("the layer value %d is larger than any font image", value));
    return true;
}

bool SimpleFont::FitsImage(int width, int height)
{
    // Emptied because Fail keeps an earlier reason; this can be called again with another size
    // after a failure.
    mLoadError.clear();
    for (const auto& [code, info] : mChars) {
        const long long right = static_cast<long long>(info.mRectX) + info.mRectWidth;
        const long long bottom = static_cast<long long>(info.mRectY) + info.mRectHeight;
        // Touching the edge is allowed: x 200 and width 56 fit an image 256 wide, while width 57
        // does not. The left and top need no test, as CheckGlyphs has refused negative values.
        if (right > width || bottom > height)
            return Fail(StrFormat("the rectangle (%d, %d, %d, %d) of the glyph %s lies outside the %d x %d image",
                                  info.mRectX, info.mRectY, info.mRectWidth, info.mRectHeight,
                                  GlyphName(code).c_str(), width, height));
    }
    return true;
}

bool SimpleFont::ParseScript()
{
    // Lines and blocks share one cursor: a command reads on from the end of its own line, and the
    // loop resumes wherever it stopped. The line number is taken before ReadLine, which moves the
    // cursor past the line it reports.
    std::wstring line;
    // A last line without a line end is not run.
    for (int number = mReader->Line(); mReader->ReadLine(line); number = mReader->Line()) {
        // Also covers the line end left behind by a command that stops at its ';', such as the
        // kerning values.
        if (line.empty())
            continue;
        if (!RunCommand(line)) {
            // No reason recorded means that RunCommand did not know the line; otherwise the
            // command's own message stands.
            if (mLoadError.empty())
                mLoadError = StrFormat("line %d: \"", number) + DataText(line) + "\" is no command of a font script";
            return false;
        }
    }
    return true;
}

// Commands match the whole line, so a trailing space makes one unknown. A width, rectangle or
// offset list placed before the character list fails at its first entry, because there is no glyph
// to give it to.
bool SimpleFont::RunCommand(const std::wstring& line)
{
    if (line == L"Define CharList")
        return ReadCharList();
    if (line == L"Define WidthList")
        return ReadWidthList();
    if (line == L"Define RectList")
        return ReadRectList();
    if (line == L"Define OffsetList")
        return ReadOffsetList();
    // The pairs are skipped unread. The search wants ';' directly followed by a line feed, so a
    // ';' among the pairs does not end the block early.
    if (line == L"Define KerningPairs")
        return mReader->SkipPastString(L";\n") || Fail("the kerning pairs do not end with ';' and a line end");
    if (line == L"Define KerningValues")
        return mReader->SkipPast(L';') || Fail("the kerning values do not end with ';'");
    if (line == kCreateLayer)
        return ReadLayer();
    // Returned without calling Fail, which is how ParseScript tells an unknown command from a
    // failed one.
    return false;
}

bool SimpleFont::ReadCharList()
{
    if (!mReader->SkipPast(L'('))
        return Fail("the character list has no '('");
    const wchar_t* const marks = L"'\")";
    for (;;) {
        wchar_t c = 0;
        // The end of the text closes the list too. LoadScript still refuses such a script, because
        // no layer block can follow.
        if (!mReader->SkipTo(marks, c) || c == L')') {
            // Drops whatever trails the list on its line, so the next command starts at the
            // beginning of a line.
            mReader->SkipPast(L'\n');
            return true;
        }
        wchar_t entry = 0;
        // Taken without looking at what it is, so a quote or a ')' can be an entry itself: in '''
        // the first quote opens, the second is the character and the third closes.
        if (!mReader->ReadChar(entry))
            return Fail("the character list ends inside an entry");
        FontCharInfo info;
        info.mCode = static_cast<std::uint16_t>(entry);
        mCharList.push_back(info);
        std::wstring rest;
        if (!mReader->ReadUntil(marks, rest, c) || c == L')')
            return Fail("the character " + GlyphName(info.mCode) + " of the list has no closing quote");
        if (!rest.empty())
            Note(StrFormat("line %d: the entry '", mReader->Line()) + DataText(entry + rest) +
                 "' holds more than one character; its first, " + GlyphName(info.mCode) + ", is used");
    }
}

bool SimpleFont::ReadInt(const std::wstring& text, int& value)
{
    return ParseInt(text, value) || Fail("\"" + DataText(text) + "\" is not a whole number");
}

// Widths go to the characters by position. With A, B and C listed, "(7, 8)" gives A 7 and B 8 and
// leaves C at 0; a third comma-separated text that is empty fails as a number.
bool SimpleFont::ReadWidthList()
{
    if (!mReader->SkipPast(L'('))
        return Fail("the width list has no '('");
    std::size_t index = 0;
    for (;;) {
        std::wstring text;
        wchar_t end = 0;
        int value = 0;
        if (!mReader->ReadUntil(L",)", text, end))
            return Fail("the width list is not closed");
        if (!ReadInt(text, value))
            return false;
        if (index >= mCharList.size())
            return Fail("the width list holds more entries than the character list");
        mCharList[index++].mAdvance = value;
        if (end == L')') {
            mReader->SkipPast(L'\n');
            return true;
        }
    }
}

// Leaves the cursor after the mark that ended the last number read. "(3, 4)" sets the first two
// values, gives a count of 2 and does not touch the other two.
bool SimpleFont::ReadIntTuple(int values[4], int& count)
{
    count = 0;
    if (!mReader->SkipPast(L'('))
        return Fail("a list of tuples has no '('");
    for (;;) {
        std::wstring text;
        wchar_t end = 0;
        if (!mReader->ReadUntil(L",)", text, end))
            return Fail("a tuple is not closed");
        if (!ReadInt(text, values[count]))
            return false;
        // Stopping at four keeps the index inside the caller's array.
        if (++count == 4 || end == L')')
            return true;
    }
}

// In "((0, 0, 10, 12), (10, 0, 8, 12))" the first '(' opens the list and ReadIntTuple consumes
// each inner pair of parentheses. The next ',' therefore separates tuples, and the next ')' closes
// the list.
bool SimpleFont::ReadTupleList(const char* name, const char* needs, int minCount,
                               void (*store)(FontCharInfo&, const int*))
{
    if (!mReader->SkipPast(L'('))
        return Fail(std::string("the ") + name + " list has no '('");
    std::size_t index = 0;
    for (;;) {
        // Zeroed for each tuple, so numbers left out never carry over from the tuple before.
        int v[4] = {};
        int count = 0;
        if (!ReadIntTuple(v, count))
            return false;
        if (count < minCount)
            return Fail(needs);
        if (index >= mCharList.size())
            return Fail(std::string("the ") + name + " list holds more entries than the character list");
        store(mCharList[index++], v);
        wchar_t c = 0;
        if (!mReader->SkipTo(L",)", c) || c == L')') {
            mReader->SkipPast(L'\n');
            return true;
        }
    }
}

bool SimpleFont::ReadRectList()
{
    return ReadTupleList("rectangle", "a rectangle needs four numbers", 4, [](FontCharInfo& info, const int* v) {
        info.mRectX = v[0];
        info.mRectY = v[1];
        info.mRectWidth = v[2];
        info.mRectHeight = v[3];
    });
}

bool SimpleFont::ReadOffsetList()
{
    return ReadTupleList("offset", "an offset needs two numbers", 2, [](FontCharInfo& info, const int* v) {
        info.mOffsetX = v[0];
        info.mOffsetY = v[1];
    });
}

// Finds the name, then "Main", then takes the text up to ';': "LayerSetAscent Main 14;" gives 14.
// The search only goes forward and matches plain text, so anything between is skipped.
bool SimpleFont::ReadLayerValue(const wchar_t* name, int& value)
{
    std::wstring text;
    wchar_t end = 0;
    if (!mReader->SkipPastString(name) || !mReader->SkipPastString(L"Main") || !mReader->ReadUntil(L";", text, end))
        return Fail("the layer block has no " + Utf16ToUtf8(name) + " Main value ending with ';'");
    return ReadInt(text, value);
}

bool SimpleFont::ReadLayer()
{
    std::wstring name;
    wchar_t end = 0;
    if (!mReader->SkipPast(L'\'') || !mReader->ReadUntil(L"'", name, end))
        return Fail("the layer block has no image name in quotes");
    mImageName = WStringToString(name);
    // Evaluated left to right, so the script has to hold the values in this order.
    // "LayerSetAscent" also matches the start of "LayerSetAscentPadding", which is one more reason
    // for the ascent to come first.
    if (!ReadLayerValue(L"LayerSetAscent", mAscent) || !ReadLayerValue(L"LayerSetAscentPadding", mAscentPadding) ||
        !ReadLayerValue(L"LineSpacingOffset", mLineSpacingOffset) ||
        !ReadLayerValue(L"LayerSetPointSize", mPointSize))
        return false;
    // Nothing after the four values is read: the next ReadLine in ParseScript finds the end and
    // the loop finishes.
    mReader->MoveToEnd();
    mLayerRead = true;
    return true;
}

// --- metrics ----------------------------------------------------------------------------------

wchar_t SimpleFont::Fold(wchar_t c) const
{
    return mUpperCase ? ToUpperAscii(c) : c;
}

// The pointer leads into mChars and is good until the next LoadScript empties the table.
const FontCharInfo* SimpleFont::Find(wchar_t c) const
{
    c = Fold(c);
    // Tested before the narrowing below, which would turn 0x10041 into 0x41 and find the glyph of
    // 'A'.
    if (c < 0 || c > 0xFFFF)
        return nullptr;
    const auto it = mChars.find(static_cast<std::uint16_t>(c));
    return it == mChars.end() ? nullptr : &it->second;
}

// The metrics are kept in unscaled pixels and multiplied on request, so SetScale takes effect
// without a new load.
float SimpleFont::GetAscent() const { return static_cast<float>(mAscent) * mScaleY; }
float SimpleFont::GetAscentPadding() const { return static_cast<float>(mAscentPadding) * mScaleY; }
// What remains below the baseline: a height of 20 with an ascent of 15 gives 5.
float SimpleFont::GetDescent() const { return GetHeight() - GetAscent(); }
float SimpleFont::GetHeight() const { return static_cast<float>(mHeight) * mScaleY; }
float SimpleFont::GetLineSpacingOffset() const { return static_cast<float>(mLineSpacingOffset) * mScaleY; }
float SimpleFont::GetLineSpacing() const { return GetLineSpacingOffset() + GetHeight(); }

float SimpleFont::CharWidthKern(wchar_t c, wchar_t) const
{
    const FontCharInfo* info = Find(c);
    // A missing glyph has no width, in keeping with the drawing, which skips it without moving the
    // pen.
    return info ? static_cast<float>(info->mAdvance) * mScaleX : 0.0f;
}

float SimpleFont::CharWidth(wchar_t c) const
{
    return CharWidthKern(c, 0);
}

float SimpleFont::StringWidth(const std::wstring& text) const
{
    float width = 0.0f;
    wchar_t previous = 0;
    for (const wchar_t c : text) {
        // Sums advances, not the visible extent of the last glyph. Find folds again, which changes
        // nothing on a folded character.
        width += CharWidthKern(Fold(c), Fold(previous));
        previous = c;
    }
    return width;
}

float SimpleFont::GetCharOffsetX(wchar_t c) const
{
    const FontCharInfo* info = Find(c);
    return info ? static_cast<float>(info->mOffsetX) * mScaleX : 0.0f;
}

float SimpleFont::GetCharOffsetY(wchar_t c) const
{
    const FontCharInfo* info = Find(c);
    return info ? static_cast<float>(info->mOffsetY) * mScaleY : 0.0f;
}

// --- drawing ----------------------------------------------------------------------------------

void SimpleFont::DrawString(Graphics& g, float x, float y, const BrioTransform2D& transform,
                            const std::wstring& text, const Color& color)
{
    // The image is null when only LoadScript has run, and both drawing methods use it unchecked,
    // so they depend on this test.
    if (color.mAlpha <= 2 || mChars.empty() || text.empty() || !mImage)
        return;
    ReportTextDrawn(text);
    // Saved because the drawing below changes all three; the linear filter is set inside the two
    // helpers and put back here.
    const bool tint = g.GetTintImages();
    const std::uint32_t blend = g.GetBlendMode();
    const bool filter = g.GetLinearFilter();
    g.SetTintImages(true);
    g.SetBlendMode(Graphics::kBlendNormal);
    // Whole-pixel placement suits a transform that only moves the text, so its translation is
    // simply added to the position.
    if (!mFiltering && transform.HasIdentityScaleRotation())
        DrawStringPixelAligned(g, x + transform.m20, y + transform.m21, text, color.ToInt());
    else
        DrawStringTransformed(g, x, y, transform, text, color.ToInt());
    g.SetTintImages(tint);
    g.SetBlendMode(blend);
    g.SetLinearFilter(filter);
}

void SimpleFont::DrawStringPixelAligned(Graphics& g, float x, float y, const std::wstring& text,
                                        std::uint32_t color)
{
    // Glyph pixels land on output pixels: the renderer's scale goes to 1 and positions,
    // clip and translation are scaled here instead.
    const auto renderer = System::GetRenderer();
    BrioVector2 scale(1.0f, 1.0f);
    FRect clip;
    if (renderer) {
        scale = renderer->GetScale();
        // A scale that is not a number, or is infinite, places nothing on pixels: scaled, the
        // clip, the translation and the pen would carry it into every integer conversion.
        if (!std::isfinite(scale.x) || !std::isfinite(scale.y))
            return;
        renderer->SetScale(1.0f, 1.0f);
        clip = renderer->GetClipRect();
        // With the renderer's scale at 1, a clip starting at 10 under a scale of 2 has to start at
        // 20 to cover the same output.
        renderer->SetClipRect(clip.mX * scale.x, clip.mY * scale.y, clip.mWidth * scale.x, clip.mHeight * scale.y);
    }
    const float transX = g.GetTranslateX();
    const float transY = g.GetTranslateY();
    g.SetTranslation(transX * scale.x, transY * scale.y);
    g.SetLinearFilter(false);

    const float imageWidth = mImage->GetWidthF();
    const float imageHeight = mImage->GetHeightF();
    // In 64 bits: a long text's advances add up beyond any screen without overflowing.
    long long penX = PixelOf(scale.x * x + 0.5f);
    // y is the baseline, and the line's top lies the ascent above it: y 20 at scale 2 gives 40,
    // less an ascent of 15 is 25.
    const long long top = PixelOf(scale.y * y + 0.5f) - mAscent;
    mSprites.clear();
    for (const wchar_t c : text) {
        const FontCharInfo* info = Find(c);
        if (!info)
            continue;
        SpriteItem item;
        item.mX = static_cast<float>(penX + info->mOffsetX);
        item.mY = static_cast<float>(top + info->mOffsetY);
        item.mWidth = static_cast<float>(info->mRectWidth);
        item.mHeight = static_cast<float>(info->mRectHeight);
        // The source is given in fractions of the image: x 64 in an image 256 wide is 0.25.
        item.mSource = FRect(static_cast<float>(info->mRectX) / imageWidth, static_cast<float>(info->mRectY) / imageHeight,
                             static_cast<float>(info->mRectWidth) / imageWidth,
                             static_cast<float>(info->mRectHeight) / imageHeight);
        item.mColor = color;
        mSprites.push_back(item);
        penX += info->mAdvance;
    }
    if (!mSprites.empty())
        g.DrawImageBatch(mImage.get(), mSprites.data(), static_cast<int>(mSprites.size()));

    if (renderer) {
        // Puts back the saved values themselves instead of dividing the scaled ones, so no
        // rounding builds up from one draw to the next.
        renderer->SetScale(scale.x, scale.y);
        renderer->SetClipRect(clip.mX, clip.mY, clip.mWidth, clip.mHeight);
    }
    g.SetTranslation(transX, transY);
}

void SimpleFont::DrawStringTransformed(Graphics& g, float x, float y, const BrioTransform2D& transform,
                                       const std::wstring& text, std::uint32_t color)
{
    g.SetLinearFilter(mFiltering);
    const cMatrix3x3 matrix = transform.ToMatrix3();
    const float imageWidth = mImage->GetWidthF();
    const float imageHeight = mImage->GetHeightF();
    // Scaled like the glyph sizes, offsets and advances below, so the baseline stays at y under
    // any font scale.
    const float ascent = static_cast<float>(mAscent) * mScaleY;
    float penX = x;
    mSpritesTransformed.clear();
    for (const wchar_t c : text) {
        const FontCharInfo* info = Find(c);
        if (!info)
            continue;
        const float w = static_cast<float>(info->mRectWidth) * mScaleX;
        const float h = static_cast<float>(info->mRectHeight) * mScaleY;
        SpriteItemTransformed item;
        // Places the glyph's centre, hence the half sizes: pen 100, offset 2 and width 10 at scale
        // 1 give 107. The translation stands on the left so that the glyph is set in the line
        // first and the transform then acts on the line as a whole.
        item.mMatrix = MakeTranslationMatrix3(static_cast<float>(info->mOffsetX) * mScaleX + penX + w * 0.5f,
                                              static_cast<float>(info->mOffsetY) * mScaleY + y - ascent + h * 0.5f) *
                       matrix;
        item.mWidth = w;
        item.mHeight = h;
        item.mSource = FRect(static_cast<float>(info->mRectX) / imageWidth, static_cast<float>(info->mRectY) / imageHeight,
                             static_cast<float>(info->mRectWidth) / imageWidth,
                             static_cast<float>(info->mRectHeight) / imageHeight);
        item.mColor = color;
        mSpritesTransformed.push_back(item);
        // The pen stays a float here, so fractions of scaled advances add up instead of being
        // rounded at each glyph.
        penX += static_cast<float>(info->mAdvance) * mScaleX;
    }
    if (!mSpritesTransformed.empty())
        g.DrawImageBatchTransformed(mImage.get(), mSpritesTransformed.data(),
                                    static_cast<int>(mSpritesTransformed.size()));
}

} // namespace Brio

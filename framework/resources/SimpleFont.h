#pragma once

// SimpleFont, the bitmap font read from a descriptor script, and its glyphs.

#include "framework/graphics/Font.h"
#include "framework/graphics/Renderer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Brio {

class FontScriptReader;

// One glyph: its rectangle in the font image, where that rectangle goes relative to the pen
// and the top of the line, and how far the pen moves.
struct FontCharInfo {
    std::uint16_t mCode = 0;
    int mRectX = 0;
    int mRectY = 0;
    int mRectWidth = 0;
    int mRectHeight = 0;
    int mOffsetX = 0;
    int mOffsetY = 0;
    int mAdvance = 0;
};

// A bitmap font read from a descriptor script: glyph rectangles in one font image, named
// "_" + the script's image name in the script's folder.
class SimpleFont : public Font {
public:
    SimpleFont() = default;

    bool Load(const std::string& path) override;
    // The script held in memory: the glyph table and the metrics, without the image. Glyph
    // values no font image could hold (beyond the largest texture) are refused.
    bool LoadScript(const std::wstring& text);
    // False, with the load error, when a glyph's rectangle lies outside an image of this size.
    bool FitsImage(int width, int height);
    // Why the last load failed ("line 4: the width list is not closed"); empty after a success.
    const std::string& GetLoadError() const { return mLoadError; }
    // What the last script held that the reader took another way (a character listed twice):
    // the first MessageLimit::kDefaultMost notes, and how many there were in all. Load says
    // them on the error stream with the script's path, and the rest as a count.
    const std::vector<std::string>& GetLoadNotes() const { return mLoadNotes; }
    unsigned long long GetLoadNoteCount() const { return mLoadNoteCount; }

    float GetAscent() const override;
    float GetAscentPadding() const override;
    float GetDescent() const override;
    float GetHeight() const override;
    float GetLineSpacingOffset() const override;
    float GetLineSpacing() const override;
    float StringWidth(const std::wstring& text) const override;
    float CharWidth(wchar_t c) const override;
    // Kerning is not applied: the previous character is not used.
    float CharWidthKern(wchar_t c, wchar_t previous) const override;
    void DrawString(Graphics& g, float x, float y, const BrioTransform2D& transform, const std::wstring& text,
                    const Color& color) override;

    float GetCharOffsetX(wchar_t c) const;
    float GetCharOffsetY(wchar_t c) const;

    void SetScale(float x, float y) { mScaleX = x; mScaleY = y; }
    void SetUpperCase(bool upper) { mUpperCase = upper; }
    void SetFiltering(bool filtering) { mFiltering = filtering; }

protected:
    void Clear();
    // The glyph of a character (upper-cased first when the option is on); null when missing.
    const FontCharInfo* Find(wchar_t c) const;
    wchar_t Fold(wchar_t c) const;

    // Records the first reason a load fails, with the script's line while it is read; false.
    bool Fail(const std::string& text);
    void Note(const std::string& text);
    bool CheckGlyphs();
    bool ParseScript();
    bool RunCommand(const std::wstring& line);
    bool ReadCharList();
    bool ReadWidthList();
    bool ReadRectList();
    bool ReadOffsetList();
    // A parenthesised list of tuples, one per character of the character list in order, each of
    // at least minCount numbers (else fails with needs), handed to store.
    bool ReadTupleList(const char* name, const char* needs, int minCount, void (*store)(FontCharInfo&, const int*));
    // Up to four integers in parentheses.
    bool ReadIntTuple(int values[4], int& count);
    bool ReadInt(const std::wstring& text, int& value);
    bool ReadLayer();
    bool ReadLayerValue(const wchar_t* name, int& value);
    void DrawStringPixelAligned(Graphics& g, float x, float y, const std::wstring& text, std::uint32_t color);
    void DrawStringTransformed(Graphics& g, float x, float y, const BrioTransform2D& transform,
                               const std::wstring& text, std::uint32_t color);

    std::string mPath;
    std::string mImageName;
    std::unordered_map<std::uint16_t, FontCharInfo> mChars;
    std::vector<FontCharInfo> mCharList;    // script order, while loading
    FontScriptReader* mReader = nullptr;    // while loading
    bool mLayerRead = false;
    int mPointSize = 0;
    std::shared_ptr<Image> mImage;
    std::string mLoadError;
    std::vector<std::string> mLoadNotes;
    unsigned long long mLoadNoteCount = 0;
    float mScaleX = 1.0f;
    float mScaleY = 1.0f;
    bool mUpperCase = false;
    bool mFiltering = false;

private:
    std::vector<SpriteItem> mSprites;  // reused by every draw
    std::vector<SpriteItemTransformed> mSpritesTransformed;
};

} // namespace Brio

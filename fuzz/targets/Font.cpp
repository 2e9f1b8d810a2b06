// Font descriptor scripts: the file decoded as the font loader decodes it (UTF-8), the script
// read and checked against a font image, then the metrics and widths a text layout asks for.
#include "FuzzSupport.h"
#include "framework/resources/SimpleFont.h"
#include "framework/files/UTFReader.h"
#include "tools/datagen/FontSheet.h"

std::vector<BrioFuzz::Seed> BrioFuzz::Seeds()
{
    return {
        {"text", Brio::DataGen::BuildPixelFontSheet(2, "Text.png").script},
        {"title", Brio::DataGen::BuildPixelFontSheet(3, "Title.png").script},
        {"forms", "Define CharList\n('A' 'B' 0x43 ' ')\nDefine WidthList\n(5 6 7 3)\n"
                  "Define RectList\n((0 0 5 7) (5 0 6 7) (11 0 7 7) (18 0 3 7))\n"
                  "Define OffsetList\n((0 0) (1 -1) (0 0) (0 0))\n"
                  "CreateLayer               Main;\nLayerSetImage                'glyphs.png';\n"
                  "LayerSetAscent               Main 7;\nLayerSetAscentPadding        Main 1;\n"
                  "LineSpacingOffset            Main 2;\nLayerSetPointSize            Main 12;\n"},
        {"control-bytes", "Define CharList\n('A' 'A\x1b[2J\x07')\nDefine WidthList\n(5 6\x1b]0;x\x07)\n\x1b[31m\n"},
    };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Brio::UTFReader reader;
    reader.OpenMemory(data, static_cast<int>(size), Brio::UTF_ENCODING_UTF8);
    std::wstring text;
    bool error = false;
    if (reader.ReadAll(text, error) < 0)
        return 0;
    Brio::SimpleFont font;
    if (!font.LoadScript(text)) {
        font.GetLoadError();
        return 0;
    }
    // The check a loaded font's image makes, for an image of the demo fonts' size.
    font.FitsImage(256, 64);
    font.GetAscent();
    font.GetHeight();
    font.GetLineSpacing();
    font.StringWidth(L"AZB C\u00e9\uffff");
    font.CharWidthKern(L'B', L'A');
    font.GetCharOffsetX(L'B');
    font.GetCharOffsetY(L'B');
    return 0;
}

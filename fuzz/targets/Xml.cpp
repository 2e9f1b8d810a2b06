// The XML pull reader: every element with its attributes, in each encoding, and skips to end
// tags. The first byte picks the encoding and whether a byte-order mark may change it.
#include "FuzzSupport.h"
#include "framework/files/XMLParser.h"

std::vector<BrioFuzz::Seed> BrioFuzz::Seeds()
{
    const std::string manifest = ReadSourceFile("data/properties/MiraVost_res.xml");
    const std::string table = ReadSourceFile("data/properties/localized/Common.xml");
    return {
        MakeSeed("manifest", '\x01', manifest),
        MakeSeed("table", '\x00', table),
        MakeSeed("entities", '\x00',
                 std::string("<?xml version=\"1.0\"?><!-- note --><a x='1' y=\"&amp;&lt;&#65;&#x42;\">"
                             "t&gt;<b/><![CDATA[raw]]>\n<c>text</c></a>")),
        {"utf16", Literal("\x04\xFF\xFE<\0a\0/\0>\0")},
    };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const int encoding = data[0] % 6;
    const bool force = (data[0] & 0x80) != 0;
    Brio::XMLParser parser;
    parser.SetIgnoreAttributes((data[0] & 0x40) != 0);
    if (!parser.OpenMemory("fuzz.xml", data + 1, size - 1, encoding, force))
        return 0;
    Brio::XMLElement element;
    for (int count = 0; parser.NextElement(element); ++count) {
        std::string value;
        element.GetAttribute("id", value);
        std::wstring text;
        element.GetValue(text);
        if (element.GetType() == Brio::XMLElement::ELEMENT_START && count % 7 == 3)
            parser.SkipToEndTag(element);
        parser.GetLineNumber();
    }
    return 0;
}

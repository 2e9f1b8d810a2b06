// Text decoding: the whole text in each encoding, then the reader's skips and reads. The
// first byte picks the encoding and the stop characters.
#include "FuzzSupport.h"
#include "framework/files/UTFReader.h"

std::vector<BrioFuzz::Seed> BrioFuzz::Seeds()
{
    // The first byte of each seed is the selector: 0x82 is 130, which leaves 4 as the encoding,
    // and its top bit asks for detection.
    return {
        {"utf8", Literal("\x00" "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 end\n")},
        {"bom8", Literal("\x82\xEF\xBB\xBFline one\nline two")},
        {"utf16le", Literal("\x83\xFF\xFEh\0i\0=\0\x3D\xD8\x00\xDE")},
        {"utf16be", Literal("\x85\xFE\xFF\0h\0i\xD8\x3D\xDE\x00")},
        {"bytes", Literal("\x01\xE9t\xE9 <a>; b")},
    };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const int encoding = data[0] % 6;
    const bool detect = (data[0] & 0x80) != 0;
    // Both readers are opened the same way. SkipBOM runs whether or not detection was asked for.
    const auto open = [&](Brio::UTFReader& reader) {
        reader.OpenMemory(data + 1, static_cast<int>(size - 1), encoding);
        if (detect)
            reader.DetectBOM();
        reader.SkipBOM();
    };

    Brio::UTFReader whole;
    open(whole);
    std::wstring text;
    bool error = false;
    whole.ReadAll(text, error);

    // A second reader starts at the beginning again, since ReadAll has used up the first. From
    // here each call goes on from where the one before stopped, so their order shapes what is
    // covered.
    Brio::UTFReader reader;
    open(reader);
    wchar_t c = 0;
    char byte = 0;
    std::wstring read;
    std::string readBytes;
    reader.SkipWhileAny(L" \t\n", c);
    reader.ReadUntilAny(read, c, L"=;\n");
    reader.SkipPast(L'<');
    reader.SkipPastString(L"->");
    reader.ReadUntilAnyByte(readBytes, byte, ">");
    reader.SkipUntilAny(L"ab", c);
    reader.Seek(-3, 2);
    reader.SkipPastByteString("end");
    reader.Seek(1, 0);
    // The characters are dropped; an error ends the loop even if ReadChar returns true.
    while (reader.ReadChar(c, error) && !error) {
    }
    return 0;
}

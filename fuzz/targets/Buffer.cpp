// The bit buffer: bytes or a web text decoded into it, then a run of reads chosen by the
// input, and the text and checksum forms of what it holds.
#include "FuzzSupport.h"
#include "framework/core/Buffer.h"

#include <fuzzer/FuzzedDataProvider.h>

std::vector<BrioFuzz::Seed> BrioFuzz::Seeds()
{
    Brio::Buffer buffer;
    buffer.AppendBits(5, 3);
    buffer.AppendBool(true);
    buffer.AppendInt16(-2);
    buffer.AppendInt32(123456);
    buffer.AppendText("text");
    buffer.AppendTextUtf8(L"gr\u00fc\u00dfe \u20ac");
    buffer.AppendBlock({1, 2, 3});
    buffer.AppendLine("a line");
    const std::string bytes(reinterpret_cast<const char*>(buffer.Bytes()),
                            static_cast<std::size_t>(buffer.ByteCount()));
    // The read codes, the contents, then the read count and the web-text flag (the provider
    // takes numbers from the end of the input).
    const std::string reads = Literal("\x1F\x02\x03\x04\x06\x07\x09\x08\x00");
    const std::string tail = std::string(1, static_cast<char>(reads.size()));
    return {
        {"bytes", reads + bytes + tail + Literal("\x00")},
        {"webtext", reads + buffer.EncodeWebText() + tail + Literal("\x01")},
    };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const bool webText = input.ConsumeBool();
    const int count = input.ConsumeIntegralInRange(0, 32);
    std::vector<std::uint8_t> reads = input.ConsumeBytes<std::uint8_t>(static_cast<std::size_t>(count));
    const std::string content = input.ConsumeRemainingBytesAsString();

    Brio::Buffer buffer;
    if (webText)
        buffer.DecodeWebText(content);
    else
        buffer.Assign(content.data(), static_cast<int>(content.size()));
    std::vector<std::uint8_t> block;
    char raw[16];
    for (const std::uint8_t code : reads) {
        switch (code % 10) {
        case 0: buffer.TakeByte(); break;
        case 1: buffer.TakeBits(code / 10 % 33, (code & 1) != 0); break;
        case 2: buffer.TakeBool(); break;
        case 3: buffer.TakeInt16(); break;
        case 4: buffer.TakeInt32(); break;
        case 5: buffer.TakeRaw(raw, code / 10 % 17); break;
        case 6: buffer.TakeText(); break;
        case 7: buffer.TakeTextUtf8(); break;
        case 8: buffer.TakeLine(); break;
        case 9: buffer.TakeBlock(block); break;
        }
        buffer.ReadPastEnd();
    }
    buffer.DecodeUtf8All();
    buffer.Crc32(0);
    const std::string text = buffer.EncodeWebText();
    Brio::Buffer again;
    again.DecodeWebText(text);
    return 0;
}

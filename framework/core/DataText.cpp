/*
 * Turns text from data files into something fit for one message line, and bounds how many such
 * messages reach the error stream. Wide texts are converted to UTF-8 and then pass through the
 * same escaping loop as narrow ones. A message limit counts every line offered, prints the first
 * ones and reports the surplus when finished.
 */
#include "framework/core/DataText.h"

#include "framework/core/WideText.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace Brio {

namespace {

void AppendEscape(std::string& out, const char* format, unsigned value)
{
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, format, value);
    out += buffer;
}

} // namespace

std::string DataText(std::string_view text, std::size_t most)
{
    std::string out;
    out.reserve(std::min(text.size(), most * 4) + 32);
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t at = 0;
    // An escape counts as one character towards the limit, however many characters it prints.
    for (std::size_t characters = 0; at < text.size() && characters < most; ++characters) {
        char32_t cp = 0;
        std::size_t used = 0;
        if (!DecodeUtf8Sequence(data + at, text.size() - at, kUtf8Standard, cp, used)) {
            AppendEscape(out, "\\x%02x", data[at]);
            // Only one byte is skipped, so a valid character right after a bad byte is still
            // found.
            ++at;
        } else if (cp < 0x20 || cp == 0x7F) {
            AppendEscape(out, "\\x%02x", static_cast<unsigned>(cp));
            at += used;
        } else if (cp >= 0x80 && cp <= 0x9F) {
            AppendEscape(out, "\\u%04x", static_cast<unsigned>(cp));
            at += used;
        } else {
            out.append(text.data() + at, used);
            at += used;
        }
    }
    if (at < text.size())
        out += "... (" + GroupedCount(text.size()) + " bytes)";
    return out;
}

std::string DataText(const char* text, std::size_t most)
{
    return text ? DataText(std::string_view(text), most) : std::string();
}

std::string DataText(const std::wstring& text, std::size_t most)
{
    // Only what is shown is converted.
    if (text.size() <= most)
        return DataText(Utf16ToUtf8(text), most);
    return DataText(Utf16ToUtf8(text.substr(0, most)), most) + "... (" + GroupedCount(text.size()) + " characters)";
}

std::string GroupedCount(unsigned long long count)
{
    std::string digits = std::to_string(count);
    // Working from the right keeps the positions still to come valid: 1234567 becomes 1234,567 and
    // then 1,234,567.
    for (std::size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, ",");
    return digits;
}

MessageLimit::MessageLimit(std::string kind, int most) : mKind(std::move(kind)), mMost(most) {}

MessageLimit::~MessageLimit()
{
    Finish();
}

bool MessageLimit::Say(const std::string& line)
{
    // Counting goes on past the bound: with a bound of 10 the 11th line is the first one held
    // back.
    if (++mCount > static_cast<unsigned long long>(mMost))
        return false;
    std::fprintf(stderr, "%s\n", line.c_str());
    return true;
}

void MessageLimit::Finish()
{
    if (mCount > static_cast<unsigned long long>(mMost))
        std::fprintf(stderr, "... and %s more like it (%s)\n", GroupedCount(mCount - mMost).c_str(), mKind.c_str());
    std::fflush(stderr);
    // With the count back at 0, the destructor adds no second summary after an explicit Finish.
    mCount = 0;
}

} // namespace Brio

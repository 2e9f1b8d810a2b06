/*
 * Converts text between UTF-8, UTF-16 units held in wide strings, and 8-bit text.
 * DecodeUtf8Sequence reads one sequence, and its option bits decide which non-standard forms pass;
 * the readers below call it in a loop and differ in what they do on a failure: replace the byte,
 * give up, or take it as a character. AppendUtf8 and AppendUtf16 write one code point and are the
 * output side of those loops. No state is kept between calls, so a sequence split over two buffers
 * is not joined.
 */
#include "framework/core/WideText.h"

namespace Brio {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsSurrogate(char32_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}

} // namespace

bool DecodeUtf8Sequence(const unsigned char* bytes, std::size_t available, unsigned options,
                        char32_t& codePoint, std::size_t& used)
{
    used = 0;
    if (available == 0)
        return false;
    const unsigned char lead = bytes[0];
    used = 1;
    if (lead < 0x80) {
        codePoint = lead;
        return true;
    }
    std::size_t continuations;
    char32_t value;
    char32_t least;
    // The lead's high bits give the length, its low bits start the value, and least is the
    // smallest value that needs this length. E2 82 AC runs 2, 0x82, 0x20AC and passes, being at
    // least 0x800; C0 80 gives 0 and fails against 0x80.
    if ((lead & 0xE0) == 0xC0) {
        continuations = 1, value = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        continuations = 2, value = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        continuations = 3, value = lead & 0x07, least = 0x10000;
    } else if ((lead & 0xFC) == 0xF8 && (options & kUtf8AllowOldForms)) {
        continuations = 4, value = lead & 0x03, least = 0x200000;
    } else {
        return false; // a continuation byte, or a lead of a form not allowed
    }
    for (std::size_t i = 1; i <= continuations; ++i) {
        if (i >= available)
            return false; // cut short: every byte there was is used
        // Counted before the check, so used includes the byte that breaks the sequence.
        used = i + 1;
        if ((bytes[i] & 0xC0) != 0x80)
            return false;
        value = value << 6 | (bytes[i] & 0x3F);
    }
    if (value < least)
        return false; // over-long
    if (value > 0x10FFFF && !(options & kUtf8AllowOldForms))
        return false;
    if (IsSurrogate(value) && !(options & kUtf8AllowSurrogates))
        return false;
    if ((value == 0xFFFE || value == 0xFFFF) && (options & kUtf8RefuseNonCharacters))
        return false;
    codePoint = value;
    return true;
}

bool DecodeUtf8(const unsigned char* bytes, int available, wchar_t& character, int& used)
{
    char32_t value = 0;
    std::size_t taken = 0;
    const bool ok =
        DecodeUtf8Sequence(bytes, available > 0 ? static_cast<std::size_t>(available) : 0,
                           kUtf8AllowOldForms | kUtf8RefuseNonCharacters, value, taken);
    used = static_cast<int>(taken);
    // On failure character keeps what the caller had in it, while used is still written.
    if (ok)
        character = static_cast<wchar_t>(value > 0xFFFF ? 0xFFFD : value);
    return ok;
}

void AppendUtf8(std::string& out, unsigned long cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void AppendUtf16(std::wstring& out, char32_t cp)
{
    if (cp >= 0x10000) {
        // U+1F600 leaves 0xF600: its top ten bits, 0x3D, give D83D and its low ten, 0x200, give
        // DE00.
        cp -= 0x10000;
        out += static_cast<wchar_t>(0xD800 + (cp >> 10));
        out += static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
    } else {
        out += static_cast<wchar_t>(cp);
    }
}

std::string Utf16ToUtf8(const std::wstring& text, bool keepLoneSurrogates)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Going through char32_t stops a negative wchar_t from sign-extending into a wider
        // unsigned long; it lands above 0x10FFFF and is replaced below.
        auto unit = static_cast<unsigned long>(static_cast<char32_t>(text[i]));
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size()) {
            const auto low = static_cast<unsigned long>(static_cast<char32_t>(text[i + 1]));
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600; the extra step of i skips
                // the low half.
                AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        if ((IsSurrogate(unit) && !keepLoneSurrogates) || unit > 0x10FFFF)
            unit = kReplacement;
        AppendUtf8(out, unit);
    }
    return out;
}

std::wstring Utf8ToUtf16(const std::string& text)
{
    std::wstring out;
    // Enough for the whole result, as no sequence yields more units than it has bytes.
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t cp = 0;
        std::size_t used = 0;
        if (DecodeUtf8Sequence(bytes + i, text.size() - i, kUtf8Standard, cp, used)) {
            AppendUtf16(out, cp);
            i += used;
        } else {
            // The next byte may start a valid sequence: only this one is replaced.
            out += static_cast<wchar_t>(kReplacement);
            ++i;
        }
    }
    return out;
}

bool Utf8ToUtf16Strict(const std::string& bytes, std::wstring& text)
{
    text.clear();
    text.reserve(bytes.size());
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t i = 0;
    while (i < bytes.size()) {
        char32_t cp = 0;
        std::size_t used = 0;
        // On false, text holds what was decoded before the bad sequence.
        if (!DecodeUtf8Sequence(data + i, bytes.size() - i, kUtf8AllowSurrogates, cp, used))
            return false;
        AppendUtf16(text, cp);
        i += used;
    }
    return true;
}

std::string Latin1ToUtf8(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    // The cast keeps bytes from 0x80 up positive where char is signed; E9 becomes C3 A9.
    for (const char ch : text)
        AppendUtf8(out, static_cast<unsigned char>(ch));
    return out;
}

std::string ValidUtf8(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t cp = 0;
        std::size_t used = 0;
        if (DecodeUtf8Sequence(data + i, text.size() - i, kUtf8Standard, cp, used)) {
            out.append(text, i, used);
            i += used;
        } else {
            // An E9 followed by t is no sequence, so E9 alone is written as C3 A9 and decoding
            // goes on at t.
            AppendUtf8(out, data[i]);
            ++i;
        }
    }
    return out;
}

} // namespace Brio

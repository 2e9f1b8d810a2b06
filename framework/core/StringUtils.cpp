/*
 * Parses, formats, compares, splits and rewrites text and path strings by plain character rules,
 * leaving floating-point reading and printf formatting to the C library. Helpers in the unnamed
 * namespace hold the shared rules: character tests, ASCII folding, and templates to which the
 * narrow and wide overloads forward. Parsers return whether the text was accepted and pass the
 * number through the out-parameter, but they differ in what a failure leaves there. Path functions
 * work on the text alone, without checking that a path exists; only the working folder and the
 * executable's path come from the platform layer. The state kept between calls is StrFormat's
 * per-thread buffers with their index, and a "C" locale created on first use.
 */
#include "framework/core/StringUtils.h"

#include "platform/Folders.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <locale.h>

namespace Brio {

namespace {

constexpr std::size_t kStrFormatBufferSize = 2048;
constexpr int kStrFormatBufferCount = 4;
// A text of up to 159 characters plus its terminator fits, and VFormatToString then formats only
// once.
constexpr std::size_t kFormatLocalSize = 160;

// Per thread, so that loader threads formatting messages never share a buffer with
// the main thread.
thread_local char tStrFormatBuffers[kStrFormatBufferCount][kStrFormatBufferSize];
thread_local int tStrFormatIndex = 0;

// The range '\t' to '\r' covers the codes 9 to 13. The unsigned parameter lets wide units be
// tested whole, without being cut to a byte first.
inline bool IsAsciiSpace(unsigned c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

inline bool IsDigit(unsigned c)
{
    return c >= '0' && c <= '9';
}

// Value of a hex digit, or -1.
inline int HexDigit(unsigned c)
{
    if (c >= '0' && c <= '9')
        return int(c - '0');
    if (c >= 'a' && c <= 'f')
        return int(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return int(c - 'A' + 10);
    return -1;
}

// Plain arithmetic instead of tolower, whose result depends on the process locale. Bytes outside
// A-Z, those of UTF-8 sequences included, pass unchanged.
inline char ToLowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

inline char ToUpperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

inline wchar_t ToLowerAscii(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') ? wchar_t(c - L'A' + L'a') : c;
}

inline wchar_t ToUpperAscii(wchar_t c)
{
    return (c >= L'a' && c <= L'z') ? wchar_t(c - L'a' + L'A') : c;
}

inline bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

// Unsigned value of a character for ordering and classification.
inline unsigned Unit(char c)
{
    // Where char is signed, a byte such as 0xE9 would otherwise widen to a huge unsigned value and
    // sort or convert wrongly.
    return static_cast<unsigned char>(c);
}

inline unsigned Unit(wchar_t c)
{
    return static_cast<unsigned>(c);
}

// Runs one pass over the text, with the position deciding what '-' and 'x' mean. In "-x1F" the
// sign is at 0 and the 'x' at 1 while value is still 0, so the rest is hex and the result is -31;
// in "5x" value is already 5 and the text is refused.
template <typename Str>
bool IntStrict(const Str& text, int& out)
{
    out = 0;
    if (text.empty())
        return false;
    // Unsigned, so that too many digits wrap modulo 2^32; overflow of a signed int would be
    // undefined.
    std::uint32_t value = 0;
    bool negative = false;
    bool hex = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned c = Unit(text[i]);
        if (i == 0 && c == '-') {
            negative = true;
        } else if (i == 1 && (c == 'x' || c == 'X') && value == 0) {
            hex = true;
        } else if (hex) {
            const int d = HexDigit(c);
            if (d < 0)
                return false;
            value = value * 16u + std::uint32_t(d);
        } else if (IsDigit(c)) {
            value = value * 10u + std::uint32_t(c - '0');
        } else {
            return false;
        }
    }
    // Negating in unsigned arithmetic also works for 2147483648, which has no positive int
    // counterpart.
    if (negative)
        value = 0u - value;
    out = static_cast<int>(value);
    return true;
}

template <typename Str>
bool DoubleStrict(const Str& text, double& out)
{
    out = 0.0;
    if (text.empty())
        return false;
    double value = 0.0;
    // The value of the next digit after the point. For "12.5" the digits before it build 12, then
    // 5 * 0.1 is added and the weight falls to 0.01.
    double weight = 0.1;
    bool negative = false;
    bool fraction = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned c = Unit(text[i]);
        if (i == 0 && c == '-') {
            // The sign is only remembered here and applied at the end, so the digits after the
            // point can be added the same way for both signs.
            negative = true;
        } else if (c == '.' && !fraction) {
            fraction = true;
        } else if (IsDigit(c)) {
            if (fraction) {
                value += double(c - '0') * weight;
                weight /= 10.0;
            } else {
                value = value * 10.0 + double(c - '0');
            }
        } else {
            return false;
        }
    }
    out = negative ? -value : value;
    return true;
}

template <typename Str>
Str Trim(const Str& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsAsciiSpace(Unit(text[begin])))
        ++begin;
    // The test against begin stops the scan for text that is all white space: both indexes then
    // equal the size, and substr gives an empty string.
    while (end > begin && IsAsciiSpace(Unit(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

template <typename Str>
Str ToUpper(Str text)
{
    for (auto& c : text)
        c = ToUpperAscii(c);
    return text;
}

template <typename Str>
Str ToLower(Str text)
{
    for (auto& c : text)
        c = ToLowerAscii(c);
    return text;
}

// Three-way comparison of two ranges, optionally folding ASCII case.
template <typename Char>
int CompareRanges(const Char* a, std::size_t na, const Char* b, std::size_t nb, bool ignoreCase)
{
    // The shared length is compared first; if it is equal, the shorter range sorts first, so "ab"
    // comes before "abc".
    const std::size_t n = na < nb ? na : nb;
    for (std::size_t i = 0; i < n; ++i) {
        // Folding to lower rather than upper case decides where the characters between 'Z' and 'a'
        // sort: '_' (95) comes before 'b' (98), but would come after 'B' (66).
        const Char ca = ignoreCase ? ToLowerAscii(a[i]) : a[i];
        const Char cb = ignoreCase ? ToLowerAscii(b[i]) : b[i];
        if (ca != cb)
            return Unit(ca) < Unit(cb) ? -1 : 1;
    }
    return na < nb ? -1 : (na > nb ? 1 : 0);
}

// The "C" locale, independent of whatever the process locale may become.
locale_t CLocale()
{
    // Created once, on the first call, and kept for the life of the process. It is null if
    // newlocale fails, which StringToFloat checks before using it.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return locale;
}

} // namespace

// --- parsing -------------------------------------------------------------------------

bool StringToBool(const std::string& text, bool& out, bool def)
{
    // Only the words are matched through the lowered copy. Nothing is trimmed, so " true" stores
    // def and returns false.
    const std::string lower = ToLower(text);
    if (lower == "true" || text == "1") {
        out = true;
        return true;
    }
    if (lower == "false" || text == "0") {
        out = false;
        return true;
    }
    out = def;
    return false;
}

bool StringToInt(const std::string& text, int& out, int def)
{
    // Hex is tried first because the decimal scan would read "0x1F" as 0. A failed try leaves out
    // alone, so the decimal path starts clean.
    if (HexStringToInt(text, out))
        return true;

    const char* p = text.c_str();
    while (IsAsciiSpace(Unit(*p)))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';

    // The magnitude saturates just past the int range; only the range test needs it.
    constexpr std::int64_t kLimit = std::int64_t(std::numeric_limits<int>::max()) + 2;
    std::int64_t magnitude = 0;
    for (; IsDigit(Unit(*p)); ++p) {
        magnitude = magnitude * 10 + (*p - '0');
        // Clamping at 2147483649 keeps any number of digits from overflowing 64 bits, yet stays
        // out of range with either sign. "-2147483648" is not clamped and is accepted.
        if (magnitude > kLimit)
            magnitude = kLimit;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        out = def;
        return false;
    }
    out = static_cast<int>(value);
    return true;
}

bool HexStringToInt(const std::string& text, int& out)
{
    if (text.size() < 2 || text[0] != '0' || text[1] != 'x')
        return false;
    // Earlier digits are pushed out at the top as more arrive, and the final cast reads the 32
    // bits as signed: "0xFFFFFFFF" gives -1.
    std::uint32_t value = 0;
    for (std::size_t i = 2; i < text.size(); ++i) {
        const int d = HexDigit(Unit(text[i]));
        if (d < 0)
            break;
        value = value * 16u + std::uint32_t(d);
    }
    out = static_cast<int>(value);
    return true;
}

bool StringToFloat(const std::string& text, float& out, float def)
{
    // strtod sets errno on a range error but does not clear it on success, so a value left by an
    // earlier call would be mistaken for one.
    errno = 0;
    const locale_t cLocale = CLocale();
    const double value = cLocale != locale_t(nullptr) ? strtod_l(text.c_str(), nullptr, cLocale)
                                                      : std::strtod(text.c_str(), nullptr);
    // ERANGE can also report a number too small for a double. The infinity test lets that one
    // through as zero or a tiny value, and refuses only overflow.
    if (errno == ERANGE && std::isinf(value)) {
        out = def;
        return false;
    }
    // Converting a double outside the float range is undefined, so infinity is chosen explicitly.
    // "1e39" therefore gives infinity and true, while "1e400" overflows the double itself and
    // gives def and false.
    if (std::fabs(value) > double(std::numeric_limits<float>::max()))
        out = value > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    else
        out = static_cast<float>(value);
    return true;
}

bool StringToIntStrict(const std::string& text, int& out)
{
    return IntStrict(text, out);
}

bool StringToIntStrict(const std::wstring& text, int& out)
{
    return IntStrict(text, out);
}

bool StringToDoubleStrict(const std::string& text, double& out)
{
    return DoubleStrict(text, out);
}

bool StringToDoubleStrict(const std::wstring& text, double& out)
{
    return DoubleStrict(text, out);
}

bool StringToWholeNumber(const std::string& text, int& out)
{
    const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    std::size_t i = 0;
    while (i < text.size() && space(text[i]))
        ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    const std::size_t digits = i;
    long long value = 0;
    // Stopping above 2147483648 keeps value far from overflow however long the text is. That one
    // magnitude is let through because it is valid with a minus sign; without one, the last range
    // test refuses it.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if ((value = value * 10 + (text[i] - '0')) > 2147483648LL)
            return false;
    // No digit was read, as in an empty text or a lone "+".
    if (i == digits)
        return false;
    while (i < text.size() && space(text[i]))
        ++i;
    if (negative)
        value = -value;
    // Anything left after the trailing white space, such as the 'a' in "42a", refuses the text.
    // Since out is written only after this test, a failure leaves the caller's value in place.
    if (i != text.size() || value > 2147483647LL)
        return false;
    out = static_cast<int>(value);
    return true;
}

// --- formatting ----------------------------------------------------------------------

std::string StrFormat(const char* format, ...)
{
    // The index moves before use, so each call on a thread takes the buffer after the one used by
    // the call before it.
    tStrFormatIndex = (tStrFormatIndex + 1) % kStrFormatBufferCount;
    char* buffer = tStrFormatBuffers[tStrFormatIndex];
    buffer[0] = '\0';
    if (format == nullptr)
        return std::string();

    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer, kStrFormatBufferSize, format, args);
    va_end(args);
    // A negative count means formatting failed and the buffer cannot be relied on. A count beyond
    // the buffer size needs no handling, as vsnprintf has already cut and terminated the text.
    if (written < 0)
        buffer[0] = '\0';
    return std::string(buffer);
}

std::string FormatToString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Kept in a local so that va_end runs before the return.
    std::string text = VFormatToString(format, args);
    va_end(args);
    return text;
}

// Formats into a small local buffer first, which also yields the full length, and formats again
// into a string of that size only when the text did not fit. The caller must not read args again
// afterwards without a new va_start or va_copy.
std::string VFormatToString(const char* format, va_list args)
{
    if (format == nullptr)
        return std::string();

    char local[kFormatLocalSize];
    va_list first;
    // vsnprintf uses up the list it is given, so the first pass works on a copy and args stays
    // fresh for the second.
    va_copy(first, args);
    const int length = std::vsnprintf(local, sizeof local, format, first);
    va_end(first);
    if (length < 0)
        return std::string();
    // A length of 159 still fits with its terminator; at 160 the text was cut and the second pass
    // is needed.
    if (std::size_t(length) < sizeof local)
        return std::string(local);

    std::string text(std::size_t(length), '\0');
    // The extra byte is the string's own terminator position, where vsnprintf writes its final
    // null.
    std::vsnprintf(&text[0], text.size() + 1, format, args);
    // Ends the text at the first null character, for instance one printed by %c, just as the short
    // path does.
    text.resize(std::strlen(text.c_str()));
    return text;
}

std::wstring FormatThousands(int value)
{
    if (value < 0)
        return std::wstring();
    const std::string digits = std::to_string(value);
    std::wstring text;
    text.reserve(digits.size() + digits.size() / 3);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever the digits still to come are a multiple of three. "1234567"
        // gets one at index 1 (6 left) and index 4 (3 left); i > 0 prevents a leading comma in
        // "123456".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += L',';
        text += wchar_t(digits[i]);
    }
    return text;
}

std::string URLEncode(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        // '%' and '+' are escaped themselves because they carry meaning in the output: a literal
        // plus becomes "%2B" and cannot be confused with an encoded space.
        case '\t': case '\n': case '\r': case '%': case '&': case '+': case '?':
            encoded += '%';
            encoded += kHex[Unit(c) >> 4];
            encoded += kHex[Unit(c) & 15];
            break;
        case ' ':
            encoded += '+';
            break;
        default:
            // All other bytes, including '/', '=' and those above 127, are copied as they are.
            encoded += c;
        }
    }
    return encoded;
}

// --- case, trimming, searching, comparing ------------------------------------------------

std::string StringToUpper(const std::string& text)
{
    return ToUpper(text);
}

std::wstring StringToUpper(const std::wstring& text)
{
    return ToUpper(text);
}

std::string StringToLower(const std::string& text)
{
    return ToLower(text);
}

std::wstring StringToLower(const std::wstring& text)
{
    return ToLower(text);
}

std::string TrimString(const std::string& text)
{
    return Trim(text);
}

std::wstring TrimString(const std::wstring& text)
{
    return Trim(text);
}

int StrFindNoCase(const std::string& text, const std::string& pattern)
{
    // The length test must come before the subtraction below, which would wrap around for a
    // pattern longer than the text.
    if (text.empty() || pattern.size() > text.size())
        return -1;
    const std::size_t last = text.size() - pattern.size();
    for (std::size_t start = 0; start <= last; ++start) {
        std::size_t i = 0;
        while (i < pattern.size() && ToLowerAscii(text[start + i]) == ToLowerAscii(pattern[i]))
            ++i;
        if (i == pattern.size())
            return static_cast<int>(start);
    }
    return -1;
}

bool StrStartsWithNoCase(const std::string& text, const std::string& prefix, int n)
{
    for (std::size_t i = 0; int(i) < n; ++i) {
        // Tested before the end of text, so that a text and prefix ending together count as a
        // match: "ab" starts with "ab" even for n = 5.
        if (i == prefix.size())
            return true;
        if (i == text.size())
            return false;
        if (ToLowerAscii(text[i]) != ToLowerAscii(prefix[i]))
            return false;
    }
    return true;
}

bool StringLess::operator()(const char* a, const char* b) const
{
    // A null pointer is ordered as an empty string, so null and "" are equivalent keys.
    if (a == nullptr)
        a = "";
    if (b == nullptr)
        b = "";
    return CompareRanges(a, std::strlen(a), b, std::strlen(b), mIgnoreCase) < 0;
}

// Compares by stored size, so embedded null characters count here, whereas the pointer overload
// stops at the first one.
bool StringLess::operator()(const std::string& a, const std::string& b) const
{
    return CompareRanges(a.data(), a.size(), b.data(), b.size(), mIgnoreCase) < 0;
}

bool StringLess::operator()(const std::wstring& a, const std::wstring& b) const
{
    return CompareRanges(a.data(), a.size(), b.data(), b.size(), mIgnoreCase) < 0;
}

// Walks both paths with separate indexes, since skipped separators can put them at different
// positions. Separators are skipped before the end test, so "a/" equals "a".
bool PathsEqual(const std::string& a, const std::string& b)
{
    std::size_t i = 0;
    std::size_t j = 0;
    for (;;) {
        while (i < a.size() && IsSeparator(a[i]))
            ++i;
        while (j < b.size() && IsSeparator(b[j]))
            ++j;
        if (i == a.size() || j == b.size())
            return i == a.size() && j == b.size();
        if (ToLowerAscii(a[i]) != ToLowerAscii(b[j]))
            return false;
        ++i;
        ++j;
    }
}

// Must drop and fold exactly what PathsEqual ignores; a change to one without the other would give
// equal paths different keys.
std::string PathKey(const std::string& path)
{
    std::string key;
    key.reserve(path.size());
    for (const char c : path)
        if (!IsSeparator(c))
            key += ToLowerAscii(c);
    return key;
}

// --- 8-bit and wide text -------------------------------------------------------------

std::wstring StringToWString(const std::string& text)
{
    std::wstring wide(text.size(), L'\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        wide[i] = wchar_t(Unit(text[i]));
    return wide;
}

std::string WStringToString(const std::wstring& text)
{
    std::string narrow(text.size(), '\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned unit = Unit(text[i]);
        // A unit such as 0x20AC has no one-byte form, and the text is given up rather than
        // returned with a character altered.
        if (unit > 255)
            return std::string();
        narrow[i] = char(static_cast<unsigned char>(unit));
    }
    return narrow;
}

void UnescapeNewlines(std::wstring& text)
{
    // One pass: each backslash-n pair and each pair of spaces collapses into one unit;
    // the unit after a collapsed pair starts afresh.
    std::size_t write = 0;
    // Every step writes one unit and reads one or two, so write never overtakes read and no unread
    // text is overwritten.
    std::size_t read = 0;
    const std::size_t size = text.size();
    while (read < size) {
        const wchar_t c = text[read];
        // Keeps the look at the next unit inside the text; the last unit is copied as it stands.
        if (read + 1 < size) {
            const wchar_t next = text[read + 1];
            if (c == L'\\' && next == L'n') {
                text[write++] = L'\n';
                read += 2;
                continue;
            }
            if (c == L' ' && next == L' ') {
                text[write++] = L' ';
                read += 2;
                continue;
            }
        }
        text[write++] = c;
        ++read;
    }
    // Cuts off the old units left behind the shortened text.
    text.resize(write);
}

// --- tokens --------------------------------------------------------------------------

void SplitString(const std::string& text, std::vector<std::string>& list,
                 const std::string& delimiters)
{
    // Each round skips delimiters, then takes the run up to the next one. With ",", the text
    // "a,,b," appends "a" and "b", and the delimiter at the end finds no further run and returns.
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t begin = text.find_first_not_of(delimiters, pos);
        if (begin == std::string::npos)
            return;
        std::size_t end = text.find_first_of(delimiters, begin);
        if (end == std::string::npos)
            end = text.size();
        list.push_back(text.substr(begin, end - begin));
        pos = end;
    }
}

std::vector<std::string> SplitString(const std::string& text, const std::string& delimiters)
{
    std::vector<std::string> list;
    SplitString(text, list, delimiters);
    return list;
}

// The cursor stops on the delimiter without passing it. Unless the delimiter is itself a skipped
// blank, the caller must step over it before the next call, which would otherwise return true with
// an empty token and stay put.
bool ReadToken(std::string& out, const char*& cursor, char delimiter)
{
    if (cursor == nullptr)
        return false;
    // Signed bytes: 0x80-0xFF count as below 32, as blanks before a token and as its end.
    while (*cursor != '\0' && static_cast<signed char>(*cursor) <= 32)
        ++cursor;
    if (*cursor == '\0')
        return false;
    out.clear();
    // A space is 32 and so belongs to the token unless it is the delimiter: with ',' the text "a
    // b,c" gives "a b". A tab ends the token in either case.
    while (*cursor != '\0' && static_cast<signed char>(*cursor) >= 32 && *cursor != delimiter)
        out += *cursor++;
    return true;
}

const char* SkipParentPrefix(const char* text)
{
    if (text == nullptr || text[0] != '.' || text[1] != '.')
        return text;
    // Never past the terminator of a bare "..".
    return text[2] != '\0' ? text + 3 : text + 2;
}

// --- paths ---------------------------------------------------------------------------

std::string GetFileName(const std::string& path, bool withoutExtension)
{
    const std::size_t sep = path.find_last_of("/\\");
    const std::size_t begin = sep == std::string::npos ? 0 : sep + 1;
    if (withoutExtension) {
        const std::size_t dot = path.rfind('.');
        // A '.' before begin belongs to a folder name: in "v1.2/readme" it is ignored and the
        // result is "readme".
        if (dot != std::string::npos && dot >= begin)
            return path.substr(begin, dot - begin);
    }
    return path.substr(begin);
}

std::string GetFileDir(const std::string& path, bool withSeparator)
{
    const std::size_t sep = path.find_last_of("/\\");
    if (sep == std::string::npos)
        return std::string();
    // For a file directly under the root, such as "/a", this gives "/" with the separator and an
    // empty string without it.
    return path.substr(0, withSeparator ? sep + 1 : sep);
}

std::string GetFileExtension(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    return dot == std::string::npos ? path : path.substr(dot + 1);
}

std::string RemoveExtension(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    // The test for index 0 has to come first, as it protects the read of the character before the
    // dot.
    if (dot == std::string::npos || dot == 0 || path[dot - 1] == '.')
        return path;
    return path.substr(0, dot);
}

// Removes a single separator, so "a//" becomes "a/" and "/" becomes empty.
std::string RemoveTrailingSlash(const std::string& path)
{
    if (!path.empty() && IsSeparator(path.back()))
        return path.substr(0, path.size() - 1);
    return path;
}

std::string AddTrailingSlash(const std::string& path, bool backslash)
{
    // An empty path stays empty, because a separator alone would turn it into the root.
    if (path.empty() || IsSeparator(path.back()))
        return path;
    return path + (backslash ? '\\' : '/');
}

void NormalizePath(std::string& path)
{
    // Paths without these pairs come back untouched, keeping their own separators and any doubled
    // ones.
    if (path.find("./") == std::string::npos && path.find(".\\") == std::string::npos)
        return;

    std::vector<std::string> parts;
    SplitString(path, parts, "\\/");
    std::size_t i = 0;
    while (i < parts.size()) {
        if (parts[i] == ".") {
            parts.erase(parts.begin() + std::ptrdiff_t(i));
        } else if (parts[i] == ".." && i > 0 && parts[i - 1] != "..") {
            parts.erase(parts.begin() + std::ptrdiff_t(i - 1), parts.begin() + std::ptrdiff_t(i + 1));
            --i; // the part that moved into i - 1 is looked at next
        } else {
            ++i;
        }
    }

    std::string joined;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        if (k > 0)
            joined += '\\';
        joined += parts[k];
    }
    path = joined;
}

std::string ResolveRelativePath(const std::string& path, const std::string& base)
{
    const auto hasDrive = [](const std::string& s) { return s.size() > 1 && s[1] == ':'; };
    if (hasDrive(path))
        return path;
    const bool baseHasDrive = hasDrive(base);
    if (!path.empty() && path[0] == '/' && !baseHasDrive)
        return path;

    // One backslash in either input makes it the separator of the whole result; the last loop
    // converts the others.
    const char sep = (path.find('\\') != std::string::npos || base.find('\\') != std::string::npos)
                         ? '\\'
                         : '/';

    // The drive is set aside so that climbing with ".." can never remove it.
    std::string drive;
    std::string r = base;
    if (baseHasDrive) {
        drive = r.substr(0, 2);
        r.erase(0, 2);
    }
    if (!r.empty() && !IsSeparator(r.back()))
        r += sep;

    std::string rest = path;
    // Moves leading parts of rest onto r, which is either empty or ends in a separator. "../b.txt"
    // against "/x/a" starts with r = "/x/a/", drops "a/" and gives "/x/b.txt". Once r is empty
    // there is nothing left to climb, and the remaining ".." parts stay in rest.
    while (!r.empty()) {
        const std::size_t cut = rest.find_first_of("/\\");
        if (cut == std::string::npos)
            break;
        const std::string part = rest.substr(0, cut);
        rest.erase(0, cut + 1);

        if (part == "..") {
            if (r.size() == 1)
                continue; // the root has no parent: ".." stays at it
            // r ends in a separator; look at its last folder.
            const std::size_t prev = r.find_last_of("/\\", r.size() - 2);
            const std::size_t from = prev == std::string::npos ? 0 : prev + 1;
            // A base that already ends in ".." cannot be shortened, so another is added: "../"
            // becomes "../../".
            if (r.compare(from, r.size() - 1 - from, "..") == 0) {
                r += "..";
                r += sep;
            } else if (prev == std::string::npos) {
                r.clear();
            } else {
                r.erase(prev + 1);
            }
        } else if (part.empty()) {
            // An empty part means rest began with a separator, so the base folders give way to the
            // root: "/data/x" against "C:/game" gives "C:/data/x".
            r.assign(1, sep);
            break;
        } else if (part != ".") {
            r += part;
            r += sep;
            // Only leading dots are resolved. After the first ordinary part the rest is appended
            // as written, including any later "..".
            break;
        }
    }

    std::string result = drive + r + rest;
    const char from = sep == '/' ? '\\' : '/';
    for (char& c : result) {
        if (c == from)
            c = sep;
    }
    return result;
}

// If the working folder is empty, the path comes back unresolved, with only its separators made
// uniform.
std::string ResolveAgainstCurrentDir(const std::string& path)
{
    return ResolveRelativePath(path, GetWorkingFolder());
}

std::string GetRelativePath(const std::string& base, const std::string& target)
{
    std::size_t common = 0;
    while (common < base.size() && common < target.size() &&
           ToLowerAscii(base[common]) == ToLowerAscii(target[common]))
        ++common;
    if (common == 0)
        return std::string();

    // The nearest separator of target at or before the end of the common prefix.
    std::size_t sep = std::string::npos;
    // Starts at the end of the prefix itself, not one before it, so that base "C:\game" and target
    // "C:\game\data" meet at the separator after "game". target cannot be empty here, since common
    // is above 0.
    for (std::size_t i = (common < target.size() ? common : target.size() - 1) + 1; i-- > 0;) {
        if (IsSeparator(target[i])) {
            sep = i;
            break;
        }
    }
    const std::string remainder = sep == std::string::npos ? target : target.substr(sep + 1);

    // One "..\" per separator of base past that position; doubled separators count once.
    std::string up;
    const std::size_t start = sep == std::string::npos ? 0 : sep + 1;
    // If base has a separator at the same position, it belongs to the common part and must not
    // count as a folder to climb.
    bool previousWasSeparator = sep != std::string::npos && sep < base.size() && IsSeparator(base[sep]);
    for (std::size_t i = start; i < base.size(); ++i) {
        const bool isSep = IsSeparator(base[i]);
        // For base "C:\g\a\" and target "C:\g\b\x" the common part ends at index 4; the one
        // separator after "a" adds one step, giving ".\..\b\x".
        if (isSep && !previousWasSeparator)
            up += "..\\";
        previousWasSeparator = isSep;
    }
    return ".\\" + up + remainder;
}

std::string GetWorkingFolder()
{
    return platform::CurrentDirectory();
}

std::string GetExeFolder()
{
    const std::string exe = platform::ExecutablePath();
    return exe.empty() ? std::string() : GetFileDir(exe, false);
}

} // namespace Brio

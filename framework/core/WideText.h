#pragma once
// The program's UTF-8 / UTF-16 codec.

#include <cstddef>
#include <string>

// The program's one UTF-8 / UTF-16 codec. Wide text holds UTF-16 code units; 8-bit text is one
// byte per character (0-255). Every conversion between UTF-8 and wide text goes through here:
// the window system's text, the profile files, the data-file readers.
namespace Brio {

// What one UTF-8 sequence may be besides a standard one (one to four bytes, at most U+10FFFF,
// no encoded surrogate, no over-long form).
enum Utf8Options : unsigned {
    kUtf8Standard = 0,
    // An encoded surrogate (ED A0 80 ...) is a character: the form lone surrogates take in
    // the profile files.
    kUtf8AllowSurrogates = 1,
    // The old forms of the data files: five-byte sequences (lead 111110xx) and values above
    // U+10FFFF.
    kUtf8AllowOldForms = 2,
    // U+FFFE and U+FFFF are errors.
    kUtf8RefuseNonCharacters = 4,
};

// Decodes one UTF-8 sequence from at most `available` bytes. True with the code point and the
// bytes it took. False for an invalid sequence (a bad lead or continuation byte, a cut
// sequence, an over-long form, a value the options refuse), with `used` the bytes up to and
// including the one that showed it invalid; 0 only when nothing was available.
bool DecodeUtf8Sequence(const unsigned char* bytes, std::size_t available, unsigned options,
                        char32_t& codePoint, std::size_t& used);

// One character of a data file as one 16-bit unit, by the UTF text reader's rules: the old
// forms are accepted, U+FFFE and U+FFFF refused, a character above U+FFFF becomes U+FFFD.
// True with the character and the bytes it took; false as DecodeUtf8Sequence.
bool DecodeUtf8(const unsigned char* bytes, int available, wchar_t& character, int& used);

// Appends the UTF-8 bytes of one code point (at most 0x10FFFF; surrogates are encoded as they
// stand).
void AppendUtf8(std::string& out, unsigned long codePoint);

// Appends one code point as UTF-16 units: a surrogate pair above U+FFFF.
void AppendUtf16(std::wstring& out, char32_t codePoint);

// Wide text as UTF-8. A surrogate pair becomes one four-byte sequence; a lone surrogate becomes
// U+FFFD, or its own three-byte sequence with keepLoneSurrogates. A unit above U+FFFF (not a
// UTF-16 unit) is taken as the code point it names; one above U+10FFFF becomes U+FFFD.
std::string Utf16ToUtf8(const std::wstring& text, bool keepLoneSurrogates = false);

// UTF-8 as wide text; every byte that does not start a valid sequence becomes one U+FFFD.
std::wstring Utf8ToUtf16(const std::string& text);

// UTF-8 as wide text, accepting encoded surrogates (what Utf16ToUtf8 writes with
// keepLoneSurrogates); false on any invalid sequence.
bool Utf8ToUtf16Strict(const std::string& bytes, std::wstring& text);

// 8-bit text (each byte a character 0-255) as UTF-8.
std::string Latin1ToUtf8(const std::string& text);

// A message as UTF-8 whatever its parts were: what is UTF-8 already (paths, the game's texts)
// stays as it is, and each byte that starts no valid sequence is taken as the character of
// its value (0-255), so that 8-bit text and stray bytes of a damaged file come out readable.
std::string ValidUtf8(const std::string& text);

} // namespace Brio

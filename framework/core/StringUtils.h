#pragma once
// Text, number and path functions shared by the whole framework.
//
// Everything here behaves as the "C" locale defines it, whatever the process locale:
// case conversion touches only the ASCII letters, white space is the ASCII set
// (space, \t, \n, \v, \f, \r), and 8-bit <-> wide conversion maps bytes 0-255 to the
// code units 0-255. Wide text holds UTF-16 code units.

#include <cstdarg>
#include <string>
#include <vector>

#ifndef BRIO_PRINTF_FORMAT
#if defined(__GNUC__)
#define BRIO_PRINTF_FORMAT(fmt, first) __attribute__((format(printf, fmt, first)))
#else
#define BRIO_PRINTF_FORMAT(fmt, first)
#endif
#endif

namespace Brio {

// --- parsing -------------------------------------------------------------------------
// Each returns whether the text was accepted and writes the value (or the stated
// fallback) through the out-parameter.

// "true"/"false" in any letter case, or exactly "1"/"0"; anything else stores def.
bool StringToBool(const std::string& text, bool& out, bool def);

// "0x" + hex digits (see HexStringToInt); otherwise leading white space, an optional sign
// and decimal digits up to the first other character (no digits: 0). A decimal value
// outside the 32-bit int range stores def and returns false.
bool StringToInt(const std::string& text, int& out, int def);

// Text beginning with "0x" (lower-case x): the hex digits after it up to the first other
// character, modulo 2^32 ("0x" alone: 0). Other text returns false and leaves out as it was.
bool HexStringToInt(const std::string& text, int& out);

// White space, sign, digits, decimal point, exponent (text without a number gives 0).
// A number beyond the range of a double stores def and returns false.
bool StringToFloat(const std::string& text, float& out, float def);

// An optional leading '-' and decimal digits; hex digits follow when the character at
// index 1 is 'x' or 'X' and the value so far is 0 ("0x1F", "-x1F"). Modulo 2^32.
// Empty text or any other character: out = 0, false.
bool StringToIntStrict(const std::string& text, int& out);
bool StringToIntStrict(const std::wstring& text, int& out);

// An optional leading '-', decimal digits, optionally one '.' and more digits; no
// exponent, no white space. Anything else: out = 0, false.
bool StringToDoubleStrict(const std::string& text, double& out);
bool StringToDoubleStrict(const std::wstring& text, double& out);

// A whole number as a data file writes it: white space around an optional sign and decimal
// digits, nothing else, within the int range. Anything else leaves out as it was: false.
bool StringToWholeNumber(const std::string& text, int& out);

// --- formatting ----------------------------------------------------------------------

// printf-style formatting through the calling thread's four rotating 2048-byte buffers;
// a text longer than 2047 characters is cut there.
std::string StrFormat(const char* format, ...) BRIO_PRINTF_FORMAT(1, 2);

// printf-style formatting of a text of any length.
std::string FormatToString(const char* format, ...) BRIO_PRINTF_FORMAT(1, 2);
std::string VFormatToString(const char* format, va_list args) BRIO_PRINTF_FORMAT(1, 0);

// Decimal digits grouped by "," in threes from the right ("1,234,567"); empty when negative.
std::wstring FormatThousands(int value);

// Tab, newline, carriage return, '%', '&', '+' and '?' become "%XX"; a space becomes '+'.
std::string URLEncode(const std::string& text);

// --- case, trimming, searching, comparing ------------------------------------------------

std::string StringToUpper(const std::string& text);
std::wstring StringToUpper(const std::wstring& text);
std::string StringToLower(const std::string& text);
std::wstring StringToLower(const std::wstring& text);

// A copy without leading and trailing white space.
std::string TrimString(const std::string& text);
std::wstring TrimString(const std::wstring& text);

// Index of the first case-insensitive occurrence of pattern in text, or -1. An empty
// pattern is found at 0 in a non-empty text and not at all in an empty one.
int StrFindNoCase(const std::string& text, const std::string& pattern);

// Whether text starts with the first n characters of prefix, ignoring case. True when
// n <= 0 or when prefix ends first; false when text ends before prefix does.
bool StrStartsWithNoCase(const std::string& text, const std::string& prefix, int n);

// Strict weak ordering for maps keyed by text. With ignore-case (the default) ASCII
// letters compare as lower case; otherwise by unsigned byte or code-unit value.
struct StringLess
{
    explicit StringLess(bool ignoreCase = true) : mIgnoreCase(ignoreCase) {}

    bool operator()(const char* a, const char* b) const;
    bool operator()(const std::string& a, const std::string& b) const;
    bool operator()(const std::wstring& a, const std::wstring& b) const;

    bool mIgnoreCase;
};

// Case-insensitive comparison that skips every '/' and '\' in either path on its own:
// "data/a.png", "DATA\A.PNG" and "dataa.png" are all equal.
bool PathsEqual(const std::string& a, const std::string& b);
// The path lowered and without separators: two paths are PathsEqual exactly when their keys
// are equal, so the key indexes paths in a hash table.
std::string PathKey(const std::string& path);

// --- 8-bit and wide text -------------------------------------------------------------

// Each byte 0-255 becomes the code unit of the same value.
std::wstring StringToWString(const std::string& text);

// Each code unit 0-255 becomes the byte of the same value; any unit above 255 makes the
// whole result empty.
std::string WStringToString(const std::wstring& text);

// In place: each backslash followed by 'n' becomes a line feed, and every pair of
// adjacent spaces loses its second one (a run of n spaces keeps ceil(n / 2)).
void UnescapeNewlines(std::wstring& text);

// --- tokens --------------------------------------------------------------------------

// Appends to list every maximal run of characters not in delimiters; never an empty one.
void SplitString(const std::string& text, std::vector<std::string>& list,
                 const std::string& delimiters);

// The same, returning the runs.
std::vector<std::string> SplitString(const std::string& text, const std::string& delimiters);

// Skips bytes up to 32 (bytes 0x80-0xFF included), then copies bytes from 32 to 127 that
// differ from delimiter into out. The cursor is left on the byte that ended the token.
// False for a null cursor or when only skipped bytes remain.
bool ReadToken(std::string& out, const char*& cursor, char delimiter);

// Past a leading ".." and the separator after it; otherwise text itself.
const char* SkipParentPrefix(const char* text);

// --- paths (separators '/' and '\') ------------------------------------------------------

// The text after the last separator (the whole path without one). The separator is '\'
// when its last occurrence lies right of the last '/', else '/'. withoutExtension drops
// everything from the last '.' when that '.' follows the separator.
std::string GetFileName(const std::string& path, bool withoutExtension);

// The text up to the last separator (chosen as in GetFileName), including it when
// withSeparator is set; empty without a separator.
std::string GetFileDir(const std::string& path, bool withSeparator);

// The text after the last '.'; the whole path when there is none.
std::string GetFileExtension(const std::string& path);

// The text before the last '.'; the whole path when there is none, when it is the first
// character or when it directly follows another '.'.
std::string RemoveExtension(const std::string& path);

std::string RemoveTrailingSlash(const std::string& path);

// Appends '\' (backslash set) or '/' unless the path is empty or ends in a separator.
std::string AddTrailingSlash(const std::string& path, bool backslash);

// In place, only for paths holding "./" or ".\": drops empty and "." parts, resolves
// ".." against the part before it, and joins the parts with '\'.
void NormalizePath(std::string& path);

// Resolves the leading "." and ".." parts of a relative path against a base folder.
// A path with a drive letter, and an absolute POSIX path against a base without a drive
// letter, are returned unchanged.
std::string ResolveRelativePath(const std::string& path, const std::string& base);

// ResolveRelativePath(path, GetWorkingFolder()).
std::string ResolveAgainstCurrentDir(const std::string& path);

// target written relative to base as ".\" + "..\" per folder of base past the common
// prefix + the rest of target; empty when the two share no prefix. Right when target
// lies inside base or base ends with a separator.
std::string GetRelativePath(const std::string& base, const std::string& target);

// The current working folder; empty when it cannot be read.
std::string GetWorkingFolder();

// The folder of the running executable without a trailing separator; empty when unknown.
std::string GetExeFolder();

} // namespace Brio

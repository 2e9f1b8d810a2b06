/*
 * Turns an XML document into start tags, texts and end tags, one for each successful NextElement
 * call. An open call loads the whole document first; mState then leads from item to item: 0 looks
 * for the next '<', 2 reads what follows a start tag, and 1 supplies the end tag of an element
 * closed by '/'. Names and attribute values are pointers into the loaded bytes, ended by the NULs
 * that Cut writes, so a check of the whole document has to come before the first item. After Fail,
 * NextElement gives nothing more until another document is opened.
 */
#include "framework/files/XMLParser.h"

#include "framework/files/LargeRead.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstring>

#include <string.h> // memmem

namespace Brio {

namespace {

// A text is read in runs of at most this many characters, with the large-read stop check
// between them: a text of millions of characters is not read whole by a program that is ending.
constexpr int kTextRun = 1 << 20;

inline bool IsSpace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Ends a tag name: '/', '>' or white space.
inline bool EndsTagName(unsigned char c)
{
    return c == '/' || c == '>' || IsSpace(c);
}

// Ends an attribute name: '=', space, CR or LF (a tab does not).
inline bool EndsAttributeName(unsigned char c)
{
    return c == '=' || c == ' ' || c == '\r' || c == '\n';
}

// A character reference's number: decimal, "0x" or "x" followed by hexadecimal digits.
// False when it does not fit in 32 bits.
bool ParseCharacterNumber(const char* text, long long& value)
{
    // For "x41" the value goes 4, then 4 * 16 + 1 = 65. The digits end at the first character that
    // is not hexadecimal.
    if (text[0] == 'x' || text[0] == 'X') {
        value = 0;
        for (const char* p = text + 1; std::isxdigit(static_cast<unsigned char>(*p)); ++p) {
            const int digit = std::isdigit(static_cast<unsigned char>(*p))
                                  ? *p - '0'
                                  : (std::toupper(static_cast<unsigned char>(*p)) - 'A' + 10);
            value = value * 16 + digit;
            // Tested after each digit, so the next multiplication by 16 starts from at most 32
            // bits and cannot overflow.
            if (value > 0xFFFFFFFFll)
                return false;
        }
        return true;
    }
    int number = 0;
    if (!StringToInt(text, number, 0))
        return false;
    value = number;
    return true;
}

} // namespace

// --- XMLElement ----------------------------------------------------------------------------

XMLElement::XMLElement() : mAttributes(StringLess(true)) {}

XMLElement::XMLElement(bool ignoreCase) : mAttributes(StringLess(ignoreCase)) {}

XMLElement::~XMLElement() = default;

// Case counts here, even in an element whose attribute names ignore it. An item without a name,
// such as a text, matches nothing.
bool XMLElement::NameIs(const char* text) const
{
    return mName && text && std::strcmp(mName, text) == 0;
}

bool XMLElement::GetAttribute(const char* name, const char*& value) const
{
    const auto it = mAttributes.find(name);
    if (it == mAttributes.end())
        return false;
    value = it->second;
    return true;
}

bool XMLElement::GetAttribute(const char* name, std::string& value) const
{
    const char* text = nullptr;
    if (!GetAttribute(name, text))
        return false;
    value = text;
    return true;
}

void XMLElement::SetAttribute(const char* name, const char* value)
{
    mAttributes[name] = value;
}

// Clears the entries but not the map's comparison, so an element reused for item after item keeps
// its treatment of case.
void XMLElement::Reset()
{
    mType = ELEMENT_NONE;
    mName = nullptr;
    mAttributes.clear();
    mValue.clear();
}

// --- XMLParser -----------------------------------------------------------------------------

XMLParser::XMLParser() = default;

XMLParser::~XMLParser() = default;

bool XMLParser::OpenFile(const std::string& path, int encoding, bool forceEncoding)
{
    const std::unique_ptr<ReadStream> stream = OpenDataStream(path);
    if (!stream) {
        CloseFailed("the file cannot be opened");
        return false;
    }
    return OpenStream(*stream, path, encoding, forceEncoding);
}

bool XMLParser::OpenStream(ReadStream& stream, const std::string& name, int encoding,
                           bool forceEncoding)
{
    // Everything that refers to the old bytes is dropped before the new document is read.
    mReader.Close();
    mData = nullptr;
    mSize = mPos = 0;
    ForgetLines();
    mReader.Open(stream, encoding);
    // Set after Open, so that the caller's encoding replaces one taken from a byte-order mark.
    if (forceEncoding)
        mReader.SetEncoding(encoding);
    mReader.LoadToMemory();
    mData = mReader.GetData();
    mSize = mReader.GetSize();
    mFileName = name;
    mFailed = false;
    mErrorText.clear();
    // It may still point into the previous document's bytes.
    mPendingEndName = "";
    mState = 0;
    // A file whose reading was stopped part way is not parsed: the program is ending, and the
    // part read may be a single text of millions of characters.
    if (mReader.WasStopped())
        Fail("the reading was stopped: the program is ending");
    // True even after a stopped read: the caller learns of that from HasFailed or from its first
    // NextElement.
    return true;
}

bool XMLParser::OpenMemory(const std::string& name, const void* bytes, std::size_t size,
                           int encoding, bool forceEncoding)
{
    // Sizes and positions are int; this limit keeps even the size plus one in range.
    if (size > 0x7FFFFFFE) {
        CloseFailed("the document is larger than 2 GB");
        return false;
    }
    MemoryStream stream(bytes, size);
    return OpenStream(stream, name, encoding, forceEncoding);
}

// Always returns false, so that a caller can fail and leave in one statement. Only the first
// reason is kept; after SetFailed the text stays empty.
bool XMLParser::Fail(const char* reason)
{
    if (!mFailed)
        mErrorText = reason;
    mFailed = true;
    return false;
}

void XMLParser::CloseFailed(const char* reason)
{
    mReader.Close();
    mData = nullptr;
    mSize = mPos = 0;
    ForgetLines();
    // Cleared first, or Fail would keep the reason of an earlier failure.
    mFailed = false;
    Fail(reason);
}

void XMLParser::ForgetLines()
{
    mCutLineFeeds.clear();
    mCountedTo = 0;
    mLineFeedsSeen = 0;
}

void XMLParser::Cut(int index)
{
    // A line feed has to be noted before it is overwritten, or GetLineNumber would lose a line.
    // Inserting at the upper bound keeps the list sorted for the binary searches there.
    if (index >= 0 && index < mSize && mData[index] == '\n')
        mCutLineFeeds.insert(std::upper_bound(mCutLineFeeds.begin(), mCutLineFeeds.end(), index), index);
    mReader.SetByte(index, 0);
}

int XMLParser::Find(unsigned char c, int from) const
{
    // Callers may pass the index after the last byte. A negative mSize - from would turn into a
    // huge length.
    if (from >= mSize)
        return -1;
    const void* hit = std::memchr(mData + from, c, static_cast<std::size_t>(mSize - from));
    return hit ? static_cast<int>(static_cast<const unsigned char*>(hit) - mData) : -1;
}

int XMLParser::FindCommentEnd(int from) const
{
    if (from >= mSize)
        return -1;
    const void* hit = memmem(mData + from, static_cast<std::size_t>(mSize - from), "-->", 3);
    // The hit is the first '-', so 2 more gives the '>': a match at 10 returns 12.
    return hit ? static_cast<int>(static_cast<const unsigned char*>(hit) - mData) + 2 : -1;
}

bool XMLParser::NextElement(XMLElement* element)
{
    if (!element)
        return false;
    // Emptied before the failure test, so that a false return there leaves no earlier item in the
    // element.
    element->Reset();
    // A failed read stays failed: what follows the fault is not read as items.
    if (!mData || mFailed)
        return false;
    // Tags are read byte by byte: only one byte per character or UTF-8 can be read.
    const int encoding = mReader.GetEncoding();
    if (encoding != UTF_ENCODING_UTF8 && encoding != UTF_ENCODING_8BIT &&
        encoding != UTF_ENCODING_UTF8_BOM)
        return Fail("the text is neither UTF-8 nor one byte per character");
    // Texts and end tags lead back to state 0, so text after an end tag is not reported: in
    // "<a>x<b/>y</a>" the y is passed over.
    switch (mState) {
    case 1: return ReadEndTag(element);
    case 2: return ReadText(element);
    default: return ReadTag(element);
    }
}

bool XMLParser::ReadTag(XMLElement* element)
{
    // Everything up to the next '<' is passed over.
    const int open = Find('<', mPos);
    // No further tag is the normal end of the input: false without Fail.
    if (open < 0) {
        mPos = mSize;
        return false;
    }
    mPos = open + 1;

    // Each pass starts just after a '<'. Instructions and comments are skipped here until another
    // kind of tag is met.
    for (;;) {
        if (mPos >= mSize)
            return Fail("the file ends inside a tag");
        const unsigned char kind = mData[mPos];
        if (kind == '?' || kind == '!') {
            // A processing instruction ends at '>', every other "<!" section at "-->".
            const int end = kind == '?' ? Find('>', mPos + 1) : FindCommentEnd(mPos + 1);
            if (end < 0)
                return Fail(kind == '?' ? "a processing instruction is not closed" : "a comment is not closed");
            const int next = Find('<', end);
            if (next < 0) {
                mPos = mSize;
                return false;
            }
            mPos = next + 1;
            continue;
        }
        if (kind == '/') {
            ++mPos;
            return ReadEndTag(element);
        }
        break;
    }

    // A start tag: its name runs to '/', '>' or white space.
    const int nameStart = mPos;
    while (mPos < mSize && !EndsTagName(mData[mPos]))
        ++mPos;
    if (mPos >= mSize)
        return Fail("the file ends inside a tag");
    // Kept before Cut puts a NUL in its place, since it decides how the tag goes on.
    const unsigned char delimiter = mData[mPos];
    Cut(mPos++);
    element->mType = XMLElement::ELEMENT_START;
    element->mName = reinterpret_cast<const char*>(mData + nameStart);

    if (delimiter == '>') {
        mState = 2;
        return true;
    }
    if (delimiter == '/') {
        mPendingEndName = element->mName;
        mState = 1;
        return true;
    }

    if (mIgnoreAttributes) {
        // The tag ends at its first '>' or "/>".
        for (; mPos < mSize; ++mPos) {
            if (mData[mPos] == '>') {
                ++mPos;
                mState = 2;
                return true;
            }
            // Only a '/' directly before '>' closes the element here, so one inside a path is
            // passed over. mPos is left on the '>' for ReadEndTag.
            if (mData[mPos] == '/' && mPos + 1 < mSize && mData[mPos + 1] == '>') {
                ++mPos;
                mPendingEndName = element->mName;
                mState = 1;
                return true;
            }
        }
        return Fail("the file ends inside a tag");
    }

    for (;;) {
        while (mPos < mSize && IsSpace(mData[mPos]))
            ++mPos;
        if (mPos >= mSize)
            return Fail("the file ends inside a tag");
        if (mData[mPos] == '>') {
            ++mPos;
            mState = 2;
            return true;
        }
        if (mData[mPos] == '/') {
            ++mPos;
            mPendingEndName = element->mName;
            mState = 1;
            return true;
        }
        if (const char* fault = ReadAttribute(element))
            return Fail(fault);
    }
}

// Cuts the byte after the name and the byte after the value: b = "1" is cut at the first blank and
// at the second quote. On success mPos is just past that quote.
const char* XMLParser::ReadAttribute(XMLElement* element)
{
    const int nameStart = mPos;
    while (mPos < mSize && !EndsAttributeName(mData[mPos]))
        ++mPos;
    if (mPos >= mSize)
        return "the file ends inside a tag";
    // Read before the cut erases it. When the name ended at a blank, the '=' is still to come.
    const bool sawEquals = mData[mPos] == '=';
    Cut(mPos++);
    auto skipBlanks = [this] {
        while (mPos < mSize && (mData[mPos] == ' ' || mData[mPos] == '\r' || mData[mPos] == '\n'))
            ++mPos;
    };
    if (!sawEquals) {
        skipBlanks();
        if (mPos >= mSize || mData[mPos] != '=')
            return "an attribute has no '='";
        ++mPos;
    }
    skipBlanks();
    if (mPos >= mSize || (mData[mPos] != '"' && mData[mPos] != '\''))
        return "an attribute value is not in quotes";
    const unsigned char quote = mData[mPos++];
    const int valueStart = mPos;
    // Only the opening kind of quote ends the value, so the other kind and '>' may stand inside
    // it.
    const int close = Find(quote, mPos);
    if (close < 0)
        return "an attribute value is not closed";
    mPos = close;
    Cut(mPos++);
    // emplace keeps the first of equal names: b="1" b="2" leaves "1". The value stays raw, its
    // entities not decoded.
    if (!mIgnoreAttributes)
        element->mAttributes.emplace(reinterpret_cast<const char*>(mData + nameStart),
                                     reinterpret_cast<const char*>(mData + valueStart));
    return nullptr;
}

bool XMLParser::ReadEndTag(XMLElement* element)
{
    const int nameStart = mPos;
    const int close = Find('>', mPos);
    if (close < 0)
        return Fail("the file ends inside an end tag");
    mPos = close;
    Cut(mPos++);
    element->mType = XMLElement::ELEMENT_END;
    // In "<a/>" the start tag leaves mPos at 3, on the '>'. The name is then empty, 4 - 1 == 3,
    // and the pending name is given instead.
    element->mName = mPos - 1 == nameStart ? mPendingEndName
                                            : reinterpret_cast<const char*>(mData + nameStart);
    mState = 0;
    return true;
}

bool XMLParser::ReadText(XMLElement* element)
{
    // Leading white space is dropped, and white space alone makes no item: ReadTag takes over at
    // the '<'. Later white space is kept.
    while (mPos < mSize && IsSpace(mData[mPos]))
        ++mPos;
    if (mPos >= mSize) {
        mState = 0;
        return false;
    }
    if (mData[mPos] == '<') {
        mState = 0;
        return ReadTag(element);
    }

    element->mType = XMLElement::ELEMENT_TEXT;
    std::wstring& value = element->mValue;
    const bool eightBit = mReader.GetEncoding() == UTF_ENCODING_8BIT;
    int literalUntil = -1; // an '&' before here has no ';' before the next '<'
    std::size_t nextCheck = value.size() + kTextRun;
    while (mPos < mSize) {
        if (value.size() >= nextCheck) {
            nextCheck = value.size() + kTextRun;
            if (LargeReadStopRequested())
                return Fail("the reading was stopped: the program is ending");
        }
        // A run of plain characters at once.
        int run = mPos;
        // Compared as a difference, since mPos + kTextRun could exceed int in a document near the
        // size limit.
        const int runEnd = mSize - mPos > kTextRun ? mPos + kTextRun : mSize;
        while (run < runEnd && mData[run] < 0x80 && mData[run] != '<' && mData[run] != '&')
            ++run;
        const std::size_t had = value.size();
        value.resize(had + static_cast<std::size_t>(run - mPos));
        std::copy(mData + mPos, mData + run, value.begin() + static_cast<std::ptrdiff_t>(had));
        mPos = run;
        // The run ended at its limit, not at a special byte, so the stop check comes round before
        // more is read.
        if (run == runEnd && run < mSize)
            continue;
        if (mPos >= mSize || mData[mPos] == '<')
            break;
        const unsigned char c = mData[mPos];
        if (c == '&') {
            // The entity's name runs to ';'. An '&' without one before the next tag stays
            // as it is.
            int end = mPos + 1;
            // An earlier '&' already searched this stretch in vain; without this, many of them in
            // a long text would each search it again. In "a && b<" the '&' at 2 sets literalUntil
            // to 6, and the one at 3 searches nothing.
            if (mPos < literalUntil) {
                end = literalUntil;
            } else {
                while (end < mSize && mData[end] != ';' && mData[end] != '<')
                    ++end;
            }
            if (end >= mSize || mData[end] != ';') {
                literalUntil = end;
                value.push_back(L'&');
                ++mPos;
                continue;
            }
            // The NUL over the ';' makes the name a C string for DecodeEntity.
            Cut(end);
            DecodeEntity(reinterpret_cast<const char*>(mData + mPos + 1), value);
            mPos = end + 1;
        } else if (eightBit) {
            value.push_back(static_cast<wchar_t>(c));
            ++mPos;
        } else {
            wchar_t decoded = 0;
            int used = 0;
            if (!DecodeUtf8(mData + mPos, mSize - mPos, decoded, used)) {
                mPos += used;
                return Fail("bytes that are not UTF-8 text");
            }
            value.push_back(decoded);
            mPos += used;
        }
    }
    mState = 0;
    return true;
}

// Adds at most one character. A name not listed here adds nothing, so the reference disappears
// from the text.
void XMLParser::DecodeEntity(const char* name, std::wstring& out) const
{
    if (std::strcmp(name, "quot") == 0) {
        out.push_back(L'"');
    } else if (name[0] == '#') {
        long long number = 0;
        // Numbers above 0xFFFF become the replacement character: 65 gives 'A', 0x1F600 gives
        // U+FFFD.
        if (ParseCharacterNumber(name + 1, number))
            out.push_back(number >= 0 && number <= 0xFFFF ? static_cast<wchar_t>(number)
                                                          : wchar_t{0xFFFD});
    } else if (std::strcmp(name, "apos") == 0) {
        out.push_back(L'\'');
    } else if (std::strcmp(name, "amp") == 0) {
        out.push_back(L'&');
    } else if (std::strcmp(name, "lt") == 0) {
        out.push_back(L'<');
    } else if (std::strcmp(name, "gt") == 0) {
        out.push_back(L'>');
    } else if (std::strcmp(name, "nbsp") == 0) {
        out.push_back(L' ');
    } else if (std::strcmp(name, "cr") == 0) {
        out.push_back(L'\n');
    }
}

// After the start tag of "<a/>", the supplied end tag ends the search at once. False means that
// the input ended or failed first.
bool XMLParser::SkipToEndTag(const char* name)
{
    XMLElement element(false);
    while (NextElement(&element)) {
        if (element.mType == XMLElement::ELEMENT_END && element.NameIs(name))
            return true;
    }
    return false;
}

// On a fault mPos moves to the offending byte, so that GetLineNumber gives its line; otherwise
// mPos stays where it was.
bool XMLParser::RequireUtf8Text()
{
    for (int at = 0; mData && at < mSize;) {
        const unsigned char c = mData[at];
        if (c == 0) {
            mPos = at;
            return Fail("a NUL byte");
        }
        if (c < 0x80) {
            ++at;
            continue;
        }
        wchar_t decoded = 0;
        int used = 0;
        if (!DecodeUtf8(mData + at, mSize - at, decoded, used)) {
            mPos = at;
            return Fail("bytes that are not UTF-8 text");
        }
        at += used;
    }
    return !mFailed;
}

bool XMLParser::RefuseNulBytes()
{
    // With no bytes loaded, the answer only tells whether the parser has already failed.
    if (!mData)
        return !mFailed;
    if (const void* nul = std::memchr(mData, 0, static_cast<std::size_t>(mSize))) {
        mPos = static_cast<int>(static_cast<const unsigned char*>(nul) - mData);
        return Fail("a NUL byte");
    }
    return !mFailed;
}

int XMLParser::GetLineNumber() const
{
    if (!mData)
        return 1;
    const int end = std::min(mPos, mSize);
    // A check that finds a fault can move mPos back; the count then starts again from the first
    // byte.
    if (end < mCountedTo) {
        mCountedTo = 0;
        mLineFeedsSeen = 0;
    }
    mLineFeedsSeen += static_cast<int>(std::count(mData + mCountedTo, mData + end, '\n'));
    // A line feed cut to a NUL still ends its line.
    mLineFeedsSeen += static_cast<int>(std::lower_bound(mCutLineFeeds.begin(), mCutLineFeeds.end(), end) -
                                       std::lower_bound(mCutLineFeeds.begin(), mCutLineFeeds.end(), mCountedTo));
    mCountedTo = end;
    return 1 + mLineFeedsSeen;
}

} // namespace Brio

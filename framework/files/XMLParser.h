#pragma once

// The pull reader through which every XML file of the game is read: one start tag, end tag
// or run of text at a time. Names and attribute values are cut out of the reader's copy of
// the file in place and stay valid until the parser is destroyed or opens another file.

#include "framework/core/StringUtils.h"
#include "framework/files/PakInterface.h"
#include "framework/files/UTFReader.h"

#include <map>
#include <string>
#include <vector>

namespace Brio {

class XMLElement {
public:
    enum {
        ELEMENT_NONE = 0,
        ELEMENT_START = 1,
        ELEMENT_END = 2,
        ELEMENT_TEXT = 3,
    };
    using AttributeMap = std::map<const char*, const char*, StringLess>;

    // Attribute names compare without regard to case unless made with false.
    XMLElement();
    explicit XMLElement(bool ignoreCase);
    ~XMLElement();

    int GetType() const { return mType; }
    bool NameIs(const char* text) const;
    const char* GetName() const { return mName; }
    // False, with the output untouched, when the attribute is absent.
    bool GetAttribute(const char* name, const char*& value) const;
    bool GetAttribute(const char* name, const char** value) const
    {
        return value && GetAttribute(name, *value);
    }
    bool GetAttribute(const char* name, std::string& value) const;
    const AttributeMap& GetAttributes() const { return mAttributes; }
    // Both texts must outlive the element's use.
    void SetAttribute(const char* name, const char* value);
    void GetValue(std::wstring& value) const { value = mValue; }
    void Reset();

    int mType = ELEMENT_NONE;
    const char* mName = nullptr;  // start and end tags
    std::wstring mValue;          // text, entities decoded
    AttributeMap mAttributes;
};

class XMLParser {
public:
    XMLParser();
    virtual ~XMLParser();
    XMLParser(const XMLParser&) = delete;
    XMLParser& operator=(const XMLParser&) = delete;

    // Encoding codes as UTFReader's; a byte-order mark may replace the given one unless
    // forceEncoding is set. Most files are read one byte per character, forced.
    bool OpenFile(const std::string& path, int encoding = UTF_ENCODING_8BIT,
                  bool forceEncoding = true);
    // The same on bytes from any stream (copied at once); name stands for the file's name.
    bool OpenStream(ReadStream& stream, const std::string& name,
                    int encoding = UTF_ENCODING_8BIT, bool forceEncoding = true);
    // Reads a copy of a document held in memory; name stands for its file in messages.
    bool OpenMemory(const std::string& name, const void* bytes, std::size_t size,
                    int encoding = UTF_ENCODING_8BIT, bool forceEncoding = true);
    // The next item; false at the end of the input or on an error (HasFailed tells which).
    bool NextElement(XMLElement* element);
    bool NextElement(XMLElement& element) { return NextElement(&element); }
    bool HasFailed() const { return mFailed; }
    void SetFailed() { mFailed = true; }
    // Reads up to the first end tag with exactly this name (nesting is not counted).
    bool SkipToEndTag(const char* name);
    bool SkipToEndTag(const XMLElement& element) { return SkipToEndTag(element.GetName()); }
    int GetLineNumber() const;
    const std::string& GetFileName() const { return mFileName; }
    // What made the reader fail ("the file ends inside a tag"); empty while it has not.
    const std::string& GetErrorText() const { return mErrorText; }
    void SetIgnoreAttributes(bool ignore) { mIgnoreAttributes = ignore; }
    // Before the first read: the reader fails, at the line of the first offence, when the
    // document holds a NUL byte or bytes that are not UTF-8 text. False then.
    bool RequireUtf8Text();
    // The same for NUL bytes alone: text in another encoding, or with stray bytes, is read on.
    bool RefuseNulBytes();

private:
    bool ReadTag(XMLElement* element);
    // Null when an attribute was read, else what is wrong with it.
    const char* ReadAttribute(XMLElement* element);
    bool ReadEndTag(XMLElement* element);
    bool ReadText(XMLElement* element);
    void DecodeEntity(const char* name, std::wstring& out) const;
    bool Fail(const char* reason);
    // Forgets the open document; the reader stands failed with the reason.
    void CloseFailed(const char* reason);
    void Cut(int index);
    void ForgetLines();
    // Index of the first c at or after from, or -1.
    int Find(unsigned char c, int from) const;
    // Index of the '>' of the first "-->" at or after from, or -1.
    int FindCommentEnd(int from) const;

    UTFReader mReader;
    std::string mFileName;
    bool mFailed = false;
    std::string mErrorText;
    const char* mPendingEndName = "";
    bool mIgnoreAttributes = false;
    int mState = 0;

    // The copy being read: its bytes, size and the read position.
    const unsigned char* mData = nullptr;
    int mSize = 0;
    int mPos = 0;
    // Lines are counted when asked for, onward from the last count: a file read to its end
    // is counted once, and a file refused early is not counted at all. The cuts that end names
    // overwrite some line feeds: where they stood is kept, in order.
    std::vector<int> mCutLineFeeds;
    mutable int mCountedTo = 0;      // bytes before this are counted
    mutable int mLineFeedsSeen = 0;  // line feeds before mCountedTo
};

} // namespace Brio

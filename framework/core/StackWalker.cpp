/*
 * Writes a call stack as text, one line per frame that has an address, to the debug output and a
 * log file. WalkStack has the platform layer call VisitFrame for each frame; VisitFrame copies the
 * frame into fixed-size fields, ReportFrame formats the line and WriteLine sends it out. Lines and
 * names are built in fixed buffers by TextBuffer, without heap strings or printf-style formatting,
 * and cut when too long. The log folder and path are shared by all walkers; the path is made at
 * the first line and kept until SetLogFolder clears it.
 */
#include "framework/core/StackWalker.h"

#include "platform/CrashSupport.h"

#include <cstring>

namespace Brio {
namespace {

constexpr std::size_t kFolderSize = 4096;
constexpr std::size_t kLineSize = 1024; // a line and its newline: at most 1023 characters

// Empty means the executable's folder is used.
char gLogFolder[kFolderSize];
// The 64 extra bytes hold the slash and the 32-character file name behind even the longest folder.
char gLogPath[kFolderSize + 64];

// Text built in a fixed buffer; what does not fit is cut.
class TextBuffer {
public:
    // The buffer belongs to the caller, must outlive this object and needs a size of at least 1
    // for the terminating 0.
    TextBuffer(char* buffer, std::size_t size) : mBuffer(buffer), mSize(size) { mBuffer[0] = '\0'; }

    void Append(const char* text, std::size_t length)
    {
        // One byte is kept for the terminating 0, and mLength never exceeds mSize - 1, so this
        // cannot wrap. With size 8 and 5 characters held, the room is 2.
        const std::size_t room = mSize - 1 - mLength;
        if (length > room)
            length = room;
        std::memcpy(mBuffer + mLength, text, length);
        mLength += length;
        mBuffer[mLength] = '\0';
    }
    void Append(const char* text) { Append(text, std::strlen(text)); }

    // At least width digits, zeros in front.
    void AppendDecimal(long long value, int width = 0)
    {
        char digits[24];
        char* first = digits + sizeof digits;
        // Negating as an unsigned number also works for the lowest long long, whose magnitude does
        // not fit the signed type.
        unsigned long long magnitude = value < 0 ? 0ull - static_cast<unsigned long long>(value)
                                                 : static_cast<unsigned long long>(value);
        do {
            *--first = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude > 0);
        // The bound leaves one byte free for the minus sign. The width counts digits only: with
        // width 2, 7 becomes 07 and -7 becomes -07.
        while (first > digits + 1 && digits + sizeof digits - first < width)
            *--first = '0';
        if (value < 0)
            *--first = '-';
        Append(first, static_cast<std::size_t>(digits + sizeof digits - first));
    }

    // As %p writes a pointer here: 0x and lower-case hexadecimal digits.
    void AppendPointer(std::uint64_t value)
    {
        // Exactly 0x and the 16 digits of a 64-bit value; no terminating 0 is needed, as Append
        // gets the length.
        char digits[18];
        char* first = digits + sizeof digits;
        do {
            *--first = "0123456789abcdef"[value & 0xF];
            value >>= 4;
        } while (value != 0);
        *--first = 'x';
        *--first = '0';
        Append(first, static_cast<std::size_t>(digits + sizeof digits - first));
    }

    std::size_t Length() const { return mLength; }

private:
    char* mBuffer;
    std::size_t mSize;
    std::size_t mLength = 0;
};

// Leaves a terminated string in out, empty for null text; size must be at least 1.
void CopyText(char* out, std::size_t size, const char* text)
{
    TextBuffer buffer(out, size);
    if (text != nullptr)
        buffer.Append(text);
}

const char* BaseName(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

// Reads the decorated names UndecorateName understands.
class NameReader {
public:
    NameReader(const char* text, char* out, std::size_t size) : mText(text), mOut(out, size) {}

    // Accepts _Z, an optional L, then either a nested name or one name with an optional std
    // prefix. Parameter types after the name are left unread: _ZN4Brio4RandEi gives Brio::Rand and
    // ignores the final i. On false, mOut may already hold part of a name, which UndecorateName
    // clears.
    bool Read()
    {
        if (std::strncmp(mText, "_Z", 2) != 0)
            return false;
        mText += 2;
        if (*mText == 'L')
            ++mText;
        if (*mText == 'N')
            return ReadNested();
        if (mText[0] == 'S' && mText[1] == 't') {
            mText += 2;
            mOut.Append("std::");
        }
        // A template's arguments follow its name at once.
        return ReadUnqualified() && *mText != 'I';
    }

private:
    bool ReadNested()
    {
        ++mText;
        // A member function's const, volatile, restrict and reference qualifiers come before its
        // name and are skipped, so they do not show in the result.
        while (*mText == 'r' || *mText == 'V' || *mText == 'K')
            ++mText;
        if (*mText == 'R' || *mText == 'O')
            ++mText;
        bool first = true;
        // Text that ends without an E stops the loop too, because ReadUnqualified fails on the
        // terminating 0. Template arguments and substitutions other than a leading St also fail
        // there.
        while (*mText != 'E') {
            if (!first)
                mOut.Append("::");
            if (first && mText[0] == 'S' && mText[1] == 't') {
                mText += 2;
                mOut.Append("std");
            } else {
                if (*mText == 'L')
                    ++mText;
                if (!ReadUnqualified())
                    return false;
            }
            first = false;
        }
        return !first;
    }

    bool ReadUnqualified()
    {
        const char c = *mText;
        if (c >= '0' && c <= '9')
            return ReadSourceName();
        // A constructor is coded without its name, so the last source name is repeated:
        // _ZN3FooC1Ev gives Foo::Foo. The destructor case below gives Foo::~Foo in the same way.
        // Without an earlier name neither can be read.
        if (c == 'C' && mText[1] >= '1' && mText[1] <= '5' && mLastLength > 0) {
            mText += 2;
            mOut.Append(mLast, mLastLength);
            return ReadAbiTags();
        }
        if (c == 'D' && mText[1] >= '0' && mText[1] <= '5' && mLastLength > 0) {
            mText += 2;
            mOut.Append("~");
            mOut.Append(mLast, mLastLength);
            return ReadAbiTags();
        }
        if (c >= 'a' && c <= 'z' && mText[1] != '\0') {
            if (const char* name = OperatorName(mText)) {
                mText += 2;
                mOut.Append(name);
                return ReadAbiTags();
            }
        }
        return false;
    }

    bool ReadSourceName()
    {
        std::size_t length = 0;
        while (*mText >= '0' && *mText <= '9') {
            length = length * 10 + static_cast<std::size_t>(*mText - '0');
            // Checked at every digit, so a long run of digits is refused before the length can
            // overflow.
            if (length > 4096)
                return false;
            ++mText;
        }
        // The stated length must fit in the text that is left, or the copy below would read past
        // its end.
        if (length == 0 || std::strlen(mText) < length)
            return false;
        // Names of unnamed namespaces start this way, as in 12_GLOBAL__N_1, and are shown in
        // readable form.
        if (length >= 10 && std::strncmp(mText, "_GLOBAL__N", 10) == 0)
            mOut.Append("(anonymous namespace)");
        else
            mOut.Append(mText, length);
        // Points into the decorated text rather than the output, so the name is whole even when
        // the output was cut.
        mLast = mText;
        mLastLength = length;
        mText += length;
        return ReadAbiTags();
    }

    // An ABI tag (B and a source name) does not show in the name alone.
    bool ReadAbiTags()
    {
        // Several tags may follow one another; B5cxx11, for example, is stepped over as a B, a
        // length of 5 and five characters.
        while (*mText == 'B') {
            ++mText;
            std::size_t length = 0;
            while (*mText >= '0' && *mText <= '9') {
                length = length * 10 + static_cast<std::size_t>(*mText - '0');
                if (length > 4096)
                    return false;
                ++mText;
            }
            if (length == 0 || std::strlen(mText) < length)
                return false;
            mText += length;
        }
        return true;
    }

    // Compares just the first two characters, so the caller must make sure both exist. A code not
    // in the table, such as cv for a conversion, gives null and the whole name is then refused.
    static const char* OperatorName(const char* code)
    {
        static const struct {
            char code[3];
            const char* name;
        } kOperators[] = {
            {"nw", "operator new"}, {"na", "operator new[]"}, {"dl", "operator delete"},
            {"da", "operator delete[]"}, {"ps", "operator+"}, {"ng", "operator-"},
            {"ad", "operator&"}, {"de", "operator*"}, {"co", "operator~"}, {"pl", "operator+"},
            {"mi", "operator-"}, {"ml", "operator*"}, {"dv", "operator/"}, {"rm", "operator%"},
            {"an", "operator&"}, {"or", "operator|"}, {"eo", "operator^"}, {"aS", "operator="},
            {"pL", "operator+="}, {"mI", "operator-="}, {"mL", "operator*="},
            {"dV", "operator/="}, {"rM", "operator%="}, {"aN", "operator&="},
            {"oR", "operator|="}, {"eO", "operator^="}, {"ls", "operator<<"},
            {"rs", "operator>>"}, {"lS", "operator<<="}, {"rS", "operator>>="},
            {"eq", "operator=="}, {"ne", "operator!="}, {"lt", "operator<"}, {"gt", "operator>"},
            {"le", "operator<="}, {"ge", "operator>="}, {"ss", "operator<=>"},
            {"nt", "operator!"}, {"aa", "operator&&"}, {"oo", "operator||"},
            {"pp", "operator++"}, {"mm", "operator--"}, {"cm", "operator,"},
            {"pm", "operator->*"}, {"pt", "operator->"}, {"cl", "operator()"},
            {"ix", "operator[]"}};
        for (const auto& op : kOperators) {
            if (code[0] == op.code[0] && code[1] == op.code[1])
                return op.name;
        }
        return nullptr;
    }

    const char* mText;
    TextBuffer mOut;
    const char* mLast = nullptr;
    std::size_t mLastLength = 0;
};

// Uses the folder that was set, else the executable's. When neither is to be had the path is the
// bare file name, which is relative to the current folder. The time is that of the first line
// written, so later lines go to the same file.
void MakeLogPath()
{
    TextBuffer path(gLogPath, sizeof gLogPath);
    char exeFolder[kFolderSize];
    if (gLogFolder[0] != '\0') {
        path.Append(gLogFolder);
        path.Append("/");
    } else if (platform::ExecutableFolder(exeFolder, sizeof exeFolder)) {
        path.Append(exeFolder);
        path.Append("/");
    }
    // "callstack_ YYYYMMDD_HHMMSS  .log", two blanks before the extension.
    const platform::CalendarTime now = platform::LocalTimeNow();
    path.Append("callstack_ ");
    path.AppendDecimal(now.year, 4);
    // Padding keeps the fields at fixed width: 5 March is written as 0305.
    path.AppendDecimal(now.month, 2);
    path.AppendDecimal(now.day, 2);
    path.Append("_");
    path.AppendDecimal(now.hour, 2);
    path.AppendDecimal(now.minute, 2);
    path.AppendDecimal(now.second, 2);
    path.Append("  .log");
}

} // namespace

bool UndecorateName(const char* decorated, char* out, std::size_t outSize)
{
    if (outSize == 0)
        return false;
    out[0] = '\0';
    if (decorated == nullptr)
        return false;
    NameReader reader(decorated, out, outSize);
    if (reader.Read())
        return true;
    // Drops a half-read name. ReportFrame takes an empty undecorated name as the sign to print the
    // raw one.
    out[0] = '\0';
    return false;
}

void StackWalker::SetLogFolder(const char* folder)
{
    CopyText(gLogFolder, sizeof gLogFolder, folder);
    // The next line written then builds a new path with a new time, even when the folder is the
    // same.
    gLogPath[0] = '\0';
}

const char* StackWalker::GetLogPath()
{
    // Empty until a line has been written since the start or the last SetLogFolder.
    return gLogPath;
}

bool StackWalker::WalkStack(const void* signalContext)
{
    // Set for every walk, so one walker can be used again and its first frame is still reported as
    // First.
    mFirst = true;
    if (!platform::WalkStack(signalContext, 1, &StackWalker::VisitFrame, this))
        return false;
    ReportFrame(CallStackEntryType::Last, CallStackFrame());
    return true;
}

// Static so that it can be passed as a plain function pointer; the walker handed to
// platform::WalkStack comes back as the second argument.
void StackWalker::VisitFrame(const platform::StackFrame& frame, void* walker)
{
    auto& self = *static_cast<StackWalker*>(walker);
    CallStackFrame entry;
    entry.address = frame.address;
    CopyText(entry.name, sizeof entry.name, frame.function);
    // A null function leaves both name fields empty, and ReportFrame then prints its placeholder.
    UndecorateName(frame.function, entry.undecoratedName, sizeof entry.undecoratedName);
    entry.lineNumber = frame.line;
    CopyText(entry.lineFileName, sizeof entry.lineFileName, frame.file);
    if (frame.image != nullptr) {
        CopyText(entry.loadedImageName, sizeof entry.loadedImageName, frame.image);
        CopyText(entry.moduleName, sizeof entry.moduleName, BaseName(frame.image));
    }
    entry.baseOfImage = frame.imageBase;
    self.ReportFrame(self.mFirst ? CallStackEntryType::First : CallStackEntryType::Next, entry);
    self.mFirst = false;
}

void StackWalker::ReportFrame(CallStackEntryType kind, const CallStackFrame& frame)
{
    // The closing Last entry carries no frame data, and a frame without an address has nothing to
    // show, so neither writes a line.
    if (kind == CallStackEntryType::Last || frame.address == 0)
        return;
    const char* name = frame.undecoratedName[0] != '\0' ? frame.undecoratedName
                       : frame.name[0] != '\0'          ? frame.name
                                                        : "(function-name not available)";
    char line[kLineSize];
    // The newline is kept when the rest is cut.
    TextBuffer text(line, sizeof line - 1);
    // With a source file the line reads like "Random.cpp (42): Brio::Rand"; without one it starts
    // with the address and module, like "0x4010a0 (game): (filename not available): main".
    if (frame.lineFileName[0] != '\0') {
        text.Append(frame.lineFileName);
        text.Append(" (");
        text.AppendDecimal(frame.lineNumber);
        text.Append("): ");
        text.Append(name);
    } else {
        text.AppendPointer(frame.address);
        text.Append(" (");
        text.Append(frame.moduleName[0] != '\0' ? frame.moduleName : "(module-name not available)");
        text.Append("): (filename not available): ");
        text.Append(name);
    }
    // The text holds at most 1022 characters, so the newline lands at index 1022 at the latest and
    // the terminating 0 at 1023, the last byte of the array.
    line[text.Length()] = '\n';
    line[text.Length() + 1] = '\0';
    WriteLine(line);
}

void StackWalker::WriteLine(const char* text)
{
    platform::DebugOutput(text);
    // Made only when the first line is due, so a walk that reports no frame leaves the path empty.
    if (gLogPath[0] == '\0')
        MakeLogPath();
    platform::AppendToFile(gLogPath, text);
}

} // namespace Brio

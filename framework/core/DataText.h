#pragma once
// What a data file holds, as a message may echo it, and messages of one kind said a bounded
// number of times.

#include <cstddef>
#include <string>
#include <string_view>

namespace Brio {

// The characters of a data text a message keeps before it cuts the rest.
constexpr std::size_t kDataTextMost = 80;

// A name, attribute or text of a data file made safe for a message: valid UTF-8 stays; each
// control character (C0, DEL) and each byte that starts no valid sequence becomes \xNN, a C1
// control \u0080-\u009F; a text of more than `most` characters keeps its first `most`,
// followed by "... (N bytes)" with its whole length.
std::string DataText(std::string_view text, std::size_t most = kDataTextMost);
// A null text is empty.
std::string DataText(const char* text, std::size_t most = kDataTextMost);
std::string DataText(const std::wstring& text, std::size_t most = kDataTextMost);

// A count with its thousands grouped by "," ("200,000").
std::string GroupedCount(unsigned long long count);

// Says the messages of one kind on the error stream, each on its own line, up to a bound; the
// rest are only counted, and Finish (or the destructor) sums them up in one line.
class MessageLimit {
public:
    static constexpr int kDefaultMost = 10;

    // kind names the messages in the summing-up line ("particle files not read").
    explicit MessageLimit(std::string kind, int most = kDefaultMost);
    ~MessageLimit();
    MessageLimit(const MessageLimit&) = delete;
    MessageLimit& operator=(const MessageLimit&) = delete;

    // True when the line was said, false when it was only counted.
    bool Say(const std::string& line);
    // Counts lines that were never made (a reader that kept only its first messages).
    void AddUnsaid(unsigned long long lines) { mCount += lines; }
    // "... and N more like it (kind)" when some were only counted; the count starts again.
    void Finish();
    unsigned long long Count() const { return mCount; }

private:
    std::string mKind;
    int mMost;
    unsigned long long mCount = 0;
};

} // namespace Brio

#pragma once
// The splash list "Splashscreen.xml": the images shown one after another at start-up.

#include <functional>
#include <string>
#include <vector>

namespace Brio {

class XMLParser;

struct SplashEntry {
    std::string path;  // image resource id or image file path
    float fadeIn = 0.0f;
    float fadeOut = 0.0f;
    float stay = 0.0f;
    int x = 0;
    int y = 0;
    int red = 0;
    int green = 0;
    int blue = 0;
};

// The entries of a list opened in the parser. Nothing unless the first start tag is
// "Splashscreens"; the list ends at its end tag, at the end of the input, at a start tag of
// another name or at text content. A file holding a NUL byte or bytes that are not UTF-8 text
// gives nothing. An entry without its path, times and position, or with a value that is not a
// number in its range (times 0 to 60 seconds, the corner on the screen, colours 0 to 255), is
// left out. Whatever is left out or ends the list early is said on the error stream with the
// file and line (the same kind of message a bounded number of times). The reading ends, with
// what was read so far, as soon as stop answers true.
std::vector<SplashEntry> ReadSplashList(XMLParser& parser, const std::function<bool()>& stop = {});
// The list file through the pack interface; nothing (and said) when it cannot be opened.
std::vector<SplashEntry> ReadSplashList(const std::string& path, const std::function<bool()>& stop = {});

// Seconds from the first splash's start to the end of the last: each takes its fades and its
// stay plus a 0.02 s gap.
float SplashScheduleLength(const std::vector<SplashEntry>& entries);

} // namespace Brio

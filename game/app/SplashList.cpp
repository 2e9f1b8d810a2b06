/*
 * Turns the splash list XML into entries and adds up how long showing them takes. The path
 * overload opens the file and hands the parser to the other overload, which walks the elements one
 * by one and passes each Splashscreen start tag to ReadEntry. The attribute readers return a fault
 * text, empty when all is well, and a faulty entry is dropped while the reading goes on. A
 * structural fault ends the reading but keeps the entries already read.
 */
#include "game/app/SplashList.h"

#include "framework/core/DataText.h"
#include "framework/core/StringUtils.h"
#include "framework/files/XMLParser.h"

#include <cstdio>

namespace Brio {

namespace {

// Must equal TSplashScreen::kGap, or SplashScheduleLength no longer matches the schedule that
// screen builds.
constexpr float kSplashGap = 0.02f;
// A splash that fades or stays longer than this holds the start-up, not the player's eye.
constexpr double kLongestTime = 60.0;
// A corner beyond these shows nothing of the image on the 1024 x 768 screen.
constexpr int kFarthestX = 1024;
constexpr int kFarthestY = 768;

std::string Where(const XMLParser& parser)
{
    return "Splash list '" + DataText(parser.GetFileName()) + "', line " + std::to_string(parser.GetLineNumber());
}

// Says what is wrong at the parser's line of the list.
void Say(const XMLParser& parser, const std::string& what)
{
    std::fprintf(stderr, "%s: %s\n", Where(parser).c_str(), what.c_str());
}

// Each reader leaves a text saying what is wrong with the attribute, or nothing.
std::string ReadTime(const XMLElement& element, const char* name, float& out)
{
    std::string text;
    if (!element.GetAttribute(name, text))
        return std::string("it has no ") + name;
    double value = 0.0;
    if (!StringToDoubleStrict(text, value) || value < 0.0 || value > kLongestTime)
        return std::string(name) + "=\"" + DataText(text) + "\" is not a number of seconds from 0 to 60";
    // Written only after the checks, so a bad attribute leaves the field at its default.
    out = static_cast<float>(value);
    return {};
}

std::string ReadInt(const XMLElement& element, const char* name, int& out, bool optional, int lowest, int highest)
{
    std::string text;
    // A missing optional attribute is no fault and leaves out untouched, so a splash without R, G
    // and B keeps the entry's default black.
    if (!element.GetAttribute(name, text))
        return optional ? std::string() : std::string("it has no ") + name;
    int value = 0;
    if (!StringToWholeNumber(text, value) || value < lowest || value > highest)
        return std::string(name) + "=\"" + DataText(text) + "\" is not a whole number from " + std::to_string(lowest) +
               " to " + std::to_string(highest);
    out = value;
    return {};
}

std::string ReadEntry(const XMLElement& element, SplashEntry& entry)
{
    if (!element.GetAttribute("path", entry.path) || entry.path.empty())
        return "it has no path";
    // The braced list runs all the readers, in the order written, before the loop starts; the loop
    // then returns the first fault in that order. An entry with a bad FadeIn and a bad R is
    // reported for FadeIn alone.
    for (std::string fault :
         {ReadTime(element, "FadeIn", entry.fadeIn), ReadTime(element, "Stay", entry.stay),
          ReadTime(element, "FadeOut", entry.fadeOut), ReadInt(element, "PosX", entry.x, false, -kFarthestX, kFarthestX),
          ReadInt(element, "PosY", entry.y, false, -kFarthestY, kFarthestY),
          ReadInt(element, "R", entry.red, true, 0, 255), ReadInt(element, "G", entry.green, true, 0, 255),
          ReadInt(element, "B", entry.blue, true, 0, 255)})
        if (!fault.empty())
            return fault;
    return {};
}

std::string SplashCount(std::size_t count)
{
    if (count == 0)
        return "no splash is shown";
    return count == 1 ? "the splash read before it is shown"
                      : "the " + std::to_string(count) + " splashes read before it are shown";
}

} // namespace

std::vector<SplashEntry> ReadSplashList(XMLParser& parser, const std::function<bool()>& stop)
{
    std::vector<SplashEntry> entries;
    MessageLimit leftOut("splashes left out");
    // Every byte is text: a NUL would cut a path short, bytes that are not UTF-8 name no file.
    parser.RequireUtf8Text();
    XMLElement element(false);
    bool rootSeen = false;
    while (parser.NextElement(element)) {
        // The program is ending: nothing to say.
        if (stop && stop())
            return entries;
        const int type = element.GetType();
        if (!rootSeen) {
            // Whatever comes before the first start tag is skipped.
            if (type != XMLElement::ELEMENT_START)
                continue;
            if (!element.NameIs("Splashscreens")) {
                Say(parser, "the list begins with \"" + DataText(element.GetName()) +
                                "\", not \"Splashscreens\"; no splash is shown");
                return entries;
            }
            rootSeen = true;
            continue;
        }
        if (type == XMLElement::ELEMENT_END) {
            if (element.NameIs("Splashscreens"))
                return entries;
            // The end tag of a single splash changes nothing; its entry was complete at the start
            // tag.
            continue;
        }
        // Anything else ends the list where it stands.
        if (type != XMLElement::ELEMENT_START || !element.NameIs("Splashscreen")) {
            Say(parser, (type == XMLElement::ELEMENT_START ? "an element \"" + DataText(element.GetName()) + "\""
                                                           : std::string("text")) +
                            " ends the list; " + SplashCount(entries.size()));
            return entries;
        }
        SplashEntry entry;
        const std::string fault = ReadEntry(element, entry);
        if (!fault.empty()) {
            leftOut.Say(Where(parser) + ": a splash is left out: " + fault);
            // A bad entry costs only itself: the elements after it are still read.
            continue;
        }
        entries.push_back(std::move(entry));
    }
    // Reached only when the parser gives no more elements: after a syntax error, a missing end tag
    // or a file without a start tag. A complete list has already returned at its end tag.
    leftOut.Finish();
    if (parser.HasFailed())
        Say(parser, "XML syntax error: " + parser.GetErrorText() + "; " + SplashCount(entries.size()));
    else if (rootSeen)
        Say(parser, "the file ends before the end tag of Splashscreens; " + SplashCount(entries.size()));
    else
        Say(parser, "the file holds no list; no splash is shown");
    return entries;
}

std::vector<SplashEntry> ReadSplashList(const std::string& path, const std::function<bool()>& stop)
{
    XMLParser parser;
    if (!parser.OpenFile(path)) {
        std::fprintf(stderr, "Splash list '%s' cannot be opened: no splash is shown\n", DataText(path).c_str());
        return {};
    }
    return ReadSplashList(parser, stop);
}

float SplashScheduleLength(const std::vector<SplashEntry>& entries)
{
    float end = 0.0f;
    // Two splashes with fades of 1 s and a stay of 3 s take 5.02 s each, 10.04 s together; an
    // empty list gives 0.
    for (const SplashEntry& entry : entries)
        end += entry.fadeIn + entry.fadeOut + entry.stay + kSplashGap;
    return end;
}

} // namespace Brio

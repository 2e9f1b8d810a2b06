#include "game/app/SplashList.h"

#include "framework/core/StringUtils.h"
#include "framework/resources/XMLParser.h"

#include <cstdio>

namespace Brio {

namespace {

constexpr float kSplashGap = 0.02f;

bool ReadTime(const XMLElement& element, const char* name, float& out)
{
    std::string text;
    double value = 0.0;
    if (!element.GetAttribute(name, text) || !StringToDoubleStrict(text, value) || value < 0.0)
        return false;
    out = static_cast<float>(value);
    return true;
}

bool ReadInt(const XMLElement& element, const char* name, int& out, bool optional)
{
    std::string text;
    if (!element.GetAttribute(name, text))
        return optional;
    return StringToIntStrict(text, out);
}

bool ReadEntry(const XMLElement& element, SplashEntry& entry)
{
    return element.GetAttribute("path", entry.path) && !entry.path.empty() &&
           ReadTime(element, "FadeIn", entry.fadeIn) && ReadTime(element, "Stay", entry.stay) &&
           ReadTime(element, "FadeOut", entry.fadeOut) && ReadInt(element, "PosX", entry.x, false) &&
           ReadInt(element, "PosY", entry.y, false) && ReadInt(element, "R", entry.red, true) &&
           ReadInt(element, "G", entry.green, true) && ReadInt(element, "B", entry.blue, true);
}

} // namespace

std::vector<SplashEntry> ReadSplashList(XMLParser& parser)
{
    std::vector<SplashEntry> entries;
    XMLElement element(false);
    bool rootSeen = false;
    while (parser.NextElement(element)) {
        const int type = element.GetType();
        if (!rootSeen) {
            if (type != XMLElement::ELEMENT_START)
                continue;
            if (!element.NameIs("Splashscreens"))
                return entries;
            rootSeen = true;
            continue;
        }
        if (type == XMLElement::ELEMENT_END)
            continue;
        if (type != XMLElement::ELEMENT_START || !element.NameIs("Splashscreen"))
            break;
        SplashEntry entry;
        if (ReadEntry(element, entry))
            entries.push_back(std::move(entry));
        else
            std::fprintf(stderr, "Splash list: an entry without a path, its times or its position is left out\n");
    }
    return entries;
}

std::vector<SplashEntry> ReadSplashList(const std::string& path)
{
    XMLParser parser;
    if (!parser.OpenFile(path))
        return {};
    return ReadSplashList(parser);
}

float SplashScheduleLength(const std::vector<SplashEntry>& entries)
{
    float end = 0.0f;
    for (const SplashEntry& entry : entries)
        end += entry.fadeIn + entry.fadeOut + entry.stay + kSplashGap;
    return end;
}

} // namespace Brio

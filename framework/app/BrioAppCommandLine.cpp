// The application's command line: its switches and its name=value parameters.

#include "framework/app/BrioAppBase.h"

#include "framework/core/StringUtils.h"
#include "platform/CommandLine.h"

#include <climits>
#include <cstdio>

namespace Brio {

std::string gCmdLineCutscene;
// Kept apart from the name, since a bare "/cutscene" sets this flag without naming anything.
bool gCmdLineCutsceneGiven = false;
bool gCmdLineHOSceneGiven = false;

namespace {

// An optional sign and decimal digits, nothing else, within the int range.
bool ParseDecimal(const std::string& text, int& out)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // Empty text and a lone sign both end here, as neither has a digit.
    if (i == text.size())
        return false;
    long long value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
        // Testing after each digit keeps value far from overflowing. The extra 1 lets the
        // magnitude of INT_MIN through; the check after negation then refuses it for a positive
        // number.
        if (value > static_cast<long long>(INT_MAX) + 1)
            return false;
    }
    value = negative ? -value : value;
    if (value > INT_MAX)
        return false;
    out = static_cast<int>(value);
    return true;
}

} // namespace

void BrioAppBase::ParseCommandLine(int argc, char** argv)
{
    for (int i = 0; i < argc; ++i)
        HandleCmdLineParam(argv[i] ? argv[i] : "");
}

void BrioAppBase::HandleCmdLineParam(const std::string& param)
{
    static const std::string kTestScreen = "-show_test_screen";
    if (param.compare(0, kTestScreen.size(), kTestScreen) == 0) {
        const std::string number = param.substr(kTestScreen.size());
        // ParseDecimal writes its output only on success, so a bad or absent number leaves
        // mTestScreen as it was. "-show_test_screen3" stores 3, while "-show_test_screen=3" is
        // reported.
        if (!ParseDecimal(number, mTestScreen))
            std::fprintf(stderr, "-show_test_screen: '%s' is not a number\n", number.c_str());
    } else if (param == "-atlas_only") {
        mAtlasOnly = true;
    }
}

void BrioAppBase::ParseCmdLine()
{
    ParseCmdLineFrom(platform::ProcessCommandLine());
}

void BrioAppBase::ParseCmdLineFrom(const std::string& commandLine)
{
    // Skips the program's path. For "a b.exe" in quotes followed by x=1, the search for a space
    // starts after the closing quote, so the space inside the path is not taken and the tail is
    // x=1. An opening quote that is never closed means no tail at all.
    std::size_t from = 0;
    bool tail = true;
    if (!commandLine.empty() && commandLine[0] == '"') {
        const std::size_t quote = commandLine.find('"', 1);
        if (quote == std::string::npos)
            tail = false;
        else
            from = quote + 1;
    }
    if (tail) {
        const std::size_t space = commandLine.find(' ', from);
        if (space != std::string::npos)
            ParseCmdLineString(commandLine.substr(space + 1));
    }
    mCmdLineParsed = true;
}

void BrioAppBase::ParseCmdLineString(const std::string& text)
{
    // Either switch takes the whole text, so no pairs are read beside it. The cutscene test runs
    // first: "/cutscene /HO" names a cutscene "/HO" and leaves gCmdLineHOSceneGiven unset.
    if (HandleCutsceneSwitch(text) || HandleHOSwitch(text))
        return;
    std::string name;
    std::string value;
    bool inQuotes = false;
    bool inValue = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        bool ended = false;
        if (c == '"') {
            inQuotes = !inQuotes;
            ended = !inQuotes;
        } else if (c == ' ' && !inQuotes) {
            ended = true;
        } else if (c == '=') {
            inValue = true;
        } else {
            (inValue ? value : name) += c;
        }
        // With an empty name nothing is reset: a value carries into the next token.
        if ((ended || i + 1 == text.size()) && !name.empty()) {
            HandleParam(name, value);
            name.clear();
            value.clear();
            inValue = false;
        }
    }
}

bool BrioAppBase::HandleCutsceneSwitch(const std::string& text)
{
    static const std::string kSwitch = "/cutscene";
    const std::size_t at = text.find(kSwitch);
    if (at == std::string::npos)
        return false;
    // All text after the switch belongs to the name, inner spaces included; text before it is
    // ignored.
    gCmdLineCutscene = TrimString(text.substr(at + kSwitch.size()));
    gCmdLineCutsceneGiven = true;
    return true;
}

bool BrioAppBase::HandleHOSwitch(const std::string& text)
{
    if (text.find("/HO") == std::string::npos)
        return false;
    gCmdLineHOSceneGiven = true;
    return true;
}

} // namespace Brio

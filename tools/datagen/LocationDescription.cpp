/*
 * Turns the text of a location description into a LocationDescription, makes the ids and texts its
 * lines leave out, and checks that the names in it fit together. A line is split into fields, a
 * number range on it is unrolled into several statements, and the reader passes each statement to
 * its keyword's handler, which adds to the description. The current string table, the line number
 * and the scene added last carry over from line to line, so the order of lines matters. Reading
 * stops at the first bad statement, while the name check, meant for a description read to its end,
 * gathers its faults before it answers. Made image ids are not stored: whoever needs one calls the
 * same function again to arrive at the same id.
 */
#include "tools/datagen/LocationDescription.h"

#include "tools/datagen/Picture.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

namespace Brio::DataGen {

namespace {

constexpr int kMostInRange = 1000;
// The largest width or height a written size may have: 1024x1024 passes, 1025x10 does not.
constexpr int kLargestSize = 1024;

// The reason a statement cannot be read.
struct StatementError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Throwing lets code deep inside a statement give up without handing a result back through its
// callers; ParseLocationDescription catches it and adds the source and line. Handlers may have
// changed the description before they refuse, so a description that failed to read is only partly
// filled.
[[noreturn]] void Refuse(const std::string& reason)
{
    throw StatementError(reason);
}

// The quotes are cut from the text, so the flag is what still tells a text from a word: "size" in
// quotes does not match the option size, is not accepted as a name and is not taken for a range.
struct Field {
    std::string text;
    bool quoted = false;
};

// Splits a line into fields; a quoted field keeps its blanks and loses its quotes.
std::vector<Field> SplitFields(const std::string& line)
{
    std::vector<Field> fields;
    std::size_t i = 0;
    while (i < line.size()) {
        // The character functions are undefined for negative values, and bytes above 127 are
        // negative where char is signed, hence the cast here and in the other character tests.
        if (std::isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
            continue;
        }
        Field field;
        if (line[i] == '"') {
            // The text ends at the very next quote. There is no escape sign, so a quoted text
            // cannot hold a double quote itself. Two quotes in a row give an empty field that
            // still counts as quoted.
            const std::size_t end = line.find('"', i + 1);
            if (end == std::string::npos)
                Refuse("a quote is not closed");
            field.text = line.substr(i + 1, end - i - 1);
            field.quoted = true;
            i = end + 1;
            // A closing quote must be followed by a blank or the end of the line, so that "Old"box
            // is reported instead of being read as two fields.
            if (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
                Refuse("a quoted text runs on into \"" + line.substr(i) + "\"");
        } else {
            const std::size_t start = i;
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) {
                // A forgotten blank, as in hint BOX"An old box", is reported here instead of
                // making the quote part of a name.
                if (line[i] == '"')
                    Refuse("a quote inside the field \"" + line.substr(start, i - start + 1) + "\"");
                ++i;
            }
            field.text = line.substr(start, i - start);
        }
        fields.push_back(std::move(field));
    }
    return fields;
}

// Succeeds when the whole text is a number from low to high, both included; otherwise out keeps
// its value. The empty text has to be refused first, because strtoll would stop at its end at once
// and the test for leftovers would pass it as 0. The limit of 12 characters leaves room for
// -2147483647, which has 11.
bool ParseWhole(const std::string& text, long long low, long long high, long long& out)
{
    if (text.empty() || text.size() > 12)
        return false;
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < low || value > high)
        return false;
    out = value;
    return true;
}

// A range is an unquoted field of two whole numbers from 0 to 1000000 joined by two dots. Other
// fields with two dots stay ordinary fields for the handler to judge. A backward range such as
// 5..3 is recognised here and refused by ExpandRange. The upper limit keeps the casts to int, and
// the count last - first + 1 taken later, from overflowing.
bool IsRange(const Field& field, int& first, int& last)
{
    if (field.quoted)
        return false;
    const std::size_t dots = field.text.find("..");
    if (dots == std::string::npos)
        return false;
    long long a = 0;
    long long b = 0;
    if (!ParseWhole(field.text.substr(0, dots), 0, 1000000, a) ||
        !ParseWhole(field.text.substr(dots + 2), 0, 1000000, b))
        return false;
    first = static_cast<int>(a);
    last = static_cast<int>(b);
    return true;
}

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, or the loop would not end.
void ReplaceAll(std::string& text, const std::string& what, const std::string& with)
{
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

// The statement's lines: one, or one per number of its range.
std::vector<std::vector<Field>> ExpandRange(std::vector<Field> fields)
{
    int first = 0;
    int last = 0;
    // The number of fields is an index no field has, so it stands for "no range found yet".
    std::size_t rangeAt = fields.size();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        int a = 0;
        int b = 0;
        if (!IsRange(fields[i], a, b))
            continue;
        if (rangeAt != fields.size())
            Refuse("two ranges on one line");
        rangeAt = i;
        first = a;
        last = b;
    }
    // A line without a range passes through unchanged, and a %d in it stays as written.
    if (rangeAt == fields.size())
        return {std::move(fields)};
    if (first > last)
        Refuse("the range " + fields[rangeAt].text + " runs backwards");
    if (last - first + 1 > kMostInRange)
        Refuse("the range " + fields[rangeAt].text + " has more than " + std::to_string(kMostInRange) + " numbers");
    // The range itself is taken out before the handler sees the fields, so it may stand between or
    // after the options. For example, object Rock%d 1..3 becomes the statements object Rock1,
    // object Rock2 and object Rock3.
    fields.erase(fields.begin() + static_cast<std::ptrdiff_t>(rangeAt));
    // The mark is looked for in quoted texts as well as in names. Without one the range would only
    // repeat the same statement, which is refused.
    const bool numbered = std::any_of(fields.begin(), fields.end(),
                                      [](const Field& f) { return f.text.find("%d") != std::string::npos; });
    if (!numbered)
        Refuse("a range with no %d to number");
    std::vector<std::vector<Field>> lines;
    for (int n = first; n <= last; ++n) {
        // Each number starts from a fresh copy, since replacing uses up the %d marks.
        std::vector<Field> line = fields;
        for (Field& f : line)
            ReplaceAll(f.text, "%d", std::to_string(n));
        lines.push_back(std::move(line));
    }
    return lines;
}

// The fields of one statement, read from left to right.
class Fields {
public:
    // Takes the fields over. There must be at least one, as Keyword reads field 0 without a check;
    // ParseLocationDescription ensures this by skipping lines without fields.
    explicit Fields(std::vector<Field> fields) : mFields(std::move(fields)) {}

    bool Done() const { return mAt >= mFields.size(); }
    const std::string& Keyword() const { return mFields[0].text; }

    // The next field, a name: not quoted, not empty.
    std::string Name(const char* what)
    {
        // Running out of fields is a refusal here, which is what makes the loops of the form do
        // ... while (!f.Done()) require at least one name.
        if (Done())
            Refuse(std::string("expected ") + what);
        const Field& f = mFields[mAt++];
        if (f.quoted || f.text.empty())
            Refuse(std::string("expected ") + what + ", not the text \"" + f.text + "\"");
        return f.text;
    }
    // Whether the next field is the word.
    bool NextIs(const char* word) const
    {
        // Looks without taking, so a handler can leave the word for another reader. A quoted field
        // does not match, even with the same letters.
        return !Done() && !mFields[mAt].quoted && mFields[mAt].text == word;
    }
    bool NextIsNumber() const
    {
        long long value = 0;
        // Only whole numbers count: 12 does, 12.5 does not. Handlers use this to decide whether
        // optional numbers follow, and nothing is taken.
        return !Done() && !mFields[mAt].quoted && ParseWhole(mFields[mAt].text, -2147483647, 2147483647, value);
    }
    // The next field when it is the word, which is taken.
    bool Take(const char* word)
    {
        if (!NextIs(word))
            return false;
        ++mAt;
        return true;
    }
    // A quoted text when one comes next.
    bool Text(std::string& out)
    {
        // When no quoted text comes next, out keeps its value and the field stays for the next
        // reader.
        if (Done() || !mFields[mAt].quoted)
            return false;
        out = mFields[mAt++].text;
        return true;
    }
    std::string RequiredText(const char* what)
    {
        std::string out;
        if (!Text(out))
            Refuse(std::string("expected ") + what + " in double quotes");
        return out;
    }
    // Both limits are included and are ints themselves, so the cast of the checked value cannot
    // lose anything. The description in what becomes the start of the message.
    int Int(const char* what, int low, int high)
    {
        const std::string text = Name(what);
        long long value = 0;
        if (!ParseWhole(text, low, high, value))
            Refuse(std::string(what) + " must be a whole number from " + std::to_string(low) + " to " +
                   std::to_string(high) + ": " + text);
        return static_cast<int>(value);
    }
    float Float(const char* what)
    {
        const std::string text = Name(what);
        errno = 0;
        char* end = nullptr;
        const float value = std::strtof(text.c_str(), &end);
        // The range is tested as "not inside" on purpose: "nan" is read by strtof as a value that
        // fails every comparison, and this form refuses it, where testing for outside would let it
        // pass. Infinity fails the limits, and errno reports numbers a float cannot hold.
        if (errno != 0 || *end != '\0' || !(value > -100000.0f && value < 100000.0f))
            Refuse(std::string(what) + " must be a number: " + text);
        return value;
    }
    // A number from 0 to 1: a point of a rectangle in fractions of its width or height.
    float Fraction(const char* what)
    {
        const float value = Float(what);
        if (!(value >= 0.0f && value <= 1.0f))
            Refuse(std::string(what) + " must lie from 0 to 1");
        return value;
    }
    SizeDef Size()
    {
        // Splits at the first x: 64x32 gives 64 and 32, while 64x32x2 leaves "32x2" as the height,
        // which is no whole number and is refused. Since neither part can be 0, a width of 0 can
        // stand for "no size given" in LocationImages.
        const std::string text = Name("a size WxH");
        const std::size_t x = text.find('x');
        long long w = 0;
        long long h = 0;
        if (x == std::string::npos || !ParseWhole(text.substr(0, x), 1, kLargestSize, w) ||
            !ParseWhole(text.substr(x + 1), 1, kLargestSize, h))
            Refuse("a size is WxH, each from 1 to " + std::to_string(kLargestSize) + ": " + text);
        return SizeDef{static_cast<int>(w), static_cast<int>(h)};
    }
    // What is left: an option nobody took.
    void End()
    {
        // Handlers stop at the first word they do not know and leave it in place; this turns it
        // into a refusal, so a misspelt option is not dropped in silence.
        if (!Done())
            Refuse("\"" + mFields[mAt].text + "\" is not understood here");
    }

private:
    std::vector<Field> mFields;
    // Reading starts behind the keyword, which stays in field 0 so that handlers serving two
    // keywords can still ask for it.
    std::size_t mAt = 1;
};

// The narrow set of characters keeps out the signs that have a meaning elsewhere, such as the dot
// between the parts of a clip path and the = of a struct's field. A digit may come first.
bool IsName(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    });
}

// A data path: '/' or '\' between non-empty steps, no "." or "..".
void CheckDataPath(const std::string& path)
{
    std::string steps = path;
    // Both separators are made one for the check only; the description keeps the path as it was
    // written.
    std::replace(steps.begin(), steps.end(), '\\', '/');
    std::istringstream in(steps);
    std::string step;
    int count = 0;
    while (std::getline(in, step, '/')) {
        if (step.empty() || step == "." || step == "..")
            Refuse("not a data path: " + path);
        ++count;
    }
    // getline yields no empty last step for a path that ends in a separator, so the end is tested
    // by itself. The count is tested first because back() must not be called on an empty string.
    if (count == 0 || steps.back() == '/' || path.size() > 200)
        Refuse("not a data path: " + path);
}

// A clip path below "_root".
void CheckClipPath(const std::string& path)
{
    // Searching backwards from position 0 can only match at the very front, so this is a plain
    // "begins with". The bare "_root" does not pass; ClipPathOf lets it through before calling
    // here.
    if (path.rfind("_root.", 0) != 0)
        Refuse("a clip path begins with _root.: " + path);
    std::istringstream in(path);
    std::string part;
    while (std::getline(in, part, '.'))
        if (!IsName(part))
            Refuse("not a clip path: " + path);
    // getline yields no empty part behind a final dot, so "_root." and "_root.Box." get through
    // the loop and have to be caught here.
    if (path.back() == '.')
        Refuse("not a clip path: " + path);
}

// Fills the description one statement at a time. What a line means can depend on earlier ones:
// texts go to the table named last by strings, and objects, items, clips and variables go to the
// scene added last. The description is held by reference and has to outlive the reader.
class Reader {
public:
    Reader(const std::string& source, LocationDescription& out) : mOut(out) { mOut.source = source; }

    void Statement(Fields& f, int line)
    {
        // Set before the handler runs, because handlers stamp it on what they add. Statements
        // unrolled from one range all carry the number of the line they came from.
        mLine = line;
        const std::string keyword = f.Keyword();
        // The id is empty until the location statement fills it, so it doubles as the sign that
        // this statement has been read.
        if (mOut.id.empty() && keyword != "location")
            Refuse("the description begins with: location <Id> <Class>");
        using Handler = void (Reader::*)(Fields&);
        // Two pairs of keywords share a handler: scene with hoscene and object with slot. Those
        // handlers ask for the keyword again to tell which one they serve. A new statement needs
        // its row here.
        static const std::map<std::string, Handler> kHandlers = {
            {"location", &Reader::Location}, {"group", &Reader::Group},       {"atlas", &Reader::Atlas},
            {"strings", &Reader::Strings},   {"text", &Reader::Text},         {"cantuse", &Reader::CantUse},
            {"image", &Reader::Image},       {"sound", &Reader::Sound},       {"music", &Reader::Music},
            {"particle", &Reader::Particle}, {"playlist", &Reader::Playlist}, {"cutscene", &Reader::Cutscene},
            {"moments", &Reader::Moments},   {"help", &Reader::Help},         {"uses", &Reader::Uses},
            {"expect", &Reader::Expect},     {"scene", &Reader::Scene},       {"hoscene", &Reader::Scene},
            {"starthint", &Reader::StartHint}, {"object", &Reader::Object},   {"slot", &Reader::Object},
            {"item", &Reader::Item},         {"find", &Reader::Find},         {"clip", &Reader::Clip},
            {"var", &Reader::Var},           {"point", &Reader::Point},       {"struct", &Reader::Struct},
            {"passage", &Reader::Passage},   {"pointer", &Reader::Pointer},
        };
        const auto handler = kHandlers.find(keyword);
        if (handler == kHandlers.end())
            Refuse("unknown statement \"" + keyword + "\"");
        (this->*handler->second)(f);
        // Called for every statement, so the handlers need no check of their own for fields left
        // over.
        f.End();
    }

private:
    SceneDef& CurrentScene(const char* what)
    {
        // The returned reference points into the vector of scenes and holds until another scene is
        // added. A handler may keep it for its own statement, but not beyond.
        if (mOut.scenes.empty())
            Refuse(std::string(what) + " belongs to a scene: a scene line comes first");
        return mOut.scenes.back();
    }

    // A text id, defined here when a quoted text follows it.
    std::string TextRef(Fields& f, const std::string& table)
    {
        // For example, hint BOX_HINT "An old box." both defines the text and names it, while hint
        // BOX_HINT alone only names it. In the second form the text may be defined on an earlier
        // or a later line, or be named by uses; CheckLocationNames looks for it once the whole
        // description is read.
        const std::string id = f.Name("a text id");
        std::string text;
        if (f.Text(text))
            AddText(id, text, table);
        return id;
    }
    void AddText(const std::string& id, const std::string& text, const std::string& table)
    {
        // Repeated ids are not refused here: CheckLocationNames accepts the same id again with the
        // same text and reports it with a different one.
        if (table.empty())
            Refuse("the text " + id + " needs a string table: name one with strings first");
        mOut.texts.push_back(TextDef{id, text, table, mLine});
    }
    const std::string& CurrentTable() const { return mTable; }

    void Location(Fields& f)
    {
        // A filled id means a location statement came before.
        if (!mOut.id.empty())
            Refuse("a second location statement");
        mOut.id = f.Name("the location's id");
        mOut.className = f.Name("the location's class");
        if (!IsName(mOut.id) || !IsName(mOut.className))
            Refuse("the id and class are letters, digits and _");
    }
    void Group(Fields& f) { mOut.groups.push_back({NameOf(f, "a group name"), mLine}); }
    void Atlas(Fields& f) { mOut.atlases.push_back({PathOf(f, "the atlas set's path"), mLine}); }
    void Strings(Fields& f)
    {
        mTable = PathOf(f, "the string table's path");
        // Naming a table again makes it current without listing it twice, so a description can
        // switch back and forth between its tables.
        if (std::none_of(mOut.tables.begin(), mOut.tables.end(), [&](const LineName& t) { return t.name == mTable; }))
            mOut.tables.push_back({mTable, mLine});
    }
    void Text(Fields& f)
    {
        const std::string id = f.Name("a text id");
        AddText(id, f.RequiredText("the text"), CurrentTable());
    }
    void CantUse(Fields& f)
    {
        // The statement may come once. Without it the id made by CantUseTextId is used.
        if (!mOut.cantUse.empty())
            Refuse("a second cantuse statement");
        mOut.cantUse = TextRef(f, CurrentTable());
    }
    void Image(Fields& f)
    {
        ImageDef image;
        image.id = NameOf(f, "an image id");
        image.line = mLine;
        // The size is required. What may follow is read in a fixed order, the shape, then group,
        // then picture; a word out of that order is left over and refused by End.
        const SizeDef size = f.Size();
        image.width = size.width;
        image.height = size.height;
        bool shaped = false;
        for (const auto& [word, shape] : std::initializer_list<std::pair<const char*, ShapeKind>>{
                 {"box", ShapeKind::Box}, {"disc", ShapeKind::Disc}, {"frame", ShapeKind::Frame},
                 {"glow", ShapeKind::Glow}})
            if (f.Take(word)) {
                image.shape = shape;
                shaped = true;
            }
        if (f.Take("group"))
            image.group = NameOf(f, "a group name");
        if (f.Take("picture")) {
            // A picture without a shape word is drawn by itself, so the shape is set to none. With
            // a shape word both are kept, and with neither the default of ImageDef stands.
            image.picture = PictureOf(f);
            if (!shaped)
                image.shape = ShapeKind::None;
        }
        mOut.images.push_back(image);
    }
    void Sound(Fields& f)
    {
        ToneDef tone;
        tone.id = NameOf(f, "a sound id");
        tone.line = mLine;
        // Frequency and length go together: once the first number is there, the second is
        // required. Without them the tone keeps the defaults of ToneDef.
        if (f.NextIsNumber()) {
            tone.frequency = f.Int("a frequency", 20, 20000);
            tone.milliseconds = f.Int("a length in milliseconds", 1, 60000);
        }
        if (f.Take("group"))
            tone.group = NameOf(f, "a group name");
        mOut.sounds.push_back(tone);
    }
    void Music(Fields& f)
    {
        ToneDef tone;
        tone.id = NameOf(f, "a music id");
        tone.line = mLine;
        // Music lasts 2000 milliseconds unless the line says otherwise, so this is set before the
        // optional numbers are read.
        tone.milliseconds = 2000;
        if (f.NextIsNumber()) {
            tone.frequency = f.Int("a frequency", 20, 20000);
            tone.milliseconds = f.Int("a length in milliseconds", 1, 60000);
        }
        mOut.music.push_back(tone);
    }
    void Particle(Fields& f)
    {
        ParticleDef particle;
        particle.id = NameOf(f, "a particle id");
        particle.file = PathOf(f, "the particle definition's file");
        particle.line = mLine;
        if (f.Take("group"))
            particle.group = NameOf(f, "a group name");
        mOut.particles.push_back(particle);
    }
    void Playlist(Fields& f)
    {
        // There are two forms. A plain playlist line fills the location's main list and may come
        // once; playlist suffix Night SongA SongB adds a further list under the suffix Night, and
        // each suffix may be used once. Both forms need at least one music id.
        if (f.Take("suffix")) {
            const std::string suffix = NameOf(f, "the play list's suffix");
            for (const auto& other : mOut.morePlaylists)
                if (other.first == suffix)
                    Refuse("a second play list with the suffix " + suffix);
            std::vector<LineName> music;
            do
                music.push_back({NameOf(f, "a music id"), mLine});
            while (!f.Done());
            mOut.morePlaylists.emplace_back(suffix, std::move(music));
            return;
        }
        if (!mOut.playlist.empty())
            Refuse("a second playlist statement");
        do
            mOut.playlist.push_back({NameOf(f, "a music id"), mLine});
        while (!f.Done());
    }
    void Cutscene(Fields& f)
    {
        CutsceneDef cutscene;
        cutscene.name = NameOf(f, "the cutscene's name");
        cutscene.line = mLine;
        // The options may come in any order. Each text option adds one more text, while a repeated
        // group, time or picture replaces the earlier one. An unknown word ends the loop and is
        // refused by End.
        while (!f.Done()) {
            if (f.Take("group"))
                cutscene.group = NameOf(f, "a group name");
            else if (f.Take("time"))
                cutscene.time = Seconds(f);
            else if (f.Take("text"))
                cutscene.texts.push_back(TextRef(f, CurrentTable()));
            else if (f.Take("picture"))
                cutscene.picture = PictureOf(f);
            else
                break;
        }
        mOut.cutscenes.push_back(cutscene);
    }
    void Moments(Fields& f)
    {
        MomentsDef moments;
        moments.path = PathOf(f, "the scene's path");
        moments.line = mLine;
        while (!f.Done()) {
            if (f.Take("time"))
                moments.time = Seconds(f);
            else if (f.Take("text"))
                moments.text = TextRef(f, CurrentTable());
            else if (f.Take("picture"))
                moments.picture = PictureOf(f);
            else
                break;
        }
        mOut.moments.push_back(moments);
    }
    void Help(Fields& f)
    {
        HelpDef help;
        help.path = PathOf(f, "the help scene's path");
        help.line = mLine;
        // The texts are only named here, at least one of them. A quoted text cannot follow an id,
        // so a text shown in the help has to be defined by another line or named by uses.
        do
            help.texts.push_back(NameOf(f, "a text id"));
        while (!f.Done());
        mOut.helps.push_back(help);
    }
    void Uses(Fields& f)
    {
        static const std::set<std::string> kKinds = {"group", "image", "sound", "music",
                                                     "font",  "particle", "text", "file"};
        const std::string kind = f.Name("what kind of name it uses");
        if (!kKinds.count(kind))
            Refuse("uses takes group, image, sound, music, font, particle, text or file, not " + kind);
        // One line may list several names of the same kind. They let the name check accept
        // references to things the description does not define. Files are held to the form of a
        // data path; the other kinds are taken as written.
        do {
            const std::string name = f.Name("a name");
            if (kind == "file")
                CheckDataPath(name);
            mOut.uses.push_back({kind, name, mLine});
        } while (!f.Done());
    }
    void Expect(Fields& f)
    {
        static const std::set<std::string> kKinds = {"clip", "library", "var", "resource", "string", "file"};
        ExpectDef expect;
        expect.kind = f.Name("the kind of lookup");
        if (!kKinds.count(expect.kind))
            Refuse("expect takes clip, library, var, resource, string or file, not " + expect.kind);
        expect.name = f.Name("the name looked up");
        expect.reason = f.RequiredText("the reason");
        // RequiredText is content with an empty pair of quotes, so the emptiness is tested
        // separately.
        if (expect.reason.empty())
            Refuse("an expected miss needs its reason");
        expect.line = mLine;
        mOut.expects.push_back(expect);
    }
    void Scene(Fields& f)
    {
        SceneDef scene;
        // Settled before the options are read, because it decides which of them are understood:
        // inventory, items and list belong to a plain scene, columns, spacing and cursor to a
        // hidden-object scene. In the wrong kind of scene such a word is left over and refused.
        scene.hiddenObjects = f.Keyword() == "hoscene";
        scene.id = NameOf(f, "the scene's id");
        scene.file = PathOf(f, "the scene's file");
        scene.line = mLine;
        // The current table is copied now, so a later strings line does not change this scene. The
        // scene's own strings option in turn changes only this scene, not the current table of the
        // lines below.
        scene.table = mTable;
        while (!f.Done()) {
            if (f.Take("group"))
                scene.group = NameOf(f, "a group name");
            else if (f.Take("strings"))
                scene.table = PathOf(f, "the string table's path");
            else if (!scene.hiddenObjects && f.Take("inventory"))
                scene.inventoryClip = NameOf(f, "the inventory's clip");
            else if (!scene.hiddenObjects && f.Take("items"))
                scene.itemsClip = NameOf(f, "the items' clip");
            else if (!scene.hiddenObjects && f.Take("list"))
                scene.list = true;
            else if (f.Take("nowalksound"))
                scene.noWalkSound = true;
            else if (f.Take("area")) {
                // The lower limit of each far edge depends on the near one, so the area is at
                // least one pixel wide and high: with a left of 100 the right may be from 101 to
                // 1024. A left of 1024 leaves no right that passes.
                scene.areaLeft = f.Int("the area's left", 0, 1024);
                scene.areaTop = f.Int("the area's top", 0, 768);
                scene.areaRight = f.Int("the area's right", scene.areaLeft + 1, 1024);
                scene.areaBottom = f.Int("the area's bottom", scene.areaTop + 1, 768);
            }
            else if (scene.hiddenObjects && f.Take("columns"))
                scene.columns = f.Int("the rows of a column", 1, 50);
            else if (scene.hiddenObjects && f.Take("spacing"))
                scene.spacing = f.Int("the column spacing", 0, 1000);
            else if (scene.hiddenObjects && f.Take("cursor"))
                scene.cursor = NameOf(f, "the cursor's image");
            else if (f.Take("picture"))
                scene.picture = PictureOf(f);
            else
                break;
        }
        if (scene.table.empty())
            Refuse("the scene " + scene.id + " needs a string table: name one with strings first");
        // A table named only by a scene's option joins the location's tables here, once.
        if (std::none_of(mOut.tables.begin(), mOut.tables.end(),
                         [&](const LineName& t) { return t.name == scene.table; }))
            mOut.tables.push_back({scene.table, mLine});
        mOut.scenes.push_back(scene);
    }
    void StartHint(Fields& f)
    {
        SceneDef& scene = CurrentScene("starthint");
        if (!scene.startHint.empty())
            Refuse("a second start hint in the scene " + scene.id);
        // A text written on this line goes into the scene's own table, which need not be the
        // current one.
        scene.startHint = TextRef(f, scene.table);
        while (!f.Done()) {
            if (f.Take("sound"))
                scene.startHintSound = NameOf(f, "a sound id");
            else if (f.Take("noauto"))
                scene.startHintAuto = false;
            else if (f.Take("at")) {
                // The flag tells a point that was given from coordinates left at their defaults,
                // since any pair of numbers may be meant as a point.
                scene.highlight = true;
                scene.highlightX = f.Float("x");
                scene.highlightY = f.Float("y");
            } else
                break;
        }
    }
    // Takes at most one of the options per call; the callers' loops come back for the next. A
    // caller has to check that one of these words is next, because a call that takes nothing would
    // leave its loop standing at the same field.
    void Hint(Fields& f, const SceneDef& scene, std::string& hint, std::string& tip, bool& noHint)
    {
        if (f.Take("hint"))
            hint = TextRef(f, scene.table);
        else if (f.Take("nohint"))
            noHint = true;
        else if (f.Take("tip"))
            tip = TextRef(f, scene.table);
    }
    void Object(Fields& f)
    {
        // The keyword itself is passed on, so the refusal of a line before the first scene speaks
        // of an object or a slot as written.
        SceneDef& scene = CurrentScene(f.Keyword().c_str());
        if (scene.hiddenObjects)
            Refuse("a hidden-object scene holds what is to be found (find), not objects");
        ObjectDef object;
        object.slot = f.Keyword() == "slot";
        object.name = NameOf(f, "the object's name");
        // The description's name is the object's name with Def behind it, Box giving BoxDef,
        // unless a def option replaces it.
        object.element = object.name + "Def";
        object.line = mLine;
        bool noHint = false;
        while (!f.Done()) {
            if (f.Take("at")) {
                // One word serves two meanings: a number after it starts a point, anything else is
                // the path of the clip the object goes under.
                if (f.NextIsNumber()) {
                    object.atPoint = true;
                    object.x = f.Float("the object's x");
                    object.y = f.Float("the object's y");
                } else {
                    object.parent = ClipPathOf(f);
                }
            } else if (f.Take("on")) {
                // The thing is either a clip, written as a path from _root, or an object, written
                // as its bare name. Only the form is checked here; whether the scene has such a
                // thing is known once all its lines are read, and CheckLocationNames tests it
                // then. The point is given in fractions: 0.5 and 0.5 mean the middle.
                object.on = f.Name("the thing it lies on");
                if (object.on.rfind("_root.", 0) == 0)
                    CheckClipPath(object.on);
                else if (!IsName(object.on))
                    Refuse("a thing lies on an object's name or a clip's path: " + object.on);
                object.x = f.Fraction("the point's x on it");
                object.y = f.Fraction("the point's y on it");
            } else if (f.Take("def"))
                object.element = NameOf(f, "the description's name");
            else if (f.Take("size"))
                object.size = f.Size();
            else if (f.NextIs("hint") || f.NextIs("nohint") || f.NextIs("tip"))
                Hint(f, scene, object.hint, object.tip, noHint);
            else if (!object.slot && f.Take("sound"))
                object.sound = NameOf(f, "a sound id");
            else if (!object.slot && f.Take("glimmer"))
                object.glimmer = true;
            else if (f.Take("hidden"))
                object.hidden = true;
            else if (object.slot && f.Take("shift")) {
                object.shiftX = f.Float("the item's shift x");
                object.shiftY = f.Float("the item's shift y");
            } else if (object.slot && f.Take("nosnap"))
                object.snap = false;
            else if (f.Take("picture"))
                object.picture = PictureOf(f);
            else
                break;
        }
        // Tested after the loop because the two options may come in either order. A parent path
        // given with at is not a point and may go together with on.
        if (object.atPoint && !object.on.empty())
            Refuse("the object " + object.name + " stands at a point or on a thing, not both");
        // An object without a hint gets one made from its name, unless nohint says it is to have
        // none. In the scene Hall, an object Box whose path is _root.Box gets the id HALL_BOX_HINT
        // and the text "The box.". A tip alone does not keep the hint from being made.
        if (object.hint.empty() && !noHint) {
            object.hint = MadeId(scene.id + "_" + PathBelowRoot(object.Path()) + "_HINT");
            AddText(object.hint, ObjectHintText(object.name, object.parent), scene.table);
        }
        scene.objects.push_back(object);
    }
    void Item(Fields& f)
    {
        SceneDef& scene = CurrentScene("item");
        ItemDef item;
        item.name = NameOf(f, "the item's name");
        item.type = NameOf(f, "the item's type");
        item.element = item.name + "Def";
        item.line = mLine;
        bool noHint = false;
        while (!f.Done()) {
            if (f.Take("def"))
                item.element = NameOf(f, "the description's name");
            else if (f.Take("at"))
                item.parent = ClipPathOf(f);
            else if (f.Take("lies"))
                item.lies = true;
            else if (f.Take("over")) {
                // This has to come before a shift on the same line, because shift is only
                // understood once the thing to appear over is known.
                item.over = f.Name("the object or clip it appears on");
                if (item.over.rfind("_root.", 0) == 0)
                    CheckClipPath(item.over);
                else if (!IsName(item.over))
                    Refuse("an item appears over an object's name or a clip's path: " + item.over);
            } else if (!item.over.empty() && f.Take("shift")) {
                item.shiftX = f.Float("the shift's x");
                item.shiftY = f.Float("the shift's y");
            } else if (f.Take("size"))
                item.size = f.Size();
            else if (f.NextIs("hint") || f.NextIs("tip"))
                Hint(f, scene, item.hint, item.tip, noHint);
            else if (f.Take("pick"))
                item.pickSound = NameOf(f, "a sound id");
            else if (f.Take("drop"))
                item.dropSound = NameOf(f, "a sound id");
            else if (f.Take("gather"))
                item.gatherSound = NameOf(f, "a sound id");
            else if (f.Take("noglimmer"))
                item.glimmer = false;
            else if (f.Take("picture"))
                item.picture = PictureOf(f);
            else
                break;
        }
        // Both options answer where the item is, in ways that exclude each other, and either may
        // come first, so the test waits for the end of the line.
        if (item.lies && !item.over.empty())
            Refuse("an item lies in a place of its own or appears over a thing, not both");
        scene.items.push_back(item);
    }
    void Find(Fields& f)
    {
        SceneDef& scene = CurrentScene("find");
        if (!scene.hiddenObjects)
            Refuse("find belongs to a hidden-object scene (hoscene)");
        FindDef find;
        find.type = NameOf(f, "the type to find");
        find.line = mLine;
        // The count is optional and has to follow the type directly; without it the default of
        // FindDef stands.
        if (f.NextIsNumber())
            find.count = f.Int("how many", 1, 100);
        while (!f.Done()) {
            if (f.Take("text"))
                find.text = TextRef(f, scene.table);
            else if (f.Take("size"))
                find.size = f.Size();
            else if (f.Take("picture"))
                find.picture = PictureOf(f);
            else
                break;
        }
        // A type without a text gets a made one: OldKey in the scene Hall gets the id
        // HALL_FIND_OLDKEY and the text "Old key". If an earlier line already wrote a text under
        // that id, that text stays. A text line meant to override the made text has to come before
        // the find line; coming after it with other words, it is reported as defined twice.
        if (find.text.empty()) {
            find.text = MadeId(scene.id + "_FIND_" + find.type);
            if (std::none_of(mOut.texts.begin(), mOut.texts.end(), [&](const TextDef& t) { return t.id == find.text; }))
                AddText(find.text, NameText(find.type), scene.table);
        }
        scene.finds.push_back(find);
    }
    void Clip(Fields& f)
    {
        SceneDef& scene = CurrentScene("clip");
        ClipDef clip;
        clip.path = ClipPathOf(f);
        clip.line = mLine;
        using Kind = ClipDef::Kind;
        const std::string kind = f.Name("the clip's kind");
        // Each kind of clip word maps to its value here, and the switch below reads what that kind
        // needs directly behind the word.
        static const std::map<std::string, Kind> kKinds = {
            {"empty", Kind::Empty},   {"image", Kind::Image}, {"fader", Kind::Fader}, {"particle", Kind::Particle},
            {"text", Kind::Text},     {"rect", Kind::Rect},   {"path", Kind::Path},   {"int", Kind::Int},
            {"float", Kind::Float},   {"bool", Kind::Bool},   {"string", Kind::String},
        };
        const auto found = kKinds.find(kind);
        if (found == kKinds.end())
            Refuse("a clip is empty, image, fader, particle, text, rect, path, int, float, bool or string, not " +
                   kind);
        clip.kind = found->second;
        switch (clip.kind) {
        case Kind::Image:
        case Kind::Fader:
            // The image id may be left out, and the clip then gets an image of its own, named by
            // ClipImageId. A word in this list is read as an option rather than as an id.
            if (!f.Done() && !f.NextIs("size") && !f.NextIs("hidden") && !f.NextIs("over") && !f.NextIs("on") &&
                !f.NextIs("at") && !f.NextIs("picture") && !f.NextIs("once") && !f.NextIs("fadesout") &&
                !f.NextIs("fade") && !f.NextIs("shift"))
                clip.argument = NameOf(f, "an image id");
            break;
        case Kind::Particle: clip.argument = NameOf(f, "a particle id"); break;
        case Kind::Text: clip.argument = TextRef(f, scene.table); break;
        // The number is parsed and written out again, so +5 is stored as 5 and 007 as 7.
        case Kind::Int: clip.argument = std::to_string(f.Int("a value", -2147483647, 2147483647)); break;
        // Only checked for being a number; the wording is kept, so 1.50 stays 1.50.
        case Kind::Float: {
            const std::string value = f.Name("a value");
            char* end = nullptr;
            std::strtof(value.c_str(), &end);
            if (*end != '\0')
                Refuse("not a number: " + value);
            clip.argument = value;
            break;
        }
        case Kind::Bool: {
            clip.argument = f.Name("a value");
            if (clip.argument != "0" && clip.argument != "1" && clip.argument != "true" && clip.argument != "false")
                Refuse("a bool is 0, 1, true or false: " + clip.argument);
            break;
        }
        case Kind::String: clip.argument = f.Name("a value"); break;
        case Kind::Path:
            // Points run on until the end of the line or until size or hidden. Any other word is
            // taken for a point and refused if it is not x,y.
            while (!f.Done() && !f.NextIs("size") && !f.NextIs("hidden")) {
                const std::string point = f.Name("a point x,y");
                const std::size_t comma = point.find(',');
                char* endX = nullptr;
                char* endY = nullptr;
                const std::string x = comma == std::string::npos ? point : point.substr(0, comma);
                const std::string y = comma == std::string::npos ? std::string() : point.substr(comma + 1);
                const float px = std::strtof(x.c_str(), &endX);
                const float py = std::strtof(y.c_str(), &endY);
                // The empty halves need a test of their own: strtof stops at once at the end of an
                // empty string, so "10," would otherwise pass as 10 and 0.
                if (comma == std::string::npos || x.empty() || y.empty() || *endX || *endY)
                    Refuse("a point is x,y: " + point);
                clip.points.emplace_back(px, py);
            }
            break;
        case Kind::Empty:
        case Kind::Rect: break;
        }
        while (!f.Done()) {
            if (f.Take("size"))
                clip.size = f.Size();
            else if (f.Take("hidden"))
                clip.hidden = true;
            else if (f.Take("moved"))
                clip.moved = true;
            else if (clip.kind == Kind::Fader && f.Take("once"))
                clip.once = true;
            else if (clip.kind == Kind::Fader && f.Take("fadesout"))
                clip.fadesOut = true;
            else if (clip.kind == Kind::Fader && f.Take("fade")) {
                clip.fadeSeconds = f.Float("the fade's seconds");
                // A fade of 0 seconds is refused along with negative ones.
                if (!(clip.fadeSeconds > 0.0f))
                    Refuse("a fade lasts more than 0 seconds");
            }
            else if (!clip.over.empty() && f.Take("shift")) {
                // Understood only behind over or on, since both of them fill clip.over.
                clip.shiftX = f.Float("the shift's x");
                clip.shiftY = f.Float("the shift's y");
            }
            else if (f.Take("over")) {
                clip.over = f.Name("the object or clip it stands over");
                if (clip.over.rfind("_root.", 0) == 0)
                    CheckClipPath(clip.over);
                else if (!IsName(clip.over))
                    Refuse("a clip stands over an object's name or a clip's path: " + clip.over);
                // Tested here and again at the at option, because either of the two may come first
                // on the line.
                if (clip.atPoint)
                    Refuse("a clip stands over a thing or at a point, not both");
            } else if (f.Take("on")) {
                if (!clip.over.empty() || clip.atPoint)
                    Refuse("a clip stands over or on a thing or at a point, only one");
                clip.over = f.Name("the object or clip it lies on");
                if (clip.over.rfind("_root.", 0) == 0)
                    CheckClipPath(clip.over);
                else if (!IsName(clip.over))
                    Refuse("a clip lies on an object's name or a clip's path: " + clip.over);
                // Both on and over store their thing in clip.over; this flag tells them apart.
                // With it set, x and y are fractions of that thing, while with at they are
                // coordinates of the clip itself.
                clip.onPoint = true;
                clip.x = f.Fraction("the point's x on it");
                clip.y = f.Fraction("the point's y on it");
            } else if (f.Take("at")) {
                if (!clip.over.empty())
                    Refuse("a clip stands over a thing or at a point, not both");
                clip.atPoint = true;
                clip.x = f.Float("the clip's x");
                clip.y = f.Float("the clip's y");
            } else if ((clip.kind == Kind::Image || clip.kind == Kind::Fader) && clip.argument.empty() &&
                     f.Take("picture"))
                clip.picture = PictureOf(f);
            else
                break;
        }
        scene.clips.push_back(clip);
    }
    void Var(Fields& f)
    {
        SceneDef& scene = CurrentScene("var");
        VarDef var;
        var.name = NameOf(f, "the variable's name");
        var.line = mLine;
        // Taken as an option only when unquoted, so var Title text HALL_TITLE refers to a string,
        // while var Mode "text" sets the value to the word text.
        if (f.Take("text")) {
            var.text = true;
            var.value = TextRef(f, scene.table);
        } else {
            std::string quoted;
            // A value with blanks, or an empty one, has to be quoted; a bare word or number need
            // not be.
            var.value = f.Text(quoted) ? quoted : f.Name("the variable's value");
        }
        scene.vars.push_back(var);
    }
    void Point(Fields& f)
    {
        SceneDef& scene = CurrentScene("point");
        VarDef var;
        var.name = NameOf(f, "the variable's name");
        var.line = mLine;
        // A short form of struct: point Start 100 200 gives the same fields as struct Start x=100
        // y=200.
        var.isStruct = true;
        const float x = f.Float("x");
        const float y = f.Float("y");
        var.fields = {{"x", FloatText(x)}, {"y", FloatText(y)}};
        scene.vars.push_back(var);
    }
    void Struct(Fields& f)
    {
        SceneDef& scene = CurrentScene("struct");
        VarDef var;
        var.name = NameOf(f, "the variable's name");
        var.line = mLine;
        var.isStruct = true;
        while (!f.Done()) {
            const std::string pair = f.Name("key=value");
            const std::size_t equals = pair.find('=');
            // The pair is split at the first =, so a=b=c gives the key a and the value b=c. The
            // key must be a name, while the value may be empty or hold other signs, but no blanks,
            // as they separate the fields.
            if (equals == std::string::npos || equals == 0 || !IsName(pair.substr(0, equals)))
                Refuse("a struct's field is key=value: " + pair);
            var.fields.emplace_back(pair.substr(0, equals), pair.substr(equals + 1));
        }
        scene.vars.push_back(var);
    }
    void Passage(Fields& f)
    {
        SceneDef& scene = CurrentScene("passage");
        PassageDef passage;
        passage.name = NameOf(f, "the passage's arrow clip");
        passage.templateName = NameOf(f, "the arrow's template");
        // The word on is required, not an option, since a passage takes its place from the object
        // it stands on.
        if (!f.Take("on"))
            Refuse("a passage stands on an object: passage <Name> <Template> on <Object>");
        passage.object = NameOf(f, "the object");
        passage.line = mLine;
        scene.passages.push_back(passage);
    }
    void Pointer(Fields& f)
    {
        SceneDef& scene = CurrentScene("pointer");
        PointerDef pointer;
        pointer.name = NameOf(f, "the pointer's clip");
        pointer.line = mLine;
        // Both options may be left out. CheckLocationNames looks for the object only when one is
        // named.
        while (!f.Done()) {
            if (f.Take("dir"))
                pointer.direction = f.Int("a direction", 0, 3);
            else if (f.Take("on"))
                pointer.object = NameOf(f, "the object");
            else
                break;
        }
        scene.pointers.push_back(pointer);
    }

    std::string NameOf(Fields& f, const char* what)
    {
        // Adds the rule on letters to what Fields::Name checks, so that the result can be used in
        // ids and clip paths.
        const std::string name = f.Name(what);
        if (!IsName(name))
            Refuse(std::string(what) + " is letters, digits and _: " + name);
        return name;
    }
    std::string PathOf(Fields& f, const char* what)
    {
        const std::string path = f.Name(what);
        CheckDataPath(path);
        return path;
    }
    // A picture: a name of the draw list's, or one step written out (checked here; names are
    // looked up when the data is written).
    static std::string PictureOf(Fields& f)
    {
        const std::string picture = f.Name("a picture");
        // Only the form of a written-out step is tested: the parsed step is dropped and the text
        // is what the description stores. Whoever draws the picture parses it again.
        if (IsPictureName(picture))
            return picture;
        PictureStep step;
        std::string error;
        if (!ParsePictureStep(picture, step, error))
            Refuse(error);
        return picture;
    }
    std::string ClipPathOf(Fields& f)
    {
        const std::string path = f.Name("a clip path");
        // The root itself is accepted here, although CheckClipPath asks for at least one part
        // below it, so that a thing can be put straight under the root.
        if (path == "_root")
            return path;
        CheckClipPath(path);
        return path;
    }
    static float Seconds(Fields& f)
    {
        const float seconds = f.Float("a time in seconds");
        // Plain comparisons are enough, because Float has already refused values that are not
        // numbers.
        if (seconds < 0.5f || seconds > 600.0f)
            Refuse("a time is from 0.5 to 600 seconds");
        return seconds;
    }
    static std::string FloatText(float value)
    {
        // A stream writes six significant digits and no trailing zeros: 512 becomes "512", 0.25
        // stays "0.25" and 1234.567 becomes "1234.57".
        std::ostringstream out;
        out << value;
        return out.str();
    }
    LocationDescription& mOut;
    std::string mTable;
    int mLine = 0;
};

} // namespace

std::string MadeId(const std::string& name)
{
    std::string id;
    for (const char c : name) {
        const unsigned char byte = static_cast<unsigned char>(c);
        id += std::isalnum(byte) ? static_cast<char>(std::toupper(byte)) : '_';
    }
    return id;
}

// Splits a joined name into words: OldKey2 gives "Old key 2" and L1Toolbox gives "L 1 toolbox". A
// space goes before a capital that follows a small letter or a digit, and before a digit that
// follows a letter; an underscore becomes a space. Capitals in a row are not split, so HUDKey
// gives "Hudkey".
std::string NameText(const std::string& name)
{
    std::string text;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '_') {
            text += ' ';
            continue;
        }
        const bool upper = std::isupper(static_cast<unsigned char>(c));
        const bool afterLower = i > 0 && (std::islower(static_cast<unsigned char>(name[i - 1])) ||
                                          std::isdigit(static_cast<unsigned char>(name[i - 1])));
        const bool afterLetter = i > 0 && std::isalpha(static_cast<unsigned char>(name[i - 1]));
        const bool digitAfterLetter = std::isdigit(static_cast<unsigned char>(c)) && afterLetter;
        if ((upper && afterLower) || digitAfterLetter)
            text += ' ';
        // Only the very first character of the result keeps its capital; later capitals are made
        // small.
        text += text.empty() || !upper ? c : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// Makes a plain sentence from an object's name. L1StalBig2 is first split into "L 1 stal big 2";
// the leading letter and number go, stal is replaced by stalactite, the 2 is dropped, and the
// result is "The stalactite big.".
std::string ObjectHintText(const std::string& name, const std::string& parent)
{
    const auto words = [](const std::string& from) {
        std::vector<std::string> out;
        std::istringstream split(NameText(from));
        for (std::string word; split >> word;)
            out.push_back(word);
        // A place's id in front ("L 1 toolbox"), then every number.
        if (out.size() >= 2 && out[0].size() == 1 && std::isalpha(static_cast<unsigned char>(out[0][0])) &&
            std::isdigit(static_cast<unsigned char>(out[1][0])))
            out.erase(out.begin(), out.begin() + 2);
        // Names' shorthands in plain words; numbers, single letters and state words go.
        static const std::map<std::string, std::string> kPlain = {
            {"goto", "way on"},      {"stal", "stalactite"},        {"trigg", "trigger"},
            {"cuby", "cubby"},       {"statute", "statue"},         {"postument", "pedestal"},
            {"deco", "carving"},     {"smallbrush", "small brush"}, {"largebrush", "large brush"},
            {"act", ""},             {"ok", ""},
        };
        std::vector<std::string> plain;
        for (const std::string& word : out) {
            // Splitting at blanks yields no empty words, so the first character exists.
            const bool number = std::isdigit(static_cast<unsigned char>(word[0]));
            const auto found = kPlain.find(word);
            if (number || word.size() == 1)
                continue;
            // A word outside the list is kept as it is; one listed with an empty replacement is
            // left out.
            if (found == kPlain.end())
                plain.push_back(word);
            else if (!found->second.empty())
                plain.push_back(found->second);
        }
        return plain;
    };
    std::vector<std::string> plain = words(name);
    // When the path has no dot, rfind returns npos, and adding 1 wraps to 0, so the whole path is
    // taken. From _root.Shelf this leaves Shelf.
    const std::string parentName = parent.substr(parent.rfind('.') + 1);
    // The parent helps out only when nothing of the object's own name is left: A1 under
    // _root.Shelf loses its letter and its number and becomes "The shelf.". The root is no thing
    // to name, so it is passed over.
    if (plain.empty() && parentName != "_root")
        plain = words(parentName);
    if (plain.empty())
        return "Nothing special.";
    std::string text = "The";
    for (const std::string& word : plain)
        text += " " + word;
    // Position 4 is the first letter behind "The ". It exists because at least one word, and no
    // empty one, has been added by now.
    text[4] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[4])));
    return text + ".";
}

// Cuts the six characters of "_root." from the front, so _root.Shelf.Box becomes Shelf.Box; a path
// that does not begin with them, the bare _root included, comes back whole.
std::string PathBelowRoot(const std::string& path)
{
    return path.rfind("_root.", 0) == 0 ? path.substr(6) : path;
}

// The scene Hall gives IMAGE_HALL_BACKGROUND. CutsceneImageId builds its ids on the same pattern,
// so a cutscene and a scene of the same name would share one id, which CheckLocationNames reports
// as defined twice.
std::string BackgroundImageId(const SceneDef& scene)
{
    return "IMAGE_" + MadeId(scene.id) + "_BACKGROUND";
}

// Built from the path rather than the name, so objects of the same name under different parents
// get images of their own.
std::string ObjectImageId(const SceneDef& scene, const ObjectDef& object)
{
    return "IMAGE_" + MadeId(scene.id + "_" + PathBelowRoot(object.Path()));
}

// Meant for image and fader clips that name no image; LocationImages makes an image under this id
// for those alone.
std::string ClipImageId(const SceneDef& scene, const ClipDef& clip)
{
    return "IMAGE_" + MadeId(scene.id + "_" + PathBelowRoot(clip.path));
}

// Uses the location's id, not the scene's: an item that turns up in several scenes of the location
// has one image for all of them.
std::string ItemImageId(const LocationDescription& location, const std::string& item)
{
    return "IMAGE_" + MadeId(location.id + "_ITEM_" + item);
}

// Uses the scene's id, unlike an item's image, so the same type in two scenes has two images.
std::string FindImageId(const SceneDef& scene, const FindDef& find)
{
    return "IMAGE_" + MadeId(scene.id + "_FIND_" + find.type);
}

// Added to an id that is already made. Items and things to find have such a second, small image
// beside the one shown in the scene.
std::string IconImageId(const std::string& imageId)
{
    return imageId + "_ICON";
}

std::string CutsceneImageId(const CutsceneDef& cutscene)
{
    return "IMAGE_" + MadeId(cutscene.name) + "_BACKGROUND";
}

// Numbered from 1 by the order of the moments lines: the first of the location Cave is
// IMAGE_CAVE_MOMENT1. A line put in between shifts the ids of those behind it.
std::string MomentsImageId(const LocationDescription& location, std::size_t index)
{
    return "IMAGE_" + MadeId(location.id) + "_MOMENT" + std::to_string(index + 1);
}

// The id named by cantuse when there is one, else a made one, CAVE_CANT_USE for the location Cave.
std::string CantUseTextId(const LocationDescription& location)
{
    return location.cantUse.empty() ? MadeId(location.id) + "_CANT_USE" : location.cantUse;
}

// Lists the images the description calls for: those of image lines first, then those made for its
// scenes, cutscenes and moments. CheckLocationNames defines its image names from this same list,
// so an image missing here would be unknown to the check as well.
std::vector<MadeImage> LocationImages(const LocationDescription& location)
{
    // What names no group of its own falls back to the first group line. With no group at all this
    // is empty, which CheckLocationNames reports.
    const std::string firstGroup = location.groups.empty() ? std::string() : location.groups.front().name;
    const auto groupOr = [&](const std::string& group) { return group.empty() ? firstGroup : group; };
    std::vector<MadeImage> images;
    // A thing drawn as its picture alone, else as its plain shape.
    const auto shapeOr = [](const std::string& picture, ShapeKind plain) {
        // The plain shape only stands in where no picture is given.
        return picture.empty() ? plain : ShapeKind::None;
    };
    for (const ImageDef& image : location.images)
        images.push_back({image.id, image.width, image.height, image.shape, groupOr(image.group), false, image.picture,
                          image.line});
    // Kept across the scenes, because an item's image belongs to the location. The first line of
    // an item decides its size, picture and group; later lines of the same name add no image.
    std::set<std::string> items;
    for (const SceneDef& scene : location.scenes) {
        const std::string group = groupOr(scene.group);
        // Drawn at twice its size.
        images.push_back({BackgroundImageId(scene), 512, 384, ShapeKind::Box, group, true, scene.picture, scene.line});
        for (const ObjectDef& object : scene.objects) {
            // A width of 0 means that no size was given, since a written size is at least 1x1. The
            // default then depends on whether this is a slot or an object.
            const SizeDef size = object.size.width ? object.size : object.slot ? kSlotSize : kObjectSize;
            images.push_back({ObjectImageId(scene, object), size.width, size.height,
                              shapeOr(object.picture, object.slot ? ShapeKind::Frame : ShapeKind::Box), group, false,
                              object.picture, object.line});
        }
        for (const ItemDef& item : scene.items) {
            if (!items.insert(item.name).second)
                continue;
            const SizeDef size = item.size.width ? item.size : kItemSize;
            const std::string id = ItemImageId(location, item.name);
            const ShapeKind shape = shapeOr(item.picture, ShapeKind::Disc);
            images.push_back({id, size.width, size.height, shape, group, false, item.picture, item.line});
            // The icon repeats the picture or shape at the fixed icon size, whatever size the item
            // itself has.
            images.push_back({IconImageId(id), kIconSize.width, kIconSize.height, shape, group, false, item.picture,
                              item.line});
        }
        // Started anew for each scene, to match ids that carry the scene's name. Within a scene
        // the first line of a type decides how it looks.
        std::set<std::string> types;
        for (const FindDef& find : scene.finds) {
            if (!types.insert(find.type).second)
                continue;
            const SizeDef size = find.size.width ? find.size : kFindSize;
            const std::string id = FindImageId(scene, find);
            const ShapeKind shape = shapeOr(find.picture, ShapeKind::Disc);
            images.push_back({id, size.width, size.height, shape, group, false, find.picture, find.line});
            images.push_back({IconImageId(id), kIconSize.width, kIconSize.height, shape, group, false, find.picture,
                              find.line});
        }
        for (const ClipDef& clip : scene.clips) {
            // A clip that names an image uses that one, and clips of other kinds have no image to
            // make.
            const bool made = (clip.kind == ClipDef::Kind::Image || clip.kind == ClipDef::Kind::Fader) &&
                              clip.argument.empty();
            if (!made)
                continue;
            const SizeDef size = clip.size.width ? clip.size : kClipSize;
            images.push_back({ClipImageId(scene, clip), size.width, size.height,
                              shapeOr(clip.picture, clip.kind == ClipDef::Kind::Fader ? ShapeKind::Glow : ShapeKind::Box),
                              group, false, clip.picture, clip.line});
        }
    }
    for (const CutsceneDef& cutscene : location.cutscenes)
        images.push_back({CutsceneImageId(cutscene), 1024, 768, ShapeKind::Box, groupOr(cutscene.group), true,
                          cutscene.picture, cutscene.line});
    // Counted by index because the id is built from the position in the list.
    for (std::size_t i = 0; i < location.moments.size(); ++i)
        images.push_back({MomentsImageId(location, i), 400, 300, ShapeKind::Box, firstGroup, false,
                          location.moments[i].picture, location.moments[i].line});
    return images;
}

namespace {

// The faults CheckLocationNames finds, one line each.
class NameCheck {
public:
    explicit NameCheck(const LocationDescription& location) : mLocation(location)
    {
        // Sorted by kind, so that a sound named by uses does not satisfy a reference to an image
        // of the same name.
        for (const UseDef& use : location.uses)
            mUsed[use.kind].insert(use.name);
    }

    void Fault(int line, const std::string& text)
    {
        mFaults.push_back(mLocation.source + (line > 0 ? " line " + std::to_string(line) : std::string()) + ": " +
                          text);
    }
    // Defines the name of its kind; a second definition is a fault.
    void Define(const std::string& kind, const std::string& name, int line, const std::string& where = std::string())
    {
        // With a place given, the names are kept apart by place: the same clip path may occur in
        // two scenes, but not twice in one. The first definition keeps its line, because emplace
        // does not overwrite, and the message for a second one points back to it.
        const auto [at, added] = mDefined[where.empty() ? kind : kind + where].emplace(name, line);
        if (!added)
            Fault(line, "the " + kind + " " + name + " is defined twice" + where + " (also on line " +
                            std::to_string(at->second) + ")");
        // Naming something in uses says that it comes from elsewhere, so defining it here as well
        // is a contradiction.
        if (mUsed[kind].count(name))
            Fault(line, "the " + kind + " " + name + " is defined here and named by uses");
    }
    bool Known(const std::string& kind, const std::string& name) const
    {
        // Looked up with find because the method is const and the index operator would add an
        // empty entry for a kind not seen yet.
        const auto defined = mDefined.find(kind);
        const auto used = mUsed.find(kind);
        return (defined != mDefined.end() && defined->second.count(name)) ||
               (used != mUsed.end() && used->second.count(name));
    }
    // A name used by what; a fault when neither defined nor named by uses.
    void Need(const std::string& kind, const std::string& name, int line, const std::string& what)
    {
        // An empty name is an optional reference that was not given, so callers can pass their
        // fields without testing them.
        if (!name.empty() && !Known(kind, name))
            Fault(line, what + " names the " + kind + " " + name + ", which the description does not define");
    }
    // A group the location fills itself.
    void NeedOwnGroup(const std::string& group, int line, const std::string& what)
    {
        if (group.empty())
            return;
        const auto defined = mDefined.find("group");
        // Stricter than Need: a group named by uses is not enough, as the location can only put
        // resources into groups it defines itself.
        if (defined == mDefined.end() || !defined->second.count(group))
            Fault(line, what + " puts its resources into the group " + group +
                            ", which the description does not define with a group line");
    }
    std::vector<std::string>& Faults() { return mFaults; }

private:
    const LocationDescription& mLocation;
    std::map<std::string, std::map<std::string, int>> mDefined;
    std::map<std::string, std::set<std::string>> mUsed;
    std::vector<std::string> mFaults;
};

} // namespace

bool CheckLocationNames(const LocationDescription& location, std::string& error)
{
    // Definitions are gathered first and references checked after, so the order of lines in the
    // description does not matter to the check. Faults are collected instead of stopping at the
    // first one, so one run shows them together.
    NameCheck check(location);
    if (location.groups.empty())
        check.Fault(0, "a location needs a group line: the group its images and sounds go into");
    if (location.tables.empty())
        check.Fault(0, "a location needs a strings line: the table its texts go into");

    // What the description defines.
    for (const LineName& group : location.groups)
        check.Define("group", group.name, group.line);
    // The pointers lead into the texts of the location, which does not change while it is checked.
    std::map<std::string, const TextDef*> texts;
    for (const TextDef& text : location.texts) {
        // A text may be written again with the same words, as happens when one hint serves several
        // objects. Only the first is defined; a repeat with other words is a fault, since it would
        // be unclear which to show.
        const auto [at, added] = texts.emplace(text.id, &text);
        if (!added && at->second->text != text.text)
            check.Fault(text.line, "the text " + text.id + " is defined twice with different texts (also on line " +
                                       std::to_string(at->second->line) + ")");
        else if (added)
            check.Define("text", text.id, text.line);
    }
    if (location.cantUse.empty() && !location.tables.empty() && !texts.count(CantUseTextId(location)))
        check.Define("text", CantUseTextId(location), 0);
    // This covers made images as well as those of image lines, so a clip may name the image of an
    // object, and two made ids that fall together are found.
    for (const MadeImage& image : LocationImages(location))
        check.Define("image", image.id, image.line);
    for (const ToneDef& sound : location.sounds)
        check.Define("sound", sound.id, sound.line);
    for (const ToneDef& music : location.music)
        check.Define("music", music.id, music.line);
    for (const ParticleDef& particle : location.particles)
        check.Define("particle", particle.id, particle.line);
    std::map<std::string, int> scenes;
    std::map<std::string, int> files;
    for (const SceneDef& scene : location.scenes) {
        if (const auto [at, added] = scenes.emplace(scene.id, scene.line); !added)
            check.Fault(scene.line, "the scene " + scene.id + " is defined twice (also on line " +
                                        std::to_string(at->second) + ")");
        // Files are compared by their made ids, so maps/Hall.xml and Maps\hall.xml count as one
        // file. Paths that differ only in other signs, such as a-b and a_b, are treated as equal
        // too.
        if (const auto [at, added] = files.emplace(MadeId(scene.file), scene.line); !added)
            check.Fault(scene.line, "the file " + scene.file + " is written twice (also on line " +
                                        std::to_string(at->second) + ")");
    }

    // What it names.
    for (const ImageDef& image : location.images)
        check.NeedOwnGroup(image.group, image.line, "the image " + image.id);
    for (const ToneDef& sound : location.sounds)
        check.NeedOwnGroup(sound.group, sound.line, "the sound " + sound.id);
    for (const ParticleDef& particle : location.particles)
        check.NeedOwnGroup(particle.group, particle.line, "the particle " + particle.id);
    // The music has to be defined by a music line or named by uses; the same goes for the further
    // lists below.
    for (const LineName& music : location.playlist)
        check.Need("music", music.name, music.line, "the play list");
    for (const auto& more : location.morePlaylists)
        for (const LineName& music : more.second)
            check.Need("music", music.name, music.line, "the play list " + more.first);
    if (!location.cantUse.empty())
        check.Need("text", location.cantUse, 0, "cantuse");
    for (const CutsceneDef& cutscene : location.cutscenes) {
        check.NeedOwnGroup(cutscene.group, cutscene.line, "the cutscene " + cutscene.name);
        for (const std::string& text : cutscene.texts)
            check.Need("text", text, cutscene.line, "the cutscene " + cutscene.name);
    }
    for (const MomentsDef& moments : location.moments)
        check.Need("text", moments.text, moments.line, "the scene " + moments.path);
    for (const HelpDef& help : location.helps)
        for (const std::string& text : help.texts)
            check.Need("text", text, help.line, "the help scene " + help.path);
    for (const SceneDef& scene : location.scenes) {
        const std::string what = "the scene " + scene.id;
        check.NeedOwnGroup(scene.group, scene.line, what);
        check.Need("text", scene.startHint, scene.line, what + "'s start hint");
        check.Need("sound", scene.startHintSound, scene.line, what + "'s start hint");
        check.Need("image", scene.cursor, scene.line, what + "'s cursor");
        // The clips the description makes in the scene, each once.
        const std::string inScene = " in the scene " + scene.id;
        // Clips, objects, items, pointers and passages all become clips of the scene, so they
        // share one set of paths: an object and a clip line with the same path exclude each other.
        for (const ClipDef& clip : scene.clips)
            check.Define("clip", clip.path, clip.line, inScene);
        for (const ObjectDef& object : scene.objects)
            check.Define("clip", object.Path(), object.line, inScene);
        for (const ItemDef& item : scene.items)
            check.Define("clip", item.Path(), item.line, inScene);
        for (const PointerDef& pointer : scene.pointers)
            check.Define("clip", "_root." + pointer.name, pointer.line, inScene);
        for (const PassageDef& passage : scene.passages)
            check.Define("clip", "_root." + passage.name, passage.line, inScene);
        std::map<std::string, int> objects;
        for (const ObjectDef& object : scene.objects) {
            const std::string of = "the " + std::string(object.slot ? "slot " : "object ") + object.name;
            // Names are enough here, as on, over, passages and pointers refer to objects by bare
            // name. When two objects under different parents share a name, the first is kept, and
            // a reference finds the name either way.
            objects.emplace(object.name, object.line);
            check.Need("text", object.hint, object.line, of);
            check.Need("text", object.tip, object.line, of);
            check.Need("sound", object.sound, object.line, of);
        }
        for (const ItemDef& item : scene.items) {
            const std::string of = "the item " + item.name;
            check.Need("text", item.hint, item.line, of);
            check.Need("text", item.tip, item.line, of);
            check.Need("sound", item.pickSound, item.line, of);
            check.Need("sound", item.dropSound, item.line, of);
            check.Need("sound", item.gatherSound, item.line, of);
        }
        for (const FindDef& find : scene.finds)
            check.Need("text", find.text, find.line, "the find " + find.type);
        for (const ClipDef& clip : scene.clips) {
            const std::string of = "the clip " + clip.path;
            // The argument means something different for each kind, so the kind decides where it
            // is looked up. An image or fader without one passes, because Need skips empty names.
            if (clip.kind == ClipDef::Kind::Image || clip.kind == ClipDef::Kind::Fader)
                check.Need("image", clip.argument, clip.line, of);
            else if (clip.kind == ClipDef::Kind::Particle)
                check.Need("particle", clip.argument, clip.line, of);
            else if (clip.kind == ClipDef::Kind::Text)
                check.Need("text", clip.argument, clip.line, of);
        }
        for (const VarDef& var : scene.vars)
            if (var.text)
                check.Need("text", var.value, var.line, "the variable " + var.name);
        // Holds the paths of clip lines only. A reference that begins with _root. is looked up
        // here, while objects and slots are found by their bare names; the path of an object is
        // not accepted in its place.
        std::set<std::string> clipPaths;
        for (const ClipDef& clip : scene.clips)
            clipPaths.insert(clip.path);
        for (const ClipDef& clip : scene.clips) {
            if (clip.over.empty())
                continue;
            // An empty clip over a thing is a place on it: what it holds, and what the game puts
            // there, stands in that thing's middle.
            const bool placeable = clip.kind == ClipDef::Kind::Image || clip.kind == ClipDef::Kind::Fader ||
                                   clip.kind == ClipDef::Kind::Particle || clip.kind == ClipDef::Kind::Text ||
                                   clip.kind == ClipDef::Kind::Rect || clip.kind == ClipDef::Kind::Empty;
            // The tests go from the clip itself to its target, and only the first that fails is
            // reported, so one clip gives one message here.
            if (!placeable)
                check.Fault(clip.line, "the clip " + clip.path + " shows nothing to stand over " + clip.over);
            else if (clip.over == clip.path)
                check.Fault(clip.line, "the clip " + clip.path + " stands over itself");
            else if (clip.over.rfind("_root.", 0) == 0 ? !clipPaths.count(clip.over) : !objects.count(clip.over))
                check.Fault(clip.line, "the clip " + clip.path + " stands over " + clip.over +
                                           ", which the scene " + scene.id + " does not define");
        }
        // The same rule as for clips: a path has to belong to a clip line of this scene, a bare
        // name to one of its objects or slots. An item of another scene does not count.
        for (const ItemDef& item : scene.items)
            if (!item.over.empty() &&
                (item.over.rfind("_root.", 0) == 0 ? !clipPaths.count(item.over) : !objects.count(item.over)))
                check.Fault(item.line, "the item " + item.name + " appears over " + item.over +
                                           ", which the scene " + scene.id + " does not define");
        // An object that names itself gets the same message as one that names something unknown.
        for (const ObjectDef& object : scene.objects)
            if (!object.on.empty() &&
                (object.on == object.name ||
                 (object.on.rfind("_root.", 0) == 0 ? !clipPaths.count(object.on) : !objects.count(object.on))))
                check.Fault(object.line, "the object " + object.name + " lies on " + object.on +
                                             ", which the scene " + scene.id + " does not define");
        for (const PassageDef& passage : scene.passages)
            if (!objects.count(passage.object))
                check.Fault(passage.line, "the passage " + passage.name + " stands on the object " + passage.object +
                                              ", which the scene " + scene.id + " does not define");
        // Unlike a passage, a pointer may name no object, so the empty name is let through.
        for (const PointerDef& pointer : scene.pointers)
            if (!pointer.object.empty() && !objects.count(pointer.object))
                check.Fault(pointer.line, "the pointer " + pointer.name + " stands on the object " + pointer.object +
                                              ", which the scene " + scene.id + " does not define");
        // The reader refuses a find line in such a scene already; this holds the rule for a
        // description that was filled in another way.
        if (!scene.hiddenObjects && !scene.finds.empty())
            check.Fault(scene.line, what + " is no hidden-object scene, but has things to find");
        // This can only be told when the scene is complete, because its find lines follow the
        // scene line.
        if (scene.hiddenObjects && scene.finds.empty())
            check.Fault(scene.line, what + " is a hidden-object scene with nothing to find");
    }
    std::vector<std::string>& faults = check.Faults();
    if (faults.empty())
        return true;
    // Cleared only when there are faults to report; after a successful check the caller's error
    // text is as it was. The faults are joined by line breaks, with none at the end.
    error.clear();
    for (const std::string& fault : faults)
        error += (error.empty() ? "" : "\n") + fault;
    return false;
}

// Stops at the first statement it cannot read and returns false with the source, the line and the
// reason. What was read up to then stays in out. Success says that each statement is well formed,
// not that the names fit; that is left to CheckLocationNames.
bool ParseLocationDescription(const std::string& source, const std::string& text, LocationDescription& out,
                              std::string& error)
{
    out = LocationDescription();
    Reader reader(source, out);
    std::istringstream lines(text);
    std::string line;
    // Counts from 1, as editors do. Blank lines and comment lines are counted as well, so the
    // numbers in messages match the text.
    for (int number = 1; std::getline(lines, line); ++number) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        try {
            std::vector<Field> fields = SplitFields(line);
            // An unquoted field has at least one character, so looking at the first is allowed; a
            // quoted one may be empty, which is why the flag is tested before it.
            if (fields.empty() || (!fields[0].quoted && fields[0].text[0] == '#'))
                continue;
            if (fields[0].quoted)
                Refuse("a statement begins with its keyword");
            // A line without a range gives one statement. With a range, each number gives a full
            // statement of its own, and a refusal at any of them ends the reading.
            for (std::vector<Field>& one : ExpandRange(std::move(fields))) {
                Fields f(std::move(one));
                reader.Statement(f, number);
            }
        } catch (const StatementError& e) {
            // Only refusals of statements are turned into a message here; other exceptions, such
            // as running out of memory, go on to the caller.
            error = source + " line " + std::to_string(number) + ": " + e.what();
            return false;
        }
    }
    // Reached without an id when the text held nothing but blank and comment lines, as any other
    // first statement would have been refused in the loop.
    if (out.id.empty()) {
        error = source + ": empty; the description begins with: location <Id> <Class>";
        return false;
    }
    return true;
}

} // namespace Brio::DataGen

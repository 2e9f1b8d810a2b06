/*
 * Turns the bytes of a particle definition into a TNoxParticleSystemInfo and a definition back
 * into archive text. Reading goes through two stages: ArchiveCheck splits the text into tags and
 * matches them against the layout of the stated version, and then Boost parses the same text, with
 * brackets in tag names replaced, through load. Writing goes through save, in the current version.
 * Layout, load and save describe one element order three times, so a field added to one belongs in
 * the other two at the same place, behind a version test in Layout and load.
 */
#include "framework/particles/ParticleSystemInfo.h"

#include "framework/core/DataText.h"

#include <boost/archive/xml_iarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>

#include <algorithm>
#include <exception>
#include <sstream>

namespace Brio {

namespace {

// The element Boost wraps around every XML archive.
constexpr const char* kRootName = "boost_serialization";
// Reader, writer and Layout share this name; changing it makes existing definition files
// unreadable.
constexpr const char* kItemName = "thePSinfo";

// Versions 0 to 4 name single colours and periods "m_colors[i]" and "m_colTimePeriods[i]".
// Boost's reader refuses brackets in names, so the check hands these elements over with
// underscores in place of the brackets, and the older versions are read under those names.
const char* const kOldColorNames[TNoxParticleSystemInfo::kMaxColors] = {"m_colors_0_", "m_colors_1_",
                                                                       "m_colors_2_", "m_colors_3_"};
const char* const kOldPeriodNames[2] = {"m_colTimePeriods_0_", "m_colTimePeriods_1_"};

// Nine digits reach at most 999999999, which fits a 32-bit long, so neither ParseNumber's sum nor
// the later cast of a version to long can overflow.
constexpr std::size_t kMaxNumberDigits = 9;
// Class ids Boost gives the definition's types: the definition, the colour, the vector, the
// point list and the point.
constexpr unsigned long kMaxClassId = 4;

// The four characters XML counts as white space. Unlike std::isspace this doesn't depend on the
// locale and takes negative char values.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Works on the half-open range from..to of text and gives an empty string for a blank range. In
// "<count> 12 </count>" the range between the two tags gives "12".
std::string Trimmed(const std::string& text, std::size_t from, std::size_t to)
{
    while (from < to && IsSpace(text[from]))
        ++from;
    while (to > from && IsSpace(text[to - 1]))
        --to;
    return text.substr(from, to - from);
}

// A short run of decimal digits.
bool ParseNumber(const std::string& text, unsigned long& value)
{
    // No sign, blank or decimal point passes, and neither does an empty string. On false, value is
    // not to be used: "12x" leaves 12 in it, while a text that is too long leaves it untouched.
    if (text.empty() || text.size() > kMaxNumberDigits)
        return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        // "305" builds up as 3, 30, 305.
        value = value * 10 + static_cast<unsigned long>(c - '0');
    }
    return true;
}

// One tag of the archive text.
struct Tag {
    // True for "</name>". With "<r>0.5</r>" it is the end tag whose textBefore holds "0.5".
    bool end = false;
    std::string name;
    std::string textBefore;  // trimmed text since the previous tag: an element's value
    // -1 keeps a missing attribute apart from version 0, which is a valid version.
    long version = -1;       // a start tag's version attribute
};

// Boost's XML reader is not made for hostile text: it allocates what a count asks for, and a
// field of an unexpected name makes it read past the name it expects. So the text is checked
// before that reader sees it, against the exact layout of the definition's version: every
// element in its place, only the attributes Boost writes for values (numbers, and the archive
// signature), every count matching the items that follow. The archive element must be closed:
// Boost reads its end tag in a destructor, where a failure would end the program.
class ArchiveCheck {
public:
    explicit ArchiveCheck(std::string text) : mText(std::move(text)) {}

    // Runs once per object: the tags and the read position are not reset, and Scan changes the
    // text. The error is written only on failure.
    bool Run(std::string& error);
    // The text to hand to Boost: the older versions' bracketed names with underscores.
    std::string& Text() { return mText; }

private:
    // Returns false so that a caller can fail and return in one expression. The first reason
    // stays: when ScanAttributes reports an unknown attribute, the "bad tag" that Scan adds
    // afterwards is dropped.
    bool Fail(const std::string& what)
    {
        if (mError.empty())
            mError = what;
        return false;
    }

    // Splitting into tags.
    bool Scan();
    bool ScanAttributes(Tag& tag, std::size_t from, std::size_t to);

    // Matching the layout; each consumes the tags it matches.
    bool Layout();
    bool Open(const std::string& name);
    bool Close(const std::string& name);
    bool Value(const std::string& name);
    bool Number(const std::string& name, unsigned long& value);
    bool Color(const std::string& name);
    bool Vector(const std::string& name);
    bool Points(const std::string& name);
    bool Array(const std::string& name, unsigned long size, bool colors);

    std::string mText;
    std::vector<Tag> mTags;
    // Index of the first tag in mTags that Layout has not matched yet.
    std::size_t mNext = 0;
    std::string mError;
};

bool ArchiveCheck::Run(std::string& error)
{
    // Layout relies on a finished tag list, so it runs only after Scan has succeeded.
    const bool ok = Scan() && Layout();
    if (!ok)
        error = mError;
    return ok;
}

// Walks from one '<' to the next, keeping the nesting depth. Only the balance of start and end
// tags is tested here; whether their names belong together is left to Layout.
bool ArchiveCheck::Scan()
{
    std::size_t pos = 0;
    int depth = 0;
    bool rootClosed = false;
    for (;;) {
        const std::size_t lt = mText.find('<', pos);
        // Without a further '<' the rest of the text counts, so a line break at the end of the
        // file passes but words there do not.
        const std::string text = Trimmed(mText, pos, lt == std::string::npos ? mText.size() : lt);
        if (depth == 0 && !text.empty())
            return Fail("text outside the archive element");
        if (lt == std::string::npos)
            break;
        const std::size_t gt = mText.find('>', lt);
        if (gt == std::string::npos)
            return Fail("unterminated tag");
        pos = gt + 1;
        // The index is valid because a '>' was found behind lt.
        if (mText[lt + 1] == '?' || mText[lt + 1] == '!') {
            // The XML declaration and the document type come first.
            if (!mTags.empty())
                return Fail("markup inside the archive");
            // A comment may contain '>', as in "<!-- a > b -->", so the search for the first '>'
            // would take its remainder for text or tags.
            if (mText.compare(lt, 4, "<!--") == 0)
                return Fail("comment");
            continue;
        }
        if (rootClosed)
            return Fail("element after the archive element");

        Tag tag;
        tag.textBefore = text;
        tag.end = mText[lt + 1] == '/';
        const std::size_t nameStart = lt + (tag.end ? 2 : 1);
        std::size_t nameEnd = nameStart;
        while (nameEnd < gt && !IsSpace(mText[nameEnd]))
            ++nameEnd;
        // The name ends at white space or at '>'. "<a/>" therefore gives the name "a/", which the
        // next test refuses; in "<a />" the slash goes to ScanAttributes, which finds no '='
        // before the end of the tag and fails.
        tag.name = mText.substr(nameStart, nameEnd - nameStart);
        if (tag.name.empty() || tag.name.back() == '/')
            return Fail("empty element name or empty-element tag");
        // An end tag may have only white space after its name; a start tag may have attributes.
        if (tag.end ? !Trimmed(mText, nameEnd, gt).empty() : !ScanAttributes(tag, nameEnd, gt))
            return Fail("bad tag '" + DataText(tag.name) + "'");
        // Turns "m_colors[0]" into "m_colors_0_" in the text Boost will read. The length stays the
        // same, so the positions found so far still hold, and tag.name was copied before, so
        // Layout still compares the bracketed name.
        for (std::size_t i = nameStart; i < nameEnd; ++i)
            if (mText[i] == '[' || mText[i] == ']')
                mText[i] = '_';
        depth += tag.end ? -1 : 1;
        if (depth < 0)
            return Fail("end tag without a start tag");
        // Back at depth 0 the archive element is complete, and from here on only white space may
        // follow.
        if (depth == 0)
            rootClosed = true;
        mTags.push_back(std::move(tag));
    }
    if (!rootClosed)
        return Fail(mTags.empty() ? "no archive element" : "archive element not closed");
    return true;
}

bool ArchiveCheck::ScanAttributes(Tag& tag, std::size_t pos, std::size_t end)
{
    for (;;) {
        while (pos < end && IsSpace(mText[pos]))
            ++pos;
        if (pos == end)
            return true;
        const std::size_t eq = mText.find('=', pos);
        // The search can run past this tag. The comparison with end catches that as well as npos,
        // which is the largest size_t; the search for the closing quote below is tested the same
        // way.
        if (eq >= end)
            return false;
        const std::string name = Trimmed(mText, pos, eq);
        std::size_t open = eq + 1;
        while (open < end && IsSpace(mText[open]))
            ++open;
        if (open == end || mText[open] != '"')
            return false;
        const std::size_t close = mText.find('"', open + 1);
        if (close >= end)
            return false;
        const std::string value = mText.substr(open + 1, close - open - 1);
        pos = close + 1;

        if (name == "signature") {
            // A tag joins mTags only after its attributes are scanned, so an empty list means that
            // this is the first tag, the archive element.
            if (mTags.empty() && value == "serialization::archive")
                continue;
            return Fail("bad signature");
        }
        unsigned long number = 0;
        if (!ParseNumber(value, number))
            return Fail("bad value of attribute '" + DataText(name) + "'");
        // Accepted on any start tag, but Layout looks only at the one of the definition.
        if (name == "version") {
            tag.version = static_cast<long>(number);
        } else if (name == "class_id") {
            if (number > kMaxClassId)
                return Fail("unknown class id " + DataText(value));
        } else if (name == "tracking_level") {
            // The definition holds no pointers, so nothing is tracked.
            if (number != 0)
                return Fail("tracked object");
        } else {
            return Fail("unknown attribute '" + DataText(name) + "'");
        }
    }
}

// Matches one start tag and moves past it. Text in front of it fails, since between the elements
// of a structure only white space may stand. On a mismatch the position stays where it is.
bool ArchiveCheck::Open(const std::string& name)
{
    if (mNext < mTags.size()) {
        const Tag& tag = mTags[mNext];
        if (!tag.end && tag.name == name && tag.textBefore.empty()) {
            ++mNext;
            return true;
        }
    }
    return Fail("expected <" + name + ">");
}

bool ArchiveCheck::Close(const std::string& name)
{
    if (mNext < mTags.size()) {
        const Tag& tag = mTags[mNext];
        if (tag.end && tag.name == name && tag.textBefore.empty()) {
            ++mNext;
            return true;
        }
    }
    return Fail("expected </" + name + ">");
}

// Matches a start tag directly followed by its end tag, so a nested element fails. The text
// between them is not judged: it may be empty, as for a sound path that is not set, and a
// malformed number is left for Boost to reject.
bool ArchiveCheck::Value(const std::string& name)
{
    if (!Open(name))
        return false;
    if (mNext < mTags.size() && mTags[mNext].end && mTags[mNext].name == name) {
        ++mNext;
        return true;
    }
    return Fail("expected the value of " + name);
}

bool ArchiveCheck::Number(const std::string& name, unsigned long& value)
{
    if (!Value(name))
        return false;
    // Value has just moved past the end tag, so the tag before mNext is the one that carries the
    // text.
    return ParseNumber(mTags[mNext - 1].textBefore, value) || Fail("bad " + name);
}

// The channel order is that of noxColor::serialize.
bool ArchiveCheck::Color(const std::string& name)
{
    return Open(name) && Value("r") && Value("g") && Value("b") && Value("a") && Close(name);
}

bool ArchiveCheck::Vector(const std::string& name)
{
    return Open(name) && Value("x") && Value("y") && Close(name);
}

// The layout Boost gives a vector: count, item version, then the items. The loop ends at the first
// missing item, so a count of 999999999 with two items behind it fails on the third round and
// never reaches Boost.
bool ArchiveCheck::Points(const std::string& name)
{
    unsigned long count = 0;
    unsigned long itemVersion = 0;
    if (!Open(name) || !Number("count", count) || !Number("item_version", itemVersion))
        return false;
    for (unsigned long i = 0; i < count; ++i)
        if (!Open("item") || !Value("mX") || !Value("mY") || !Close("item"))
            return false;
    return Close(name);
}

// The layout of a fixed array has a count but no item version. A count below size passes if
// exactly that many items follow: m_colors with count 2 needs two colours, count 5 is refused.
bool ArchiveCheck::Array(const std::string& name, unsigned long size, bool colors)
{
    unsigned long count = 0;
    if (!Open(name) || !Number("count", count))
        return false;
    if (count > size)
        return Fail("more items than " + name + " holds");
    for (unsigned long i = 0; i < count; ++i)
        if (!(colors ? Color("item") : Value("item")))
            return false;
    return Close(name);
}

// Matches the whole tag list in file order, with branches for the elements that differ between
// versions 0 and 5. Each name tested here has to be what load asks for in that version, apart from
// the brackets.
bool ArchiveCheck::Layout()
{
    if (!Open(kRootName))
        return false;
    if (mNext >= mTags.size() || mTags[mNext].version < 0)
        return Fail("definition without a version");
    // Read before Open moves past the tag, because the version decides which elements are
    // expected.
    const long version = mTags[mNext].version;
    if (version > static_cast<long>(TNoxParticleSystemInfo::kVersion))
        return Fail("definition version " + std::to_string(version) + " is newer than this program reads");
    if (!Open(kItemName) || !Value("mTextureName") || !Value(version >= 3 ? "nEmission" : "emission"))
        return false;
    for (const char* name : {"fLifetime", "fParticleLifeMin", "fParticleLifeMax", "fDirection", "fSpread",
                             "bRelative", "fSpeedMin", "fSpeedMax", "fGravityMin", "fGravityMax", "fRadialAccelMin",
                             "fRadialAccelMax", "fTangentialAccelMin", "fTangentialAccelMax", "fSizeStart",
                             "fSizeEnd", "fSizeVar", "fSpinStart", "fSpinEnd", "fSpinVar"})
        if (!Value(name))
            return false;
    if (version >= 5) {
        if (!Array("m_colors", TNoxParticleSystemInfo::kMaxColors, true) || !Array("m_colTimePeriods", 2, false) ||
            !Value("m_colorsActive"))
            return false;
    } else {
        // Versions 0 and 1 hold two colours and no periods; versions 2 to 4 hold four colours, two
        // periods and the number of colours in use.
        const int colors = version >= 2 ? TNoxParticleSystemInfo::kMaxColors : 2;
        for (int i = 0; i < colors; ++i)
            if (!Color("m_colors[" + std::to_string(i) + "]"))
                return false;
        if (version >= 2 &&
            (!Value("m_colTimePeriods[0]") || !Value("m_colTimePeriods[1]") || !Value("m_colorsActive")))
            return false;
    }
    if (!Value("fColorVar") || !Value("fAlphaVar") || !Value("mbAdditiveBlend") || !Vector("vecLocation") ||
        !Points("mPolygonClipPoints") || !Points("mWayPoints") || !Value("mPlayMode") || !Value("mPlayTime"))
        return false;
    if (version >= 1 && (!Value("m_emiterShape") || !Value("m_shapeSizeA") || !Value("m_shapeSizeB")))
        return false;
    if (version >= 4 && (!Value("m_soundStartPath") || !Value("m_soundEndPath") || !Value("m_loopedSound") ||
                         !Value("m_delaySoundStart")))
        return false;
    if (!Close(kItemName) || !Close(kRootName))
        return false;
    return mNext == mTags.size() || Fail("more than one definition");
}

} // namespace

// Ignores the version because only the current layout is written. The order of these lines is the
// order in the file, and it has to match the version 5 path of load and Layout.
template <class Archive>
void TNoxParticleSystemInfo::save(Archive& ar, const unsigned int /*version*/) const
{
    using boost::serialization::make_nvp;
    ar << make_nvp("mTextureName", mTextureName);
    ar << make_nvp("nEmission", nEmission);
    ar << make_nvp("fLifetime", fLifetime);
    ar << make_nvp("fParticleLifeMin", fParticleLifeMin);
    ar << make_nvp("fParticleLifeMax", fParticleLifeMax);
    ar << make_nvp("fDirection", fDirection);
    ar << make_nvp("fSpread", fSpread);
    ar << make_nvp("bRelative", bRelative);
    ar << make_nvp("fSpeedMin", fSpeedMin);
    ar << make_nvp("fSpeedMax", fSpeedMax);
    ar << make_nvp("fGravityMin", fGravityMin);
    ar << make_nvp("fGravityMax", fGravityMax);
    ar << make_nvp("fRadialAccelMin", fRadialAccelMin);
    ar << make_nvp("fRadialAccelMax", fRadialAccelMax);
    ar << make_nvp("fTangentialAccelMin", fTangentialAccelMin);
    ar << make_nvp("fTangentialAccelMax", fTangentialAccelMax);
    ar << make_nvp("fSizeStart", fSizeStart);
    ar << make_nvp("fSizeEnd", fSizeEnd);
    ar << make_nvp("fSizeVar", fSizeVar);
    ar << make_nvp("fSpinStart", fSpinStart);
    ar << make_nvp("fSpinEnd", fSpinEnd);
    ar << make_nvp("fSpinVar", fSpinVar);
    ar << make_nvp("m_colors", m_colors);
    ar << make_nvp("m_colTimePeriods", m_colTimePeriods);
    ar << make_nvp("m_colorsActive", m_colorsActive);
    ar << make_nvp("fColorVar", fColorVar);
    ar << make_nvp("fAlphaVar", fAlphaVar);
    ar << make_nvp("mbAdditiveBlend", mbAdditiveBlend);
    ar << make_nvp("vecLocation", vecLocation);
    ar << make_nvp("mPolygonClipPoints", mPolygonClipPoints);
    ar << make_nvp("mWayPoints", mWayPoints);
    ar << make_nvp("mPlayMode", mPlayMode);
    ar << make_nvp("mPlayTime", mPlayTime);
    ar << make_nvp("m_emiterShape", m_emiterShape);
    ar << make_nvp("m_shapeSizeA", m_shapeSizeA);
    ar << make_nvp("m_shapeSizeB", m_shapeSizeB);
    ar << make_nvp("m_soundStartPath", m_soundStartPath);
    ar << make_nvp("m_soundEndPath", m_soundEndPath);
    ar << make_nvp("m_loopedSound", m_loopedSound);
    ar << make_nvp("m_delaySoundStart", m_delaySoundStart);
}

// Boost passes the version stored in the file. Elements are read strictly in sequence, so a
// version test has to stand exactly where the element stands in that version.
template <class Archive>
void TNoxParticleSystemInfo::load(Archive& ar, const unsigned int version)
{
    using boost::serialization::make_nvp;
    ar >> make_nvp("mTextureName", mTextureName);
    if (version >= 3) {
        ar >> make_nvp("nEmission", nEmission);
    } else {
        // Before version 3 the rate was a whole number under another name.
        int emission = 0;
        ar >> make_nvp("emission", emission);
        nEmission = static_cast<float>(emission);
    }
    ar >> make_nvp("fLifetime", fLifetime);
    ar >> make_nvp("fParticleLifeMin", fParticleLifeMin);
    ar >> make_nvp("fParticleLifeMax", fParticleLifeMax);
    ar >> make_nvp("fDirection", fDirection);
    ar >> make_nvp("fSpread", fSpread);
    ar >> make_nvp("bRelative", bRelative);
    ar >> make_nvp("fSpeedMin", fSpeedMin);
    ar >> make_nvp("fSpeedMax", fSpeedMax);
    ar >> make_nvp("fGravityMin", fGravityMin);
    ar >> make_nvp("fGravityMax", fGravityMax);
    ar >> make_nvp("fRadialAccelMin", fRadialAccelMin);
    ar >> make_nvp("fRadialAccelMax", fRadialAccelMax);
    ar >> make_nvp("fTangentialAccelMin", fTangentialAccelMin);
    ar >> make_nvp("fTangentialAccelMax", fTangentialAccelMax);
    ar >> make_nvp("fSizeStart", fSizeStart);
    ar >> make_nvp("fSizeEnd", fSizeEnd);
    ar >> make_nvp("fSizeVar", fSizeVar);
    ar >> make_nvp("fSpinStart", fSpinStart);
    ar >> make_nvp("fSpinEnd", fSpinEnd);
    ar >> make_nvp("fSpinVar", fSpinVar);
    if (version >= 5) {
        ar >> make_nvp("m_colors", m_colors);
        ar >> make_nvp("m_colTimePeriods", m_colTimePeriods);
        ar >> make_nvp("m_colorsActive", m_colorsActive);
    } else if (version >= 2) {
        // The tables give the underscore names, since Scan has already replaced the brackets in
        // the text.
        for (int i = 0; i < kMaxColors; ++i)
            ar >> make_nvp(kOldColorNames[i], m_colors[i]);
        for (int i = 0; i < 2; ++i)
            ar >> make_nvp(kOldPeriodNames[i], m_colTimePeriods[i]);
        ar >> make_nvp("m_colorsActive", m_colorsActive);
    } else {
        ar >> make_nvp(kOldColorNames[0], m_colors[0]);
        ar >> make_nvp(kOldColorNames[1], m_colors[1]);
        // The same values as the member initialisers. As shares of the time left they cut a life
        // of 3 s into equal parts: a third of 3 s is 1 s, half of the remaining 2 s is 1 s, and 1
        // s is left.
        m_colTimePeriods[0] = 0.33333334f;
        m_colTimePeriods[1] = 0.5f;
        m_colorsActive = 2;
    }
    ar >> make_nvp("fColorVar", fColorVar);
    ar >> make_nvp("fAlphaVar", fAlphaVar);
    ar >> make_nvp("mbAdditiveBlend", mbAdditiveBlend);
    ar >> make_nvp("vecLocation", vecLocation);
    ar >> make_nvp("mPolygonClipPoints", mPolygonClipPoints);
    ar >> make_nvp("mWayPoints", mWayPoints);
    ar >> make_nvp("mPlayMode", mPlayMode);
    ar >> make_nvp("mPlayTime", mPlayTime);
    // A version 0 file leaves the shape members as they were. ReadParticleSystemInfo loads into a
    // new object, so they are 0 there, which means a point emitter.
    if (version >= 1) {
        ar >> make_nvp("m_emiterShape", m_emiterShape);
        ar >> make_nvp("m_shapeSizeA", m_shapeSizeA);
        ar >> make_nvp("m_shapeSizeB", m_shapeSizeB);
    }
    if (version >= 4) {
        ar >> make_nvp("m_soundStartPath", m_soundStartPath);
        ar >> make_nvp("m_soundEndPath", m_soundEndPath);
        ar >> make_nvp("m_loopedSound", m_loopedSound);
        ar >> make_nvp("m_delaySoundStart", m_delaySoundStart);
    } else {
        m_soundStartPath.clear();
        m_soundEndPath.clear();
        m_loopedSound = false;
        m_delaySoundStart = 0.0f;
    }
}

bool ReadParticleSystemInfo(const char* data, std::size_t size, TNoxParticleSystemInfo& info, std::string* error)
{
    std::string reason;
    ArchiveCheck check(std::string(data, size));
    if (!check.Run(reason)) {
        if (error)
            *error = reason;
        return false;
    }
    // Boost fills a local object, so a read that breaks off halfway leaves the caller's info
    // alone.
    TNoxParticleSystemInfo read;
    try {
        // Takes the text from the checker, with the replaced names, and not the original bytes;
        // the checker's text is not to be used after this.
        std::istringstream stream(std::move(check.Text()));
        boost::archive::xml_iarchive archive(stream);
        archive >> boost::serialization::make_nvp(kItemName, read);
    } catch (const std::exception& e) {
        if (error)
            *error = e.what();
        return false;
    }
    // The colour keys index the four colours.
    if (read.m_colorsActive < 2 || read.m_colorsActive > TNoxParticleSystemInfo::kMaxColors) {
        if (error)
            *error = "colours in use out of range: " + std::to_string(read.m_colorsActive);
        return false;
    }
    info = std::move(read);
    return true;
}

std::string WriteParticleSystemInfo(const TNoxParticleSystemInfo& info)
{
    std::ostringstream stream;
    {
        // The inner block matters: the archive's destructor writes the closing tag of the archive
        // element, so the string may be taken only after the archive is gone. Without that tag
        // Scan would refuse the text as not closed.
        boost::archive::xml_oarchive archive(stream);
        archive << boost::serialization::make_nvp(kItemName, info);
    }
    return stream.str();
}

} // namespace Brio

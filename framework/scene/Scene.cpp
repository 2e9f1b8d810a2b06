/*
 * Finds clips by dotted path, converts named variables to typed values, and archives a scene. Path
 * calls split the path, choose one of the two trees by its first part and let that tree walk the
 * rest; variable calls go through FindVar, as do the readers that fill object descriptions. Both
 * kinds of lookup report a miss only while a file is being read or is loaded, so a scene assembled
 * in code stays silent. Clips are handed the scene's weak self link, which is why a scene should
 * be made with Create.
 */
#include "framework/scene/Scene.h"

#include "framework/core/DataText.h"
#include "framework/core/LookupObserver.h"
#include "framework/core/StringUtils.h"
#include "framework/files/XMLParser.h"
#include "framework/scene/ObjectDesc.h"
#include "framework/scene/SceneOwner.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "framework/functioninfo/BoundedIArchive.h"
#include <boost/archive/binary_oarchive.hpp>
#include <boost/make_shared.hpp>
#include <boost/serialization/map.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>
#include <boost/serialization/weak_ptr.hpp>

BOOST_CLASS_EXPORT_IMPLEMENT(Brio::TClipVar)

namespace Brio {

namespace {

// Not owned. It has to be set before a scene is read from an archive, because serialize takes the
// new scene's owner from here.
ISceneOwner* gCurrentSceneOwner = nullptr;

} // namespace

ISceneOwner* GetCurrentSceneOwner()
{
    return gCurrentSceneOwner;
}

void SetCurrentSceneOwner(ISceneOwner* owner)
{
    gCurrentSceneOwner = owner;
}

// Removes one prefix at most: "L#Menu" becomes "Menu" and "L#L#Menu" becomes "L#Menu", while a
// bare "L#" stays as it is.
bool StripLocalizedPrefix(std::string& text)
{
    if (text.size() <= 2 || text[0] != 'L' || text[1] != '#')
        return false;
    text.erase(0, 2);
    return true;
}

// --- sVar ----------------------------------------------------------------------------------

const std::string* sVar::FindSub(const std::string& name) const
{
    // A plain "var" has no list at all, which is different from a "struct" with an empty one.
    // Where names repeat, the first entry wins.
    if (!mSubValues)
        return nullptr;
    for (const sNamedSubVar& sub : *mSubValues) {
        if (sub.mName == name)
            return &sub.mValue;
    }
    return nullptr;
}

void sVar::GetSubBool(const std::string& name, bool& out, bool def) const
{
    const std::string* text = FindSub(name);
    // The default is assigned again on failure, so the result does not depend on what the
    // converter left in out.
    if (!text || !StringToBool(*text, out, def))
        out = def;
}

void sVar::GetSubInt(const std::string& name, int& out, int def) const
{
    const std::string* text = FindSub(name);
    if (!text || !StringToInt(*text, out, def))
        out = def;
}

void sVar::GetSubFloat(const std::string& name, float& out, float def) const
{
    const std::string* text = FindSub(name);
    if (!text || !StringToFloat(*text, out, def))
        out = def;
}

void sVar::GetSubString(const std::string& name, std::string& out, const std::string& def) const
{
    const std::string* text = FindSub(name);
    out = text ? *text : def;
}

template <class Archive>
void sVar::serialize(Archive& ar, const unsigned int /*version*/)
{
    ar & mValue;
    // A null pointer is archived as null, so HasSubValues gives the same answer after a load.
    ar & mSubValues;
}

template void sVar::serialize(boost::archive::binary_oarchive&, const unsigned int);
template void sVar::serialize(BoundedIArchive&, const unsigned int);

// --- TClipVar ------------------------------------------------------------------------------

TClipVar::TClipVar(bool value)
    : mText(value ? "true" : "false"), mInt(value ? 1 : 0), mFloat(value ? 1.0f : 0.0f)
{
}

// The float form is exact only up to 2^24 in size; 16777217 becomes 16777216.
TClipVar::TClipVar(int value) : mText(FormatToString("%d", value)), mInt(value), mFloat(static_cast<float>(value))
{
}

// The text has six decimals, so 0.5 reads "0.500000". The range tests come before the cast because
// converting an out-of-range float to int is undefined; a NaN fails all three tests and leaves the
// integer at 0.
TClipVar::TClipVar(float value) : mText(FormatToString("%f", static_cast<double>(value))), mFloat(value)
{
    // Truncated toward zero; values beyond the int range saturate.
    if (value >= 2147483648.0f)
        mInt = INT_MAX;
    else if (value >= -2147483648.0f)
        mInt = static_cast<std::int32_t>(value);
    else if (value < 0.0f)
        mInt = INT_MIN;
}

// The text is not parsed: GetInt and GetFloat return 0 even for "12".
TClipVar::TClipVar(std::string value) : mText(std::move(value)) {}

template <class Archive>
void TClipVar::serialize(Archive& ar, const unsigned int /*version*/)
{
    ar & boost::serialization::base_object<TClipContent>(*this);
    ar & mText;
    ar & mInt;
    ar & mFloat;
}

template void TClipVar::serialize(boost::archive::binary_oarchive&, const unsigned int);
template void TClipVar::serialize(BoundedIArchive&, const unsigned int);

// --- Scene ---------------------------------------------------------------------------------

boost::shared_ptr<Scene> Scene::Create()
{
    auto scene = boost::make_shared<Scene>();
    // Can only be set once a shared pointer to the scene exists, so no constructor could do it.
    // The link is weak, as a shared one would keep the scene alive forever.
    scene->mSelf = scene;
    return scene;
}

Scene::~Scene()
{
    Clear();
}

// Resetting the loaded flag also silences the reports of failed lookups until a file is read
// again. The file name is kept.
void Scene::Clear()
{
    mRoot.reset();
    mLibrary.reset();
    mVariables.clear();
    mLoaded = false;
}

boost::shared_ptr<Clip> Scene::NewClip(const std::string& name)
{
    return Clip::Create(name, mSelf);
}

void Scene::Update(float dt)
{
    if (mRoot)
        mRoot->UpdateClip(dt);
}

void Scene::Draw(Graphics& g, float x, float y)
{
    if (mRoot)
        mRoot->Render(g, x, y);
}

void Scene::Draw(Graphics& g)
{
    Draw(g, 0.0f, 0.0f);
}

// --- Paths ---------------------------------------------------------------------------------

void Scene::SplitClipPath(std::string_view path, std::vector<std::string_view>& parts)
{
    // The parts are views, valid only as long as the characters of the path. For example ".a..b"
    // gives "", "a", "" and "b", while "a." gives just "a".
    parts.clear();
    std::size_t start = 0;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] == '.') {
            parts.push_back(path.substr(start, i - start));
            start = i + 1;
        }
    }
    if (!path.empty() && path.back() != '.')
        parts.push_back(path.substr(start));
}

// Allocates nothing. When it returns -1 the array already holds the first capacity parts, which
// the caller should not take for the whole path.
int Scene::SplitClipPath(std::string_view path, std::string_view* parts, int capacity)
{
    int count = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] == '.') {
            if (count == capacity)
                return -1;
            parts[count++] = path.substr(start, i - start);
            start = i + 1;
        }
    }
    if (!path.empty() && path.back() != '.') {
        if (count == capacity)
            return -1;
        parts[count++] = path.substr(start);
    }
    return count;
}

// A first part other than the two tree names gives null, as does an empty path. A single part
// returns the tree itself.
ClipPtr Scene::ResolveClipPath(const std::string_view* parts, int count) const
{
    if (count <= 0 || !parts)
        return {};
    ClipPtr tree;
    if (parts[0] == "_root")
        tree = mRoot;
    else if (parts[0] == "_library")
        tree = mLibrary;
    // Past this point at least one part is left for the tree's own search.
    if (!tree || count == 1)
        return tree;
    return tree->FindChild(parts + 1, count - 1);
}

ClipPtr Scene::FindClip(std::string_view path, int n) const
{
    // Paths of real scenes fit the array; a longer one is split into a vector.
    std::array<std::string_view, 16> few;
    std::vector<std::string_view> many;
    const std::string_view* parts = few.data();
    int size = SplitClipPath(path, few.data(), static_cast<int>(few.size()));
    // Only the overflow case pays for an allocation; both branches leave parts and size describing
    // the complete path.
    if (size < 0) {
        SplitClipPath(path, many);
        parts = many.data();
        size = static_cast<int>(many.size());
    }
    // With n = 1, "_root.A.B" has three parts and two are looked up. A path with no more than n
    // parts gives a count of 0 or less, which yields null without a report.
    const int count = size - n;
    ClipPtr clip = ResolveClipPath(parts, count);
    if (!clip && count > 0) {
        // The part of the path that was looked up: all of it but the last n parts.
        const std::string_view& last = parts[static_cast<std::size_t>(count) - 1];
        // Each part points into the path, so the pointer difference is its position there. For
        // "_root.A.B" with n = 1 the last part used is "A" at 6, the end is 7, and "_root.A" is
        // reported.
        const std::size_t end = static_cast<std::size_t>(last.data() - path.data()) + last.size();
        ReportMissingClip(path.substr(0, end));
    }
    return clip;
}

void Scene::ReportMissingClip(std::string_view path) const
{
    // The reader exists before the loaded flag is set, so misses during a load count as well.
    if (!mLoaded && !mReader)
        return;
    // The nine characters include the dot, so a name that merely begins with "_library" is
    // reported as an ordinary clip.
    const bool library = path == "_library" || path.substr(0, 9) == "_library.";
    ReportFailedLookup(library ? LookupKind::LibraryElement : LookupKind::Clip, path, mFileName);
}

boost::shared_ptr<TClipContent> Scene::GetClipContent(std::string_view path) const
{
    const ClipPtr clip = GetClip(path);
    return clip ? clip->GetContent() : boost::shared_ptr<TClipContent>();
}

bool Scene::SetClipContent(std::string_view path, boost::shared_ptr<TClipContent> content)
{
    const ClipPtr clip = GetClip(path);
    if (!clip)
        return false;
    clip->SetContent(std::move(content));
    return true;
}

boost::shared_ptr<TTransform> Scene::GetTransform(std::string_view path) const
{
    if (const ClipPtr clip = GetClip(path))
        return clip->GetTransformPtr();
    // Callers can use the result without a null test, but changes to this transform reach no clip
    // of the scene.
    return boost::make_shared<TTransform>();
}

bool Scene::RemoveClip(std::string_view path)
{
    std::vector<std::string_view> parts;
    SplitClipPath(path, parts);
    const int count = static_cast<int>(parts.size());
    // The trees themselves have no parent to remove them from, so "_root" alone is refused.
    if (count < 2)
        return false;
    // Resolved directly and not through FindClip, which would report a missing parent itself; this
    // way a failure gives one report, with the full path.
    const ClipPtr parent = ResolveClipPath(parts.data(), count - 1);
    if (parent && parent->RemoveChild(std::string(parts.back())))
        return true;
    ReportMissingClip(path);
    return false;
}

ClipPtr Scene::ReplaceClipContent(std::string_view path, boost::shared_ptr<TClipContent> content,
                                  const std::string& childName, bool keepTransform)
{
    // The last part of the path only serves to locate the parent. The child that is replaced is
    // the one called childName, and the two names may differ.
    const ClipPtr parent = FindClip(path, 1);
    if (!parent || !HasChildToReplace(path, *parent, childName))
        return ClipPtr();
    return parent->ReplaceChildWithContent(std::move(content), childName, keepTransform);
}

ClipPtr Scene::ReplaceClip(std::string_view path, const ClipPtr& clipTemplate,
                           const std::string& childName, bool keepTransform)
{
    const ClipPtr parent = FindClip(path, 1);
    if (!parent || !HasChildToReplace(path, *parent, childName))
        return ClipPtr();
    return parent->ReplaceChild(clipTemplate, childName, keepTransform);
}

// An empty child name passes unchecked and is left to the parent to handle. Otherwise a miss is
// reported under the parent's path: "_root.Menu.Old" with the child "Button" gives
// "_root.Menu.Button".
bool Scene::HasChildToReplace(std::string_view path, const ClipBase& parent, const std::string& childName) const
{
    if (childName.empty() || parent.FindChildIndex(childName) >= 0)
        return true;
    const std::size_t dot = path.rfind('.');
    ReportMissingClip(std::string(path.substr(0, dot == std::string_view::npos ? 0 : dot)) + "." + childName);
    return false;
}

ClipPtr Scene::AddClipCopy(std::string_view path, const ClipPtr& source)
{
    const ClipPtr clip = GetClip(path);
    return clip ? clip->AddCopy(source) : ClipPtr();
}

// --- Variables -----------------------------------------------------------------------------

const sVar* Scene::FindVar(const std::string& name) const
{
    const auto found = mVariables.find(name);
    // Points into the map, whose entries do not move when others are added; it is valid until the
    // variable is erased or Clear runs.
    if (found != mVariables.end())
        return &found->second;
    if (mLoaded || mReader)
        ReportFailedLookup(LookupKind::SceneVariable, name, mFileName);
    return nullptr;
}

bool Scene::QueryVarBool(const std::string& name, bool& out, bool def) const
{
    const sVar* var = FindVar(name);
    if (!var) {
        out = def;
        return false;
    }
    // The return value says that the variable exists, not that its text is a boolean: "yes" puts
    // false in out and still returns true.
    out = var->mValue == "1" || var->mValue == "true";
    return true;
}

bool Scene::QueryVarInt(const std::string& name, int& out, int def) const
{
    const sVar* var = FindVar(name);
    if (!var) {
        out = def;
        return false;
    }
    // As atoi, with values beyond the int range saturated.
    const long long value = std::strtoll(var->mValue.c_str(), nullptr, 10);
    // "12px" gives 12 and "3000000000" gives 2147483647. The clamp is needed because long long
    // holds values that int cannot.
    out = value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
    return true;
}

bool Scene::QueryVarFloat(const std::string& name, float& out, float def) const
{
    const sVar* var = FindVar(name);
    if (!var) {
        out = def;
        return false;
    }
    // As atof, in the "C" locale; a value beyond the float range gives the default.
    StringToFloat(var->mValue, out, def);
    // True whenever the variable exists; the outcome of the conversion is not passed on to the
    // caller.
    return true;
}

float Scene::GetVarFloat(const std::string& name, float def) const
{
    float value = def;
    QueryVarFloat(name, value, def);
    return value;
}

namespace {

// Keeps six significant digits: 0.5 prints as "0.5" and 1000000 as "1e+06".
std::string RangeNumber(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

} // namespace

void Scene::SayVarOutOfRange(const std::string& name, double low, double high, double def) const
{
    const sVar* var = FindVar(name);
    // The archive does not carry the file name, so a scene restored from one appears as "scene".
    // The variable's text goes through DataText, as does the file name.
    std::fprintf(stderr, "%s: %s \"%s\" is not a number from %s to %s; %s is taken\n",
                 DataText(mFileName.empty() ? std::string("scene") : mFileName).c_str(), name.c_str(),
                 DataText(var ? var->mValue : std::string()).c_str(), RangeNumber(low).c_str(),
                 RangeNumber(high).c_str(), RangeNumber(def).c_str());
}

float Scene::GetVarFloatIn(const std::string& name, float def, float low, float high) const
{
    const sVar* var = FindVar(name);
    // A missing variable takes the default without the message on standard error, which is kept
    // for values that are present but unusable.
    if (!var)
        return def;
    float value = 0.0f;
    // Both bounds are included. A NaN would fail both comparisons and so end in the default.
    if (StringToFloat(var->mValue, value, def) && value >= low && value <= high)
        return value;
    SayVarOutOfRange(name, low, high, def);
    return def;
}

int Scene::GetVarIntIn(const std::string& name, int def, int low, int high) const
{
    const sVar* var = FindVar(name);
    if (!var)
        return def;
    // As QueryVarInt: the leading decimal number, 0 when none.
    errno = 0;
    const long long value = std::strtoll(var->mValue.c_str(), nullptr, 10);
    // The range errors of strtoll show in errno, which is why it is cleared before the call. With
    // a range of 1 to 10, "7px" gives 7 and "12" gives the default. The cast cannot lose anything,
    // as low and high are ints.
    if (errno != ERANGE && value >= low && value <= high)
        return static_cast<int>(value);
    SayVarOutOfRange(name, low, high, def);
    return def;
}

bool Scene::QueryVarString(const std::string& name, std::string& out, const std::string& def) const
{
    const sVar* var = FindVar(name);
    if (!var) {
        out = def;
        return false;
    }
    out = var->mValue;
    StripLocalizedPrefix(out);
    return true;
}

// Strips twice for an existing variable: "L#L#Menu" leaves QueryVarString as "L#Menu" and this
// method as "Menu". A default loses one prefix, since QueryVarString copies it untouched.
std::string Scene::GetVarString(const std::string& name, const std::string& def) const
{
    std::string value;
    QueryVarString(name, value, def);
    StripLocalizedPrefix(value);
    return value;
}

bool Scene::QueryVarPoint(const std::string& name, BrioVector2& out, const BrioVector2& def) const
{
    // Assigned first so that out is defined on every return. A "struct" with only "x" takes its y
    // from the default and still returns true.
    out = def;
    const sVar* var = FindVar(name);
    if (!var || !var->HasSubValues())
        return false;
    var->GetSubFloat("x", out.x, def.x);
    var->GetSubFloat("y", out.y, def.y);
    return true;
}

// --- Object descriptions -------------------------------------------------------------------

bool Scene::ReadActiveObjectDesc(const std::string& name, sActiveObjectDesc& out,
                                 const sActiveObjectDesc& defaults) const
{
    out = defaults;
    const sVar* var = FindVar(name);
    // A plain "var" of that name also ends here, but without a report, because the lookup itself
    // succeeded.
    if (!var || !var->HasSubValues())
        return false;
    // The quoted names are keys of the scene file and are compared with exact case, so changing
    // one makes existing files fall back to the default for that field. The same holds for the
    // other description readers.
    var->GetSubString("Hint", out.mHint, defaults.mHint);
    var->GetSubString("Context", out.mContext, defaults.mContext);
    var->GetSubInt("HintTime", out.mHintTime, defaults.mHintTime);
    var->GetSubInt("Height", out.mHeight, defaults.mHeight);
    var->GetSubInt("Width", out.mWidth, defaults.mWidth);
    var->GetSubString("HitImage", out.mHitImage, defaults.mHitImage);
    var->GetSubString("OverImage", out.mOverImage, defaults.mOverImage);
    var->GetSubString("OnImage", out.mOnImage, defaults.mOnImage);
    var->GetSubBool("Glimmering", out.mGlimmering, defaults.mGlimmering);
    var->GetSubString("ClickSound", out.mClickSound, defaults.mClickSound);
    return true;
}

bool Scene::ReadItemSlotDesc(const std::string& name, sItemSlotDesc& out,
                             const sItemSlotDesc& defaults) const
{
    // Sub-values that are absent or do not convert keep the value copied here.
    out = defaults;
    const sVar* var = FindVar(name);
    if (!var || !var->HasSubValues())
        return false;
    var->GetSubString("Hint", out.mHint, defaults.mHint);
    var->GetSubString("Context", out.mContext, defaults.mContext);
    var->GetSubInt("HintTime", out.mHintTime, defaults.mHintTime);
    var->GetSubInt("Height", out.mHeight, defaults.mHeight);
    var->GetSubInt("Width", out.mWidth, defaults.mWidth);
    var->GetSubString("HitImage", out.mHitImage, defaults.mHitImage);
    var->GetSubBool("Glimmering", out.mGlimmering, defaults.mGlimmering);
    var->GetSubBool("SnapItem", out.mSnapItem, defaults.mSnapItem);
    var->GetSubFloat("ItemShiftX", out.mItemShiftX, defaults.mItemShiftX);
    var->GetSubFloat("ItemShiftY", out.mItemShiftY, defaults.mItemShiftY);
    return true;
}

bool Scene::ReadSceneButtonDesc(const std::string& name, sSceneButtonDesc& out,
                                const sSceneButtonDesc& defaults) const
{
    out = defaults;
    const sVar* var = FindVar(name);
    if (!var || !var->HasSubValues())
        return false;
    var->GetSubString("Image", out.mImage, defaults.mImage);
    var->GetSubString("OverImage", out.mOverImage, defaults.mOverImage);
    var->GetSubString("OnImage", out.mOnImage, defaults.mOnImage);
    var->GetSubBool("UseMask", out.mUseMask, defaults.mUseMask);
    var->GetSubString("Text", out.mText, defaults.mText);
    var->GetSubInt("ID", out.mID, defaults.mID);
    var->GetSubString("Context", out.mContext, defaults.mContext);
    return true;
}

bool Scene::ReadItemDesc(const std::string& name, sHoItemDesc& out, const sHoItemDesc& defaults) const
{
    out = defaults;
    const sVar* var = FindVar(name);
    if (!var || !var->HasSubValues())
        return false;
    var->GetSubString("DropSound", out.mDropSound, defaults.mDropSound);
    var->GetSubString("PickSound", out.mPickSound, defaults.mPickSound);
    var->GetSubString("GatherSound", out.mGatherSound, defaults.mGatherSound);
    var->GetSubString("Icon", out.mIcon, defaults.mIcon);
    // The file's key differs from the member's name here and in the next line: "Lay" fills the
    // scene image and "Tex" the texture.
    var->GetSubString("Lay", out.mSceneImage, defaults.mSceneImage);
    var->GetSubString("Tex", out.mTexture, defaults.mTexture);
    var->GetSubString("Context", out.mContext, defaults.mContext);
    var->GetSubString("Hint", out.mHint, defaults.mHint);
    var->GetSubBool("Glimmering", out.mGlimmering, defaults.mGlimmering);
    return true;
}

// --- Archive form --------------------------------------------------------------------------

template <class Archive>
void Scene::serialize(Archive& ar, const unsigned int /*version*/)
{
    // Trees keep to the depth scene files keep to, on both sides: a save that is written reads
    // back.
    const auto tooDeep = [this] {
        // A tree that is null has no depth and passes.
        for (const ClipPtr* tree : {&mRoot, &mLibrary}) {
            if (*tree && MeasureClipTree(**tree).depth > kMaxClipTreeDepth)
                return true;
        }
        return false;
    };
    const std::string tooDeepTree = "a scene tree of more than " + std::to_string(kMaxClipTreeDepth) + " levels";
    if constexpr (!Archive::is_loading::value) {
        // Checked before the first field is written, so a refused scene puts none of its own
        // fields into the archive.
        if (tooDeep())
            throw std::runtime_error(tooDeepTree + " is not saved");
    }
    ar & mRoot;
    ar & mLibrary;
    if constexpr (Archive::is_loading::value) {
        // The depth can be measured only once the trees have been read, so this check follows them
        // directly and precedes the remaining fields.
        if (tooDeep())
            ar.Refuse(tooDeepTree);
    }
    // Relies on the archive's pointer tracking to refer to this same scene, which requires the
    // scene to be archived through a pointer as well.
    ar & mSelf;
    ar & mVariables;
    // Goes through a local of fixed width, so the archived size does not follow that of int. When
    // saving, the assignment back changes nothing.
    std::int32_t section = mSection;
    ar & section;
    mSection = section;
    ar & mLoaded;
    // The owner is a live object outside the archive, so it is attached anew. Graphs and the group
    // mask are not archived either and keep the values the object had before the load.
    if constexpr (Archive::is_loading::value)
        mOwner = GetCurrentSceneOwner();
}

template void Scene::serialize(boost::archive::binary_oarchive&, const unsigned int);
template void Scene::serialize(BoundedIArchive&, const unsigned int);

} // namespace Brio

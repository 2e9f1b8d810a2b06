// The scene-description reader: Scene::LoadFile and the sections, variables, clip bodies and
// structural elements of the file.

#include "framework/core/AppHooks.h"
#include "framework/core/DataText.h"
#include "framework/core/StringUtils.h"
#include "framework/files/PakInterface.h"
#include "framework/files/XMLParser.h"
#include "framework/scene/Scene.h"
#include "framework/scene/SceneAttributes.h"
#include "framework/scene/TransModifier.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>

namespace Brio {

namespace {

// A file merged in this load, read once: later merges of it take copies.
struct MergedFile {
    boost::shared_ptr<Scene> scene;
    bool loaded = false;
    // The top-level clips of its root (0) and of its library (1) once a merge has taken that
    // tree out of the scene.
    bool taken[2] = {false, false};
    std::vector<ClipPtr> takenClips[2];
};

// What a load shares with the loads its merges start on this thread: the files being read,
// outermost first, by their directory keys (a file that includes or merges itself is refused),
// the clip bodies open (their nesting is the stack's), the clips made, the merged files and
// the includes read so far.
struct LoadContext {
    std::vector<std::string> filesInReading;
    int openBodies = 0;
    std::size_t clipsMade = 0;
    std::size_t elementsRead = 0;
    std::map<std::string, MergedFile> merged;
    std::set<std::pair<const Scene*, std::string>> included;
};

thread_local LoadContext* tLoad = nullptr;

// Millions of variables or body elements take seconds to read: a program that is ending stops
// between two runs of them.
bool EndingNow()
{
    constexpr std::size_t kElementsBetweenChecks = 1024;
    return ++tLoad->elementsRead % kElementsBetweenChecks == 0 && gAppHooks && gAppHooks->StopRequested();
}

const char* const kStopped = "the reading was stopped: the program is ending";

// The outermost load on the thread makes the context; the loads it starts share it.
class LoadScope {
public:
    LoadScope()
    {
        if (!tLoad) {
            mOwned = std::make_unique<LoadContext>();
            tLoad = mOwned.get();
        }
    }
    ~LoadScope()
    {
        if (mOwned)
            tLoad = nullptr;
    }
    LoadScope(const LoadScope&) = delete;
    LoadScope& operator=(const LoadScope&) = delete;

private:
    std::unique_ptr<LoadContext> mOwned;
};

class FileInReading {
public:
    explicit FileInReading(const std::string& path) : mKey(NormalizePakPath(path))
    {
        std::vector<std::string>& files = tLoad->filesInReading;
        mRecursive = std::find(files.begin(), files.end(), mKey) != files.end();
        if (!mRecursive)
            files.push_back(mKey);
    }
    ~FileInReading()
    {
        if (!mRecursive)
            tLoad->filesInReading.pop_back();
    }
    FileInReading(const FileInReading&) = delete;
    FileInReading& operator=(const FileInReading&) = delete;

    bool IsRecursive() const { return mRecursive; }
    const std::string& GetKey() const { return mKey; }

private:
    std::string mKey;
    bool mRecursive = false;
};

// The merged file read in this load; read now the first time.
MergedFile& ReadMergedFile(const std::string& file)
{
    std::string normalized = file;
    NormalizePath(normalized);
    const auto [entry, fresh] = tLoad->merged.try_emplace(NormalizePakPath(normalized));
    MergedFile& merged = entry->second;
    if (fresh) {
        merged.scene = Scene::Create();
        merged.loaded = merged.scene->LoadFile(file);
    }
    return merged;
}

// The name of a tag, or the text of a text item, for messages.
std::string NameOf(const XMLElement& element)
{
    if (element.GetType() == XMLElement::ELEMENT_TEXT) {
        std::wstring text;
        element.GetValue(text);
        return WStringToString(text);
    }
    return element.GetName() ? element.GetName() : "";
}

bool IsStart(const XMLElement& element, const char* name)
{
    return element.GetType() == XMLElement::ELEMENT_START && element.NameIs(name);
}

} // namespace

// --- File and sections ---------------------------------------------------------------------

bool Scene::LoadFile(const std::string& path)
{
    const LoadScope scope;
    mRoot = NewClip("_root");
    mLibrary = NewClip("_library");
    mLoaded = false;
    mLoadMessage.clear();
    mLoadLine = 0;
    mFileName = path;
    mHoListNamed = false;
    // The graphs of a refused file go again; the variables it read before the error stay.
    const std::size_t graphsBefore = mGraphs.size();
    try {
        std::string normalized = path;
        NormalizePath(normalized);
        const FileInReading reading(normalized);
        if (reading.IsRecursive()) {
            std::fprintf(stderr, "scene: %s is already being read; not read again\n", DataText(path).c_str());
            RaiseError("Plik %s jest juz wczytywany", DataText(path).c_str());
        }
        mReader = std::make_shared<XMLParser>();
        if (!mReader->OpenFile(normalized))
            RaiseError("Nie mogê otworzyæ pliku %s", DataText(path).c_str());

        XMLElement element(false);
        while (mReader->NextElement(element)) {
            if (element.GetType() != XMLElement::ELEMENT_START)
                RaiseError("Nieoczekiwana sekcja '%s'", DataText(NameOf(element)).c_str());
            if (!element.NameIs("scene"))
                RaiseError("Oczekiwalem sekcji 'scene'a dostalem '%s'", DataText(element.GetName()).c_str());
            ReadSceneSection();
            mReader.reset();
            mLoaded = true;
            return true;
        }
        mReader.reset();
        return false;
    } catch (const xSceneException&) {
        // A refused file leaves no clip behind: neither a partial tree nor a partial library
        // (which a screen's save would carry).
        mRoot = NewClip("_root");
        mLibrary = NewClip("_library");
        mGraphs.erase(mGraphs.begin() + static_cast<std::ptrdiff_t>(graphsBefore), mGraphs.end());
    } catch (const std::exception& error) {
        // An error of another service (a missing resource): what was read of the root stays.
        mLoadMessage = error.what();
        mLibrary = NewClip("_library");
    }
    mSection = SECTION_NONE;
    mReader.reset();
    return false;
}

void Scene::ReadSceneSection()
{
    bool libraryRead = false;
    bool rootRead = false;
    XMLElement element(false);
    while (mReader->NextElement(element)) {
        const int type = element.GetType();
        if (type == XMLElement::ELEMENT_END)
            break;
        if (!libraryRead && IsStart(element, "library")) {
            libraryRead = true;
            mSection = SECTION_LIBRARY;
            mLibrary = NewClip("_library");
            ReadElementBody(mLibrary, false);
        } else if (!rootRead && IsStart(element, "root")) {
            rootRead = true;
            mSection = SECTION_ROOT;
            element.SetAttribute("name", "_root");
            mRoot = ReadClipElement(element, ClipPtr());
        } else if (IsStart(element, "variables")) {
            mSection = SECTION_VARIABLES;
            ReadVariables();
        } else if (IsStart(element, "properties")) {
            if (!mReader->SkipToEndTag("properties"))
                break;
        } else {
            RaiseError("Nieoczekiwana sekcja '%s' ", DataText(NameOf(element)).c_str());
        }
    }
    if (!rootRead)
        RaiseError("Brak sekcji 'root' w scenie !");
    mSection = SECTION_NONE;
}

void Scene::ReadVariables()
{
    XMLElement element(false);
    while (mReader->NextElement(element)) {
        if (EndingNow())
            RaiseError("%s", kStopped);
        const int type = element.GetType();
        if (type == XMLElement::ELEMENT_END)
            return;
        if (type != XMLElement::ELEMENT_START)
            RaiseError("Nieoczekiwana sekcja '%s' ", DataText(NameOf(element)).c_str());

        std::string name;
        if (element.NameIs("var")) {
            // The first definition of a name wins.
            if (element.GetAttribute("name", name) && mVariables.count(name) == 0) {
                std::string value;
                element.GetAttribute("value", value);
                mVariables.emplace(std::move(name), sVar(std::move(value)));
            }
        } else if (element.NameIs("struct")) {
            if (element.GetAttribute("name", name) && mVariables.count(name) == 0) {
                sVar var;
                var.mSubValues = boost::make_shared<std::vector<sNamedSubVar>>();
                for (const auto& [attribute, value] : element.GetAttributes()) {
                    sNamedSubVar sub{attribute, value};
                    StripLocalizedPrefix(sub.mValue);
                    var.mSubValues->push_back(std::move(sub));
                }
                mVariables.emplace(std::move(name), std::move(var));
            }
        } else if (element.NameIs("merge")) {
            std::string file;
            if (element.GetAttribute("scene", file) && !file.empty()) {
                const MergedFile& merged = ReadMergedFile(file);
                CheckClipBudget();
                if (merged.loaded) {
                    for (const auto& [otherName, var] : merged.scene->mVariables)
                        mVariables.emplace(otherName, var);
                }
            }
        } else {
            RaiseError("Nieoczekiwany obiekt '%s' ", DataText(element.GetName()).c_str());
        }
        ExpectEndTag();
    }
}

void Scene::ExpectEndTag()
{
    XMLElement element(false);
    if (!mReader->NextElement(element) || element.GetType() != XMLElement::ELEMENT_END)
        RaiseError("Brak zamkniecia elementu");
}

void Scene::RaiseError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    mLoadMessage = VFormatToString(format, args);
    va_end(args);
    mLoadLine = mReader ? mReader->GetLineNumber() : 0;
    throw xSceneException(mLoadMessage);
}

void Scene::RaiseTooDeep()
{
    const std::string file = mReader ? mReader->GetFileName() : std::string();
    std::fprintf(stderr, "scene: %s: clips nested deeper than %d levels; the file is refused\n", DataText(file).c_str(),
                 kMaxClipTreeDepth);
    RaiseError("Plik %s: klipy zagniezdzone glebiej niz %d poziomow", DataText(file).c_str(), kMaxClipTreeDepth);
}

void Scene::RaiseTooMany()
{
    const std::string file = mReader ? mReader->GetFileName() : std::string();
    std::fprintf(stderr, "scene: %s: the load makes more than %zu clips; the file is refused\n", DataText(file).c_str(),
                 kMaxClipsPerLoad);
    RaiseError("Plik %s: wczytanie tworzy ponad %zu klipow", DataText(file).c_str(), kMaxClipsPerLoad);
}

void Scene::CheckClipBudget()
{
    // A merged file or an include that broke it ends this file too.
    if (tLoad->clipsMade > kMaxClipsPerLoad)
        RaiseTooMany();
}

boost::shared_ptr<Clip> Scene::NewElementClip(const std::string& name)
{
    // Made in the innermost open body: its level is the number of bodies open.
    if (tLoad->openBodies > kMaxClipTreeDepth)
        RaiseTooDeep();
    if (++tLoad->clipsMade > kMaxClipsPerLoad)
        RaiseTooMany();
    return NewClip(name);
}

void Scene::MakeRoomFor(const ClipPtr& tree, bool copied)
{
    // Its top joins the innermost open body.
    const int levelsLeft = kMaxClipTreeDepth - tLoad->openBodies;
    const std::size_t clipsLeft = kMaxClipsPerLoad - std::min(tLoad->clipsMade, kMaxClipsPerLoad);
    const ClipTreeShape shape = copied ? MeasureClipTree(*tree, levelsLeft, clipsLeft) : MeasureClipTree(*tree, levelsLeft);
    if (shape.depth > levelsLeft)
        RaiseTooDeep();
    if (copied) {
        tLoad->clipsMade += shape.clips;
        CheckClipBudget();
    }
}

// --- Clip bodies ---------------------------------------------------------------------------

void Scene::ReadElementBody(const ClipPtr& parent, bool colourComesLater)
{
    // The body of a clip at the deepest level holds no clips; one further in is not read.
    if (tLoad->openBodies > kMaxClipTreeDepth)
        RaiseTooDeep();
    mBodies.push_back({parent.get(), colourComesLater});
    ++tLoad->openBodies;
    struct Leave {
        std::vector<OpenBody>& bodies;
        ~Leave()
        {
            bodies.pop_back();
            --tLoad->openBodies;
        }
    } leave{mBodies};
    XMLElement element(false);
    while (mReader->NextElement(element)) {
        if (EndingNow())
            RaiseError("%s", kStopped);
        const int type = element.GetType();
        if (type == XMLElement::ELEMENT_END)
            return;
        if (type != XMLElement::ELEMENT_START || ReadBodyElement(element, parent))
            continue;
        if (element.NameIs("graph")) {
            ReadGraph(element);
            continue;
        }
        // Skipped; its end tag, if it has one, ends this body.
        std::fprintf(stderr, "scene: %s: unknown element '%s' skipped; its end tag ends the body of '%s'\n",
                     DataText(mReader->GetFileName()).c_str(), DataText(element.GetName()).c_str(),
                     parent ? DataText(parent->GetName()).c_str() : "");
    }
}

bool Scene::ReadBodyElement(XMLElement& element, const ClipPtr& parent)
{
    using Handler = void (Scene::*)(XMLElement&, const ClipPtr&);
    struct BodyElement {
        const char* name;
        Handler handler;
    };
    // The elements a clip body may hold.
    static const BodyElement kElements[] = {
        {"clip", &Scene::ReadClip},
        {"waver", &Scene::ReadModifierElement},
        {"rotator", &Scene::ReadModifierElement},
        {"scaler", &Scene::ReadModifierElement},
        {"int", &Scene::ReadVarElement},
        {"float", &Scene::ReadVarElement},
        {"bool", &Scene::ReadVarElement},
        {"string", &Scene::ReadVarElement},
        {"text", &Scene::ReadTextElement},
        {"Image", &Scene::ReadImageElement},
        {"ImageEx", &Scene::ReadImageElement},
        {"FilledRect", &Scene::ReadRectElement},
        {"Frame", &Scene::ReadRectElement},
        {"HoItem", &Scene::ReadHoItemElement},
        {"item", &Scene::ReadItemElement},
        {"InfFader", &Scene::ReadFaderElement},
        {"Fader", &Scene::ReadFaderElement},
        {"BezierPath", &Scene::ReadBezierElement},
        {"particle", &Scene::ReadParticleElement},
        {"import", &Scene::ReadImport},
        {"merge", &Scene::ReadMerge},
        {"include", &Scene::ReadInclude},
    };
    for (const BodyElement& entry : kElements) {
        if (element.NameIs(entry.name)) {
            (this->*entry.handler)(element, parent);
            return true;
        }
    }
    return false;
}

bool Scene::ColourComesLater() const
{
    return !mBodies.empty() && mBodies.back().colourComesLater;
}

void Scene::PrepareBodyOwner(Clip& clip, const ClipPtr& parent, std::uint32_t color)
{
    // The clip's world matrix is final before its body is read, so what the body adds is
    // linked to it once, and the clip joins its parent without a push through its subtree.
    if (parent)
        clip.SetParentMatrix(parent->GetWorldMatrix());
    // Stored now, pushed over the finished subtree once (FinishBodyOwner).
    clip.SetColor(color);
}

void Scene::FinishBodyOwner(Clip& clip, std::uint32_t color, bool colourComesLater)
{
    // After the body, so that every child inherits it; only the outermost clip element of a
    // subtree pushes, as it reaches everything below.
    if (!colourComesLater)
        clip.SetColor(color);
}

ClipPtr Scene::ReadClipElement(XMLElement& element, const ClipPtr& parent)
{
    sClipDesc desc;
    ReadClipAttributes(element, desc);
    const bool colourComesLater = ColourComesLater();
    const boost::shared_ptr<Clip> clip = NewElementClip(desc.mName);
    ApplyClipTransform(*clip, desc);
    clip->SetDrawCenter(desc.mDrawCenter, static_cast<std::uint32_t>(desc.mCenterColor));
    clip->SetVisible(desc.mVisible);
    clip->SetDrawAbsolute(desc.mDrawAbsolute);
    PrepareBodyOwner(*clip, parent, static_cast<std::uint32_t>(desc.mColor));
    ReadElementBody(clip, true);
    FinishBodyOwner(*clip, static_cast<std::uint32_t>(desc.mColor), colourComesLater);
    clip->SetGroup(desc.mGroup);
    if (parent)
        parent->AdoptChild(clip);
    return clip;
}

void Scene::ReadClip(XMLElement& element, const ClipPtr& parent)
{
    ReadClipElement(element, parent);
}

void Scene::ReadModifierElement(XMLElement& element, const ClipPtr& parent)
{
    sClipDesc desc;
    ReadClipAttributes(element, desc);
    const bool colourComesLater = ColourComesLater();
    const boost::shared_ptr<Clip> clip = NewElementClip(desc.mName);
    clip->SetGroup(desc.mGroup);
    ApplyClipTransform(*clip, desc);
    PrepareBodyOwner(*clip, parent, static_cast<std::uint32_t>(desc.mColor));
    ReadElementBody(clip, true);
    FinishBodyOwner(*clip, static_cast<std::uint32_t>(desc.mColor), colourComesLater);

    boost::shared_ptr<TTransModifer> modifier;
    if (element.NameIs("waver")) {
        const auto waver = boost::make_shared<TWaver>();
        ReadAttrFloat(element, "fWaveSpeedX", waver->fWaveSpeedX, 0.0f);
        ReadAttrFloat(element, "fWaveSpeedY", waver->fWaveSpeedY, 0.0f);
        ReadAttrFloat(element, "fWaveScaleX", waver->fWaveScaleX, 0.0f);
        ReadAttrFloat(element, "fWaveScaleY", waver->fWaveScaleY, 0.0f);
        float damping = 0.0f;
        ReadAttrFloat(element, "fXDampingScaleFact", damping, 0.0f);
        waver->SetDamping(damping);
        ReadAttrFloat(element, "fYDampingScaleFact", damping, 0.0f);
        waver->SetYDampingScaleFact(damping);
        ReadAttrFloat(element, "fRotDampingScaleFact", damping, 0.0f);
        waver->SetRotDampingScaleFact(damping);
        ReadAttrFloat(element, "fRotateSpeed", waver->fRotateSpeed, 0.0f);
        ReadAttrFloat(element, "fRotateScale", waver->fRotateScale, 0.0f);
        ReadAttrBool(element, "bEnabled", waver->bEnabled, true);
        modifier = waver;
    } else if (element.NameIs("rotator")) {
        const auto rotator = boost::make_shared<TRotator>();
        float damping = 0.0f;
        ReadAttrFloat(element, "fRotationDampingFact", damping, 0.0f);
        rotator->SetRotationDampingFact(damping);
        ReadAttrFloat(element, "fRotationSpeed", rotator->fRotationSpeed, 0.0f);
        ReadAttrFloat(element, "fRotationMinSpeed", rotator->fRotationMinSpeed, 0.0f);
        ReadAttrBool(element, "bEnabled", rotator->bEnabled, true);
        modifier = rotator;
    } else {
        const auto scaler = boost::make_shared<TScaler>();
        ReadAttrFloat(element, "fScaleSpeedX", scaler->fScaleSpeedX, 0.0f);
        ReadAttrFloat(element, "fScaleSpeedY", scaler->fScaleSpeedY, 0.0f);
        ReadAttrFloat(element, "fScaleX", scaler->fScaleX, 1.0f);
        ReadAttrFloat(element, "fScaleY", scaler->fScaleY, 1.0f);
        float damping = 0.0f;
        ReadAttrFloat(element, "fXDampingScaleFact", damping, 0.0f);
        scaler->SetXDampingScaleFact(damping);
        ReadAttrFloat(element, "fYDampingScaleFact", damping, 0.0f);
        scaler->SetYDampingScaleFact(damping);
        ReadAttrBool(element, "bEnabled", scaler->bEnabled, true);
        modifier = scaler;
    }
    clip->SetTransModifier(modifier);
    clip->SetDrawCenter(desc.mDrawCenter, static_cast<std::uint32_t>(desc.mCenterColor));
    clip->SetVisible(desc.mVisible);
    parent->AdoptChild(clip);
}

void Scene::ReadVarElement(XMLElement& element, const ClipPtr& parent)
{
    sClipDesc desc;
    ReadClipAttributes(element, desc);
    const boost::shared_ptr<Clip> clip = NewElementClip(desc.mName);
    clip->SetGroup(desc.mGroup);
    boost::shared_ptr<TClipVar> var;
    if (element.NameIs("int")) {
        int value = 0;
        ReadAttrInt(element, "value", value, 0);
        var = boost::make_shared<TClipVar>(value);
    } else if (element.NameIs("float")) {
        float value = 0.0f;
        ReadAttrFloat(element, "value", value, 0.0f);
        var = boost::make_shared<TClipVar>(value);
    } else if (element.NameIs("bool")) {
        bool value = false;
        ReadAttrBool(element, "value", value, false);
        var = boost::make_shared<TClipVar>(value);
    } else {
        std::string value;
        ReadAttrString(element, "value", value);
        var = boost::make_shared<TClipVar>(std::move(value));
    }
    clip->SetVisible(false);
    clip->SetContent(var);
    parent->AdoptChild(clip);
    ExpectEndTag();
}

// --- Structural elements -------------------------------------------------------------------

void Scene::ReadImport(XMLElement& element, const ClipPtr& parent)
{
    sClipDesc desc;
    ReadClipAttributes(element, desc);
    if (!desc.mId.empty()) {
        if (const ClipPtr clipTemplate = GetClip("_library." + desc.mId)) {
            MakeRoomFor(clipTemplate, true);
            const ClipPtr copy = clipTemplate->Clone();
            copy->SetName(desc.mName);
            copy->SetDrawCenter(desc.mDrawCenter, static_cast<std::uint32_t>(desc.mCenterColor));
            copy->SetVisible(desc.mVisible);
            copy->SetGroup(desc.mGroup);
            // On top of the template's own transform.
            ApplyClipTransform(*copy, desc);
            parent->AdoptChild(copy);
        }
    }
    ExpectEndTag();
}

void Scene::ReadMerge(XMLElement& element, const ClipPtr& parent)
{
    std::string file;
    if (element.GetAttribute("scene", file)) {
        MergedFile& merged = ReadMergedFile(file);
        CheckClipBudget();
        if (merged.loaded) {
            // The other scene's root while this one reads its root, else its library.
            const int tree = mSection == SECTION_ROOT ? 0 : 1;
            const bool first = !merged.taken[tree];
            if (first) {
                merged.taken[tree] = true;
                if (const ClipPtr& top = tree == 0 ? merged.scene->mRoot : merged.scene->mLibrary) {
                    for (int i = 0; i < top->GetChildCount(); ++i)
                        merged.takenClips[tree].push_back(top->GetChild(i));
                    top->RemoveAllChildren();
                }
            }
            // The first merge of the tree moves its clips here, later ones copy them. The clips
            // already here win. AdoptChild gives each this clip's world matrix.
            for (const ClipPtr& clip : merged.takenClips[tree]) {
                if (!clip || parent->FindChild(clip->GetName()))
                    continue;
                MakeRoomFor(clip, !first);
                parent->AdoptChild(first ? clip : clip->Clone());
            }
        }
    }
    ExpectEndTag();
}

void Scene::ReadInclude(XMLElement& element, const ClipPtr& /*parent*/)
{
    // Libraries are included only into the library.
    if (mSection == SECTION_LIBRARY) {
        std::string file;
        ReadAttrString(element, "name", file);
        NormalizePath(file);
        IncludeLibrary(file);
        CheckClipBudget();
    }
    ExpectEndTag();
}

bool Scene::IncludeLibrary(const std::string& path)
{
    const std::shared_ptr<XMLParser> previous = mReader;
    mReader = std::make_shared<XMLParser>();
    bool included = false;
    try {
        const FileInReading reading(path);
        if (reading.IsRecursive()) {
            std::fprintf(stderr, "scene: %s is already being read; not included again\n",
                         DataText(path).c_str());
            RaiseError("Plik %s jest juz wczytywany", DataText(path).c_str());
        }
        // Read once per scene and load: a second include would find its templates there.
        if (tLoad->included.emplace(this, reading.GetKey()).second) {
            if (!mReader->OpenFile(path))
                RaiseError("Nie mogê otworzyæ pliku %s", DataText(path).c_str());
            XMLElement element(false);
            while (mReader->NextElement(element)) {
                if (element.GetType() != XMLElement::ELEMENT_START)
                    RaiseError("Nieoczekiwana sekcja '%s'", DataText(NameOf(element)).c_str());
                if (!element.NameIs("library"))
                    RaiseError("Oczekiwalem sekcji 'library'a dostalem '%s'", DataText(element.GetName()).c_str());
                ReadElementBody(mLibrary, false);
                included = true;
                break;
            }
        }
    } catch (const xSceneException&) {
        // Recorded when raised. The include is skipped and the outer file is read on.
        included = false;
    } catch (const std::exception& error) {
        mLoadMessage = error.what();
        included = false;
    }
    mReader = previous;
    return included;
}

// --- Graphs --------------------------------------------------------------------------------

void Scene::ReadGraph(const XMLElement& element)
{
    if (!IsStart(element, "graph"))
        return;
    std::string name;
    ReadAttrString(element, "name", name);
    TGraph graph(name);

    XMLElement item(false);
    while (mReader->NextElement(item)) {
        if (item.GetType() == XMLElement::ELEMENT_END && item.NameIs("graph"))
            break;
        // Every item up to the graph's end is read as a node, whatever its name.
        const auto node = boost::make_shared<TGraphNode>();
        ReadGraphNode(item, *node);
        // A node without a name, or with a name already used, is dropped with its links.
        graph.AddNode(node);
    }
    graph.Finalize();
    mGraphs.push_back(std::move(graph));
}

void Scene::ReadGraphNode(const XMLElement& element, TGraphNode& node)
{
    ReadAttrString(element, "name", node.mName);
    ReadAttrString(element, "id", node.mId);
    ReadAttrFloat(element, "transx", node.mX, 0.0f);
    ReadAttrFloat(element, "transy", node.mY, 0.0f);
    ReadAttrGroup(element, "group", node.mGroup, -1);

    // Its links, up to an end tag named "node".
    XMLElement child(false);
    while (mReader->NextElement(child)) {
        if (child.GetType() == XMLElement::ELEMENT_END && child.NameIs("node"))
            break;
        std::string target;
        if (IsStart(child, "neighbour") && child.GetAttribute("name", target)) {
            const auto link = boost::make_shared<TGraphNeighbour>();
            link->mName = std::move(target);
            ReadAttrFloat(child, "weight", link->mWeight, 0.0f);
            ReadAttrGroup(child, "group", link->mGroup, -1);
            node.mNeighbours.push_back(link);
        }
    }
}

} // namespace Brio

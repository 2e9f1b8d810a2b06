#pragma once

// A scene: what one scene-description file describes. Two clip trees, "_root" (updated and
// drawn) and "_library" (templates copied into "_root"), named variables, and the node graphs
// of the file. Clips are found by dotted paths that start with "_root" or "_library"
// ("_root.Menu.Button"); names compare byte for byte.

#include "framework/core/StringUtils.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Graph.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <boost/serialization/export.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

namespace Brio {

class ISceneOwner;
class XMLElement;
class XMLParser;
struct sActiveObjectDesc;
struct sHoItemDesc;
struct sItemSlotDesc;
struct sSceneButtonDesc;

// When the text is longer than two characters and begins with "L#", removes those two; true
// when it did.
bool StripLocalizedPrefix(std::string& text);

struct sNamedSubVar {
    std::string mName;
    std::string mValue;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        ar & mName;
        ar & mValue;
    }
};

// A scene variable: the value of a "var" element, or the attributes of a "struct" element as
// named sub-values.
class sVar {
public:
    sVar() = default;
    explicit sVar(std::string value) : mValue(std::move(value)) {}
    virtual ~sVar() = default;

    bool HasSubValues() const { return mSubValues != nullptr; }

    // The first sub-value of that name, converted; the default when there is none or it does
    // not convert. Strings are copied unchanged.
    void GetSubBool(const std::string& name, bool& out, bool def) const;
    void GetSubInt(const std::string& name, int& out, int def) const;
    void GetSubFloat(const std::string& name, float& out, float def) const;
    void GetSubString(const std::string& name, std::string& out, const std::string& def) const;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    std::string mValue;
    boost::shared_ptr<std::vector<sNamedSubVar>> mSubValues;

private:
    const std::string* FindSub(const std::string& name) const;
};

// A typed value a clip holds (the "int", "float", "bool" and "string" elements), in three
// forms at once.
class TClipVar : public TClipContent {
public:
    TClipVar() = default;
    explicit TClipVar(bool value);
    explicit TClipVar(int value);
    explicit TClipVar(float value);
    explicit TClipVar(std::string value);

    TClipContent* Clone() const override { return new TClipVar(*this); }

    const std::string& GetString() const { return mText; }
    int GetInt() const { return mInt; }
    float GetFloat() const { return mFloat; }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    std::string mText;
    std::int32_t mInt = 0;
    float mFloat = 0.0f;
};

class Scene {
public:
    // The error of the scene reader; it never leaves LoadFile.
    class xSceneException : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // Which part of a file is being read.
    enum {
        SECTION_ROOT = 0,
        SECTION_LIBRARY = 1,
        SECTION_VARIABLES = 2,
        SECTION_NONE = 3,
    };

    // The clips one LoadFile may make: those of the files it merges and the copies it makes
    // included. Its trees have at most kMaxClipTreeDepth levels.
    static constexpr std::size_t kMaxClipsPerLoad = 50000;

    static boost::shared_ptr<Scene> Create();

    // Use Create: clips hold the scene through its self link.
    Scene() = default;
    virtual ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Reads a scene-description file into fresh "_root" and "_library" trees; variables and
    // graphs already here stay. True when a "scene" element was read completely. A file the
    // reader refuses leaves the root and the library empty and the graphs as they were before;
    // the variables it read before the error (its own and those it merged) stay. An error from
    // outside the reader (a missing resource) empties the library and leaves the root as far as
    // it was read.
    bool LoadFile(const std::string& path);
    // The message of the last error raised while reading, also one that only ended an
    // include; empty when the last LoadFile raised none.
    const std::string& GetLoadMessage() const { return mLoadMessage; }
    // The line of the file the reader was on when that error was raised; 0 when none was.
    int GetLoadLine() const { return mLoadLine; }
    bool IsLoaded() const { return mLoaded; }
    // The file LoadFile read last.
    const std::string& GetFileName() const { return mFileName; }
    int GetSection() const { return mSection; }

    // Drops both trees and the variables; graphs and owner stay.
    void Clear();

    void Update(float dt);
    void Draw(Graphics& g, float x, float y);
    void Draw(Graphics& g);
    const ClipPtr& GetRoot() const { return mRoot; }

    // Clips whose group bits share no bit with the mask are neither drawn nor updated.
    int GetGroupMask() const { return mGroupMask; }
    void SetGroupMask(int mask) { mGroupMask = mask; }
    ISceneOwner* GetOwner() const { return mOwner; }
    void SetOwner(ISceneOwner* owner) { mOwner = owner; }
    const std::vector<TGraph>& GetGraphs() const { return mGraphs; }

    // Splits at every "."; a trailing dot makes no empty last part, a leading dot or two dots
    // in a row make empty parts. The parts view into the path.
    static void SplitClipPath(std::string_view path, std::vector<std::string_view>& parts);
    // The same into at most capacity parts: their number, or -1 when the path has more.
    static int SplitClipPath(std::string_view path, std::string_view* parts, int capacity);
    // The first part selects "_root" or "_library"; the rest are walked child by child.
    ClipPtr ResolveClipPath(const std::string_view* parts, int count) const;

    // The clip of the path with its last n parts dropped (n = 1: the parent).
    ClipPtr FindClip(std::string_view path, int n) const;
    ClipPtr GetClip(std::string_view path) const { return FindClip(path, 0); }
    boost::shared_ptr<TClipContent> GetClipContent(std::string_view path) const;
    // The content of the clip when it is a T.
    template <class T>
    boost::shared_ptr<T> GetContentAs(std::string_view path) const
    {
        return boost::dynamic_pointer_cast<T>(GetClipContent(path));
    }
    bool SetClipContent(std::string_view path, boost::shared_ptr<TClipContent> content);
    // The clip as a transform; a new detached transform when the path does not resolve.
    boost::shared_ptr<TTransform> GetTransform(std::string_view path) const;
    // The parent removes its child named by the last part.
    bool RemoveClip(std::string_view path);
    // The parent of the path replaces its child of that name by a new clip holding content.
    ClipPtr ReplaceClipContent(std::string_view path, boost::shared_ptr<TClipContent> content,
                               const std::string& childName, bool keepTransform);
    // The same with a deep copy of the template.
    ClipPtr ReplaceClip(std::string_view path, const ClipPtr& clipTemplate,
                        const std::string& childName, bool keepTransform);
    // The clip of the path appends a deep copy of the source.
    ClipPtr AddClipCopy(std::string_view path, const ClipPtr& source);

    // Variables. A missing variable gives the default and false. While the scene reads or holds
    // a file read by LoadFile, a clip path or variable that is not found is reported to the lookup
    // observer (framework/core/LookupObserver.h) with the file's name.
    // True for exactly "1" or "true".
    bool QueryVarBool(const std::string& name, bool& out, bool def) const;
    // The leading decimal number of the text (0 when none).
    bool QueryVarInt(const std::string& name, int& out, int def) const;
    bool QueryVarFloat(const std::string& name, float& out, float def) const;
    float GetVarFloat(const std::string& name, float def) const;
    // The variable as a number from low to high, the default when it is missing. One that is no
    // number, or lies outside, is said on standard error with the file, the name, the text and
    // the range, and the default is taken.
    float GetVarFloatIn(const std::string& name, float def, float low, float high) const;
    int GetVarIntIn(const std::string& name, int def, int low, int high) const;
    // The text without a leading "L#"; the default is copied unchanged.
    bool QueryVarString(const std::string& name, std::string& out, const std::string& def) const;
    // QueryVarString, then one more "L#" removed from the result (also from the default).
    std::string GetVarString(const std::string& name, const std::string& def) const;
    // The sub-values "x" and "y" of a "struct" variable; true only for such a variable.
    bool QueryVarPoint(const std::string& name, BrioVector2& out, const BrioVector2& def) const;
    const sVar* FindVar(const std::string& name) const;
    std::size_t GetVariableCount() const { return mVariables.size(); }

    // Object descriptions from "struct" variables: the record gets the defaults, then every
    // sub-value of the description that converts. False (defaults only) when the variable is
    // missing or is not a "struct".
    bool ReadActiveObjectDesc(const std::string& name, sActiveObjectDesc& out,
                              const sActiveObjectDesc& defaults) const;
    bool ReadItemSlotDesc(const std::string& name, sItemSlotDesc& out,
                          const sItemSlotDesc& defaults) const;
    bool ReadSceneButtonDesc(const std::string& name, sSceneButtonDesc& out,
                             const sSceneButtonDesc& defaults) const;
    bool ReadItemDesc(const std::string& name, sHoItemDesc& out, const sHoItemDesc& defaults) const;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    // Says that the variable is no number from low to high and that def is taken.
    void SayVarOutOfRange(const std::string& name, double low, double high, double def) const;
    // The reader (SceneLoader.cpp).
    void ReadSceneSection();
    void ReadVariables();
    // colourComesLater: a clip element around the body pushes its colour over the body's clips
    // once the element is read.
    void ReadElementBody(const ClipPtr& parent, bool colourComesLater);
    // Whether a colour push will reach the clips of the body being read.
    bool ColourComesLater() const;
    // Around the body of a clip element: the clip's world matrix and colour.
    void PrepareBodyOwner(Clip& clip, const ClipPtr& parent, std::uint32_t color);
    void FinishBodyOwner(Clip& clip, std::uint32_t color, bool colourComesLater);
    // A clip element with the common attributes and its body; added to the parent when there
    // is one.
    ClipPtr ReadClipElement(XMLElement& element, const ClipPtr& parent);
    bool IncludeLibrary(const std::string& path);
    void ExpectEndTag();
    // Records the message and throws it as an xSceneException.
    [[noreturn]] void RaiseError(const char* format, ...) BRIO_PRINTF_FORMAT(2, 3);
    // The limits of a load: the levels of a tree, the clips made.
    [[noreturn]] void RaiseTooDeep();
    [[noreturn]] void RaiseTooMany();
    // Raises when the load has made more clips than it may (a merged file or include did).
    void CheckClipBudget();
    // Checks that the tree fits below the body being read, and when it is to be copied, counts
    // its clips; raises when it does not fit.
    void MakeRoomFor(const ClipPtr& tree, bool copied);
    // Reads the graph when the element is a "graph" start tag.
    void ReadGraph(const XMLElement& element);
    // Fills a node from the element and the links that follow it.
    void ReadGraphNode(const XMLElement& element, TGraphNode& node);

    // One element of a clip body; false when no handler takes the element.
    bool ReadBodyElement(XMLElement& element, const ClipPtr& parent);
    // The handlers of body elements.
    void ReadClip(XMLElement& element, const ClipPtr& parent);
    void ReadModifierElement(XMLElement& element, const ClipPtr& parent);
    void ReadVarElement(XMLElement& element, const ClipPtr& parent);
    void ReadImport(XMLElement& element, const ClipPtr& parent);
    void ReadMerge(XMLElement& element, const ClipPtr& parent);
    void ReadInclude(XMLElement& element, const ClipPtr& parent);
    // The handlers of the content elements (SceneElements.cpp).
    void ReadTextElement(XMLElement& element, const ClipPtr& parent);
    void ReadImageElement(XMLElement& element, const ClipPtr& parent);
    void ReadRectElement(XMLElement& element, const ClipPtr& parent);
    void ReadHoItemElement(XMLElement& element, const ClipPtr& parent);
    void ReadItemElement(XMLElement& element, const ClipPtr& parent);
    void ReadParticleElement(XMLElement& element, const ClipPtr& parent);
    void ReadFaderElement(XMLElement& element, const ClipPtr& parent);
    void ReadBezierElement(XMLElement& element, const ClipPtr& parent);

    // The dotted path the clip whose body is being read will have once the scene is read:
    // bodies are read before their clip joins its parent.
    std::string BodyPath() const;
    // Tells the lookup observer of a clip path that does not resolve.
    void ReportMissingClip(std::string_view path) const;
    // Whether the parent has a child of that name to replace; reports it when not.
    bool HasChildToReplace(std::string_view path, const ClipBase& parent, const std::string& childName) const;
    // Reports a resource that an element names and the resource manager lacks.
    void ReportMissing(const char* kind, const std::string& id, const std::string& clipName) const;

    // A new empty clip of this scene.
    boost::shared_ptr<Clip> NewClip(const std::string& name);
    // A new clip of an element of the file, counted against the limits of the load.
    boost::shared_ptr<Clip> NewElementClip(const std::string& name);

    std::vector<TGraph> mGraphs;
    ClipPtr mRoot;
    ClipPtr mLibrary;
    boost::weak_ptr<Scene> mSelf;
    std::map<std::string, sVar> mVariables;
    std::shared_ptr<XMLParser> mReader;
    int mGroupMask = -1;
    ISceneOwner* mOwner = nullptr;
    int mSection = SECTION_NONE;
    // The clips whose bodies are being read, outermost first.
    struct OpenBody {
        const ClipBase* clip;
        bool colourComesLater;
    };
    std::vector<OpenBody> mBodies;
    // A "HoItem" with a list name has set "HO_LIST_NAME" in this load.
    bool mHoListNamed = false;
    bool mLoaded = false;
    std::string mLoadMessage;
    int mLoadLine = 0;
    std::string mFileName;
};

} // namespace Brio

BOOST_CLASS_EXPORT_KEY2(Brio::TClipVar, "TClipVar")

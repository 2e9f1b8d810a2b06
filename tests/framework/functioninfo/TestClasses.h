// Classes whose members stand for every member shape the game registers, registered as
// "TestLocation::...", and the archive helpers the suites share.
#pragma once

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>

#include <boost/archive/binary_oarchive.hpp>
#include <boost/bind/bind.hpp>
#include <boost/function.hpp>
#include <boost/make_shared.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/weak_ptr.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "framework/functioninfo/CallbackRecord.h"
#include "support/CallbackRecordBytes.h"

namespace BrioTest {

using namespace Brio;


// The zero value is the incorrect one and the use members below return kUseCorrect, so a
// value-initialised result can't pass for a call that ran.
enum eUseResult { kUseIncorrect = 0, kUseCorrect = 1 };

// Small serializable objects of the kinds callbacks take or bind.
struct Thing {
    int id = 0;
    template <class Archive>
    void serialize(Archive& ar, unsigned) {
        ar & id;
    }
};
// The inherited id is written directly instead of through a base-object wrapper, so the archived
// fields are a single int with no separate record for Thing. Item, Scene, Renderable and Waver do
// the same.
struct ActiveObject : Thing {
    template <class Archive>
    void serialize(Archive& ar, unsigned) {
        ar & id;
    }
};
struct Item : Thing {
    template <class Archive>
    void serialize(Archive& ar, unsigned) {
        ar & id;
    }
};
struct ItemSlot : Thing {};
struct Scene : Thing {
    template <class Archive>
    void serialize(Archive& ar, unsigned) {
        ar & id;
    }
};
struct Renderable : Thing {
    template <class Archive>
    void serialize(Archive& ar, unsigned) {
        ar & id;
    }
};
struct Waver : Thing {
    template <class Archive>
    void serialize(Archive& ar, unsigned) {
        ar & id;
    }
};
struct Fader : Thing {};
struct TransformTree : Thing {};
struct CommandManager {};

// Text forms of the arguments, for the call log.
inline std::string Describe(int v) { return std::to_string(v); }
// Without this overload a bool would promote to int and be logged as 1 or 0.
inline std::string Describe(bool v) { return v ? "true" : "false"; }
// Stream formatting drops trailing zeros, so 1.5f becomes "1.5", where std::to_string would give
// "1.500000". Expected log strings depend on this form.
inline std::string Describe(float v) {
    std::ostringstream out;
    out << v;
    return out.str();
}
// The quotes keep an empty string visible in the log. Pass a std::string: a bare literal would
// pick the bool overload, because pointer to bool is a standard conversion and ranks above
// building a string.
inline std::string Describe(const std::string& v) { return "'" + v + "'"; }
inline std::string Describe(const Thing& v) { return "#" + std::to_string(v.id); }
// A pointer to an object with id 7 reads "*#7", which keeps it distinct from the reference form
// "#7".
inline std::string Describe(const Thing* v) { return v ? "*" + Describe(*v) : "null"; }
template <class T>
std::string Describe(const boost::shared_ptr<T>& v) {
    // T has to derive from Thing. The raw pointer of an unrelated type would convert to bool and
    // be logged as true or false.
    return Describe(v.get());
}
template <class T>
std::string Describe(const boost::weak_ptr<T>& v) {
    // The temporary from lock() lives to the end of the full expression, so the object can't go
    // away while it is being described. A live pointer to id 7 gives "w*#7", an expired or empty
    // one "wnull".
    return "w" + Describe(v.lock().get());
}

// Every member records its call, with the arguments, in mLog.
class TestLocation {
public:
    TestLocation() = default;
    explicit TestLocation(int id) : mId(id) {}
    virtual ~TestLocation() = default;

    void mVoid() { Log("mVoid"); }
    void mVoidOther() { Log("mVoidOther"); }
    void mInt(int a) { Log("mInt", a); }
    void mFloat(float a) { Log("mFloat", a); }
    void mBool(bool a) { Log("mBool", a); }
    void mBoolInt(bool a, int b) { Log("mBoolInt", a, b); }
    void mIntInt(int a, int b) { Log("mIntInt", a, b); }
    void mIntBool(int a, bool b) { Log("mIntBool", a, b); }
    void mFloatFloat(float a, float b) { Log("mFloatFloat", a, b); }
    void mClick(ActiveObject& a) { Log("mClick", a); }
    void mClickOther(ActiveObject& a) { Log("mClickOther", a); }
    void mClickBool(ActiveObject& a, bool b) { Log("mClickBool", a, b); }
    void mClickIntBool(ActiveObject& a, int b, bool c) { Log("mClickIntBool", a, b, c); }
    eUseResult mUseNone() { Log("mUseNone"); return kUseCorrect; }
    eUseResult mUse(ActiveObject& a, boost::shared_ptr<Item>& b) {
        Log("mUse", a, b);
        return kUseCorrect;
    }
    eUseResult mUseConst(ActiveObject& a, const boost::shared_ptr<Item>& b) {
        Log("mUseConst", a, b);
        return kUseCorrect;
    }
    eUseResult mUseItem(boost::shared_ptr<Item>& a) {
        Log("mUseItem", a);
        return kUseCorrect;
    }
    void mSlot(ItemSlot& a, boost::shared_ptr<Item>& b, bool c) { Log("mSlot", a, b, c); }
    // The bool members return true, which a value-initialised bool could not be mistaken for.
    bool mTile(boost::shared_ptr<Item>& a, int b, int c) {
        Log("mTile", a, b, c);
        return true;
    }
    void mRuby(boost::weak_ptr<ActiveObject> a, boost::shared_ptr<Renderable> b,
               boost::shared_ptr<Renderable> c) {
        Log("mRuby", a, b, c);
    }
    void mWaver(boost::shared_ptr<Waver> a) { Log("mWaver", a); }
    bool mText(std::string a) {
        Log("mText", a);
        return true;
    }
    bool mTextBool(std::string a, bool b) {
        Log("mTextBool", a, b);
        return true;
    }
    bool mTextScene(std::string a, boost::weak_ptr<Scene> b, bool c) {
        Log("mTextScene", a, b, c);
        return true;
    }
    // The returned pointer is empty, so the log entry is what proves that the call arrived.
    boost::shared_ptr<Fader> mFader(std::string a, float b, bool c) {
        Log("mFader", a, b, c);
        return {};
    }
    boost::shared_ptr<Fader> mFaderScene(std::string a, boost::weak_ptr<Scene> b, float c, bool d) {
        Log("mFaderScene", a, b, c, d);
        return {};
    }
    void mTextBoolBool(std::string a, bool b, bool c) { Log("mTextBoolBool", a, b, c); }
    void mArrow(std::string a, bool b, Scene* c) { Log("mArrow", a, b, c); }
    // The class name is part of the entry, so the log shows whether this body or an override ran.
    virtual void MakeFlyingBat() { Log("TestLocation::MakeFlyingBat"); }

    template <class Archive>
    void serialize(Archive& ar, unsigned) {
        // Only the id is archived. Loading into an object leaves its mLog as it was, so entries
        // made before saving don't travel with it.
        ar & mId;
    }

    int mId = 0;
    std::string mLog;

private:
    // Appends one entry built from the name, the described arguments and the object's id. On an
    // object with id 7, Log("mBoolInt", true, 3) adds "mBoolInt(true, 3)@7;". The id tells which
    // object a callback was bound to.
    template <class... V>
    void Log(const char* name, const V&... values) {
        std::string text = std::string(name) + "(";
        // Starts empty and becomes ", " after the first value, so no comma leads the list. With no
        // arguments the fold below expands to nothing and leaves this unread, hence the attribute.
        [[maybe_unused]] const char* separator = "";
        ((text += separator + Describe(values), separator = ", "), ...);
        // Entries are appended, so several calls on one object stay in call order.
        mLog += text + ")@" + std::to_string(mId) + ";";
    }
};

// Two classes with an override of the same virtual member.
class TestLocationB : public TestLocation {
public:
    // Writes to mLog directly because Log is private to TestLocation; the entry therefore carries
    // no "@id" part.
    void MakeFlyingBat() override { mLog += "B::MakeFlyingBat;"; }
};
class TestLocationG : public TestLocation {
public:
    void MakeFlyingBat() override { mLog += "G::MakeFlyingBat;"; }
};

// Members declared in a second base class, registered under the derived class: their member
// pointers carry an adjustment to that base.
class SceneHelper {
public:
    virtual ~SceneHelper() = default;
    // Reads and writes only SceneHelper's own fields. A call whose this pointer was not moved to
    // the SceneHelper part of a TestGame would miss mHelperId and mHelperLog. With id 3 and the
    // name "spark" the entry is "spark@3;".
    bool mFireParticle(std::string name) {
        mHelperLog += name + "@" + std::to_string(mHelperId) + ";";
        return true;
    }
    int mHelperId = 0;
    std::string mHelperLog;
};

class TestGame : public TestLocation, public SceneHelper {
public:
    template <class Archive>
    void serialize(Archive& ar, unsigned) {
        // Covers the ids of both bases, since this serialize hides the one from TestLocation. The
        // order fixes the archive layout: mId first, then mHelperId.
        ar & mId & mHelperId;
    }
};
using GameFireParticle = bool (TestGame::*)(std::string);

// A class whose bound objects are loaded without a fix-up record.
class PlainTransform {
public:
    void mSetPosition(float x, float y) { mLog += "mSetPosition(" + Describe(x) + ", " + Describe(y) + ");"; }
    template <class Archive>
    void serialize(Archive& ar, unsigned) {
        ar & mId;
    }
    int mId = 0;
    std::string mLog;
};

// One update member registered under two names.
class TestController {
public:
    // Adds up instead of overwriting, so the total shows how often the member ran: two calls with
    // 0.5 leave 1.
    void mUpdate(float step) { mTotal += step; }
    template <class Archive>
    void serialize(Archive& ar, unsigned) {
        ar & mTotal;
    }
    float mTotal = 0;
};

// The free-function shapes: the item use animation, and one without reference parameters.
inline std::string gFreeLog;
// Both parameters are ignored, so a null tree pointer is fine here; the log only shows which of
// the two animations ran.
inline void MacheteAnim(boost::shared_ptr<TransformTree>, CommandManager&) { gFreeLog += "machete;"; }
inline void HammerAnim(boost::shared_ptr<TransformTree>, CommandManager&) { gFreeLog += "hammer;"; }
inline void FreeValues(int a, float b) { gFreeLog += "free(" + Describe(a) + ", " + Describe(b) + ");"; }

// Calls a callback with default-made arguments.
template <class R, class... A>
R CallWithDefaults(const boost::function<R(A...)>& callback) {
    // decay_t strips references and const, so the tuple owns a real object for each parameter. The
    // braces value-initialise them: numbers are 0, bools false and smart pointers empty. Each
    // parameter type must be default-constructible.
    std::tuple<std::decay_t<A>...> args{};
    // The arguments are passed as lvalues so that they can bind to non-const reference parameters
    // such as ActiveObject&. They live until the call returns. An empty callback makes
    // boost::function throw bad_function_call.
    return std::apply([&](auto&... a) -> R { return callback(a...); }, args);
}

// Binds the object and leaves every other parameter open. The index sequence must have one index
// per member parameter.
template <class F, class Object, std::size_t... I>
auto BindPlaceholders(F member, Object object, std::index_sequence<I...>) {
    // Boost placeholders count from 1 while the indices count from 0. For indices 0 and 1 this is
    // boost::bind(member, object, _1, _2); an empty sequence binds the object alone.
    return boost::bind(member, object, boost::arg<I + 1>()...);
}

}  // namespace BrioTest

// An explicit specialization has to be declared before the first use that would instantiate the
// primary template. Keeping it beside the class means that whoever includes PlainTransform sees it
// too.
template <>
struct Brio::nsFunctionInfo::RecordsBoundObject<BrioTest::PlainTransform> : std::false_type {};

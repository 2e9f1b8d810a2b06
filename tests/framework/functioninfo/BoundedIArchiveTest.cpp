// The bounded input archive: it reads what Boost's binary writer wrote, and refuses damaged or
// hostile structure (class ids, class names, tracking, versions, object ids, lengths) before
// Boost builds anything from it.
#include <cstdint>
#include <cstring>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <boost/archive/binary_oarchive.hpp>
#include <boost/make_shared.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>

#include "framework/functioninfo/BoundedIArchive.h"

namespace BrioTest::bounded {

using namespace Brio;


// Counts the objects made, so that a test sees whether a refused load built anything.
struct Counted {
    // Copies are counted as well, so that sAlive balances with the destructor. sMade is set back
    // to 0 by the tests that use it, while sAlive is compared with a value taken earlier in the
    // same test, because objects held by the test itself are in it.
    Counted() { ++sMade; ++sAlive; }
    Counted(const Counted&) { ++sMade; ++sAlive; }
    ~Counted() { --sAlive; }
    inline static int sMade = 0;
    inline static int sAlive = 0;
};

struct Alpha : Counted {
    std::int32_t id = 0;
    template <class Archive>
    void serialize(Archive& ar, unsigned) {
        ar & id;
    }
};

// The same single field as Alpha on purpose: the bytes of one could be read as the other, so only
// the check of class and object ids tells them apart.
struct Beta : Counted {
    std::int32_t id = 0;
    template <class Archive>
    void serialize(Archive& ar, unsigned) {
        ar & id;
    }
};

// Polymorphic, so that a pointer to it may lead to a Derived, whose exported name is then written
// into the archive.
struct Base : Counted {
    virtual ~Base() = default;
    std::int32_t id = 0;
    template <class Archive>
    void serialize(Archive& ar, unsigned) {
        ar & id;
    }
};

struct Derived : Base {
    std::int32_t extra = 0;
    template <class Archive>
    void serialize(Archive& ar, unsigned) {
        // Going through base_object, rather than calling Base's serialize directly, also tells
        // Boost that Derived can be converted to Base, which loading through a Base pointer needs.
        ar & boost::serialization::base_object<Base>(*this) & extra;
    }
};

// Polymorphic, and no Base.
struct Other : Counted {
    virtual ~Other() = default;
    std::int32_t id = 0;
    template <class Archive>
    void serialize(Archive& ar, unsigned) {
        ar & id;
    }
};

// A list linked by shared pointers.
struct Node : Counted {
    // The next node is loaded while this one is still being loaded, so the length of the list is
    // the depth of the recursion.
    boost::shared_ptr<Node> next;
    template <class Archive>
    void serialize(Archive& ar, unsigned) {
        ar & next;
    }
};

// Holds a shared pointer to Other, so saving a Holder already introduces that pointer class to the
// archive, even when the pointer is null.
struct Holder : Counted {
    virtual ~Holder() = default;
    boost::shared_ptr<Other> other;
    std::int32_t tail = 0;
    template <class Archive>
    void serialize(Archive& ar, unsigned) {
        ar & other & tail;
    }
};

}  // namespace BrioTest::bounded

// The names are what the archive stores for these classes, and tests below search for them in the
// written bytes. The macro has to stand at global scope, which is why the namespace is closed
// above and opened again below.
BOOST_CLASS_EXPORT_GUID(BrioTest::bounded::Derived, "BoundedTest.Derived")
BOOST_CLASS_EXPORT_GUID(BrioTest::bounded::Other, "BoundedTest.Other")
BOOST_CLASS_EXPORT_GUID(BrioTest::bounded::Holder, "BoundedTest.Holder")

namespace BrioTest::bounded {

using namespace Brio;

namespace {

// Little-endian fields, appended in the order Boost's binary archive reads them.
class Bytes {
public:
    // The calls return the object so that a layout reads as one chain. Class ids are 16 bits wide,
    // object ids and versions 32, and a tracking level one byte.
    Bytes& I16(std::int16_t v) { return Append(&v, 2); }
    Bytes& I32(std::int32_t v) { return Append(&v, 4); }
    Bytes& U32(std::uint32_t v) { return Append(&v, 4); }
    Bytes& U8(std::uint8_t v) { return Append(&v, 1); }
    // A class's first appearance: its tracking level and version.
    Bytes& Class(std::uint8_t tracking, std::uint32_t version) { return U8(tracking).U32(version); }
    const std::string& Str() const { return mBytes; }

private:
    // Copies the value's bytes as they lie in memory, so the fields come out little-endian on a
    // little-endian machine.
    Bytes& Append(const void* v, std::size_t n) {
        mBytes.append(static_cast<const char*>(v), n);
        return *this;
    }
    std::string mBytes;
};

template <class... T>
std::string Written(unsigned int flags, const T&... values) {
    std::ostringstream stream;
    {
        // The inner block destroys the archive before the stream's contents are taken, so that
        // nothing it writes out at its end is missed.
        boost::archive::binary_oarchive out(stream, flags);
        (out << ... << values);
    }
    return stream.str();
}

boost::shared_ptr<Alpha> MakeAlpha(int id) {
    auto a = boost::make_shared<Alpha>();
    a->id = id;
    return a;
}

boost::shared_ptr<Beta> MakeBeta(int id) {
    auto b = boost::make_shared<Beta>();
    b->id = id;
    return b;
}

// shared_ptr<Alpha> then shared_ptr<Beta>. Class ids: 0 shared_ptr<Alpha>, 1 Alpha,
// 2 shared_ptr<Beta>, 3 Beta. The fields a case changes are parameters.
struct TwoShared {
    std::uint8_t alphaTracking = 1;
    std::uint8_t betaPointerTracking = 0;
    std::int16_t betaClass = 3;
    std::uint32_t betaVersion = 0;
    std::uint32_t betaObject = 1;  // 0: the object already loaded, with nothing after it

    std::string Build() const {
        Bytes b;
        // The first 20 bytes by default: tracking 0 and version 1 of shared_ptr<Alpha>, class id
        // 1, Alpha's tracking and version, object id 0 and the value 42. The ids of the shared
        // pointer classes themselves, 0 and 2, are counted but not written.
        b.Class(0, 1).I16(1).Class(alphaTracking, 0).U32(0).I32(42);
        b.Class(betaPointerTracking, 1).I16(betaClass);
        // Id 3 is the next free one, so it introduces Beta and its tracking and version follow.
        // The other ids that the cases put here are written without them.
        if (betaClass == 3) {
            b.Class(1, betaVersion);
        }
        b.U32(betaObject);
        if (betaObject != 0) {
            b.I32(7);
        }
        return b.Str();
    }
};

// A Beta loaded in place, then a shared_ptr<Beta>. Class ids: 0 Beta, 1 shared_ptr<Beta>.
std::string ByValueThenShared(std::uint32_t sharedObject) {
    Bytes b;
    b.Class(1, 0).U32(0).I32(5);
    // Beta got class id 0 when it was loaded in place, so its id stands here without tracking and
    // version. Object id 0 then means that same Beta, and 1 a new one whose field follows.
    b.Class(0, 1).I16(0).U32(sharedObject);
    if (sharedObject != 0) {
        b.I32(6);
    }
    return b.Str();
}

// Runs a load that must fail with an ArchiveLoadError whose message contains the given reason, so
// that a refusal for some other cause does not pass. Any other exception leaves this function and
// fails the test. The archive is destroyed on return, so callers can count the living objects
// straight afterwards.
void ExpectRefused(const std::string& bytes, const std::function<void(BoundedIArchive&)>& load,
                   const std::string& reason) {
    BoundedIArchive in(bytes.data(), bytes.size(), boost::archive::no_header);
    try {
        load(in);
        ADD_FAILURE() << "not refused";
    } catch (const ArchiveLoadError& error) {
        EXPECT_NE(std::string(error.what()).find(reason), std::string::npos) << error.what();
    }
    // Once it has refused something, the archive no longer knows where the next value starts, and
    // it must say so.
    EXPECT_FALSE(in.IsInStep());
}

// Ties the layouts built by hand to Boost's own output. If the two ever differ, this test shows
// it, where the refusal cases would be testing bytes that no writer makes.
TEST(BoundedIArchive, TheHandBuiltLayoutsAreWhatTheWriterWrites) {
    EXPECT_EQ(TwoShared().Build(),
              Written(boost::archive::no_header, MakeAlpha(42), MakeBeta(7)));
    Beta beta;
    beta.id = 5;
    EXPECT_EQ(ByValueThenShared(1), Written(boost::archive::no_header, beta, MakeBeta(6)));
}

TEST(BoundedIArchive, ReadsWhatTheBinaryWriterWrote) {
    const auto alpha = MakeAlpha(1);
    boost::shared_ptr<Base> derived = boost::make_shared<Derived>();
    derived->id = 2;
    static_cast<Derived&>(*derived).extra = 3;
    Beta beta;
    beta.id = 4;
    const Beta* const betaPointer = &beta;
    const std::string text = "text";
    const std::wstring wide = L"wide";
    const std::vector<std::int32_t> numbers = {5, 6, 7};
    const bool flag = true;
    // The second alpha and betaPointer refer to objects already written, so the load has to return
    // the first alpha's pointer and the address of betaIn. Flags of 0 keep the archive header,
    // which both constructors then have to read.
    const std::string bytes =
        Written(0, alpha, derived, alpha, beta, betaPointer, text, wide, numbers, flag);
    // Stands behind the archive in the stream, to show that the reader stops at the size it was
    // given.
    const std::string trailer = "after";

    for (const bool fromStream : {false, true}) {
        SCOPED_TRACE(fromStream ? "from a stream" : "from memory");
        std::istringstream stream(bytes + trailer);
        auto in = fromStream ? std::make_unique<BoundedIArchive>(stream, bytes.size())
                             : std::make_unique<BoundedIArchive>(bytes.data(), bytes.size());
        boost::shared_ptr<Alpha> alphaIn;
        boost::shared_ptr<Base> derivedIn;
        boost::shared_ptr<Alpha> alphaAgain;
        Beta betaIn;
        Beta* betaPointerIn = nullptr;
        std::string textIn;
        std::wstring wideIn;
        std::vector<std::int32_t> numbersIn;
        bool flagIn = false;
        *in >> alphaIn >> derivedIn >> alphaAgain >> betaIn >> betaPointerIn >> textIn >> wideIn >>
            numbersIn >> flagIn;
        EXPECT_EQ(alphaIn->id, 1);
        EXPECT_EQ(alphaAgain, alphaIn);
        ASSERT_NE(dynamic_cast<Derived*>(derivedIn.get()), nullptr);
        EXPECT_EQ(derivedIn->id, 2);
        EXPECT_EQ(static_cast<Derived&>(*derivedIn).extra, 3);
        EXPECT_EQ(betaIn.id, 4);
        EXPECT_EQ(betaPointerIn, &betaIn);
        EXPECT_EQ(textIn, text);
        EXPECT_EQ(wideIn, wide);
        EXPECT_EQ(numbersIn, numbers);
        EXPECT_TRUE(flagIn);
        EXPECT_EQ(in->Remaining(), 0u);
        EXPECT_TRUE(in->IsInStep());
        // The stream still holds the trailer at this point, so the read must fail because of the
        // given size and not for want of bytes.
        std::int32_t past = 0;
        EXPECT_THROW(*in >> past, ArchiveLoadError);
        if (fromStream) {
            // Starts where the archive left the stream: the trailer has to be complete, even after
            // the refused read above.
            std::string rest;
            stream >> rest;
            EXPECT_EQ(rest, trailer);
        }
    }
}

TEST(BoundedIArchive, AnObjectWhoseLoadFailsIsDestroyed) {
    boost::shared_ptr<Base> derived = boost::make_shared<Derived>();
    const std::string bytes = Written(0, derived);
    const int alive = Counted::sAlive;
    // Cut inside the object's own fields, after Boost made it.
    for (const std::size_t cut : {bytes.size() - 1, bytes.size() - 4}) {
        SCOPED_TRACE(cut);
        {
            BoundedIArchive in(bytes.data(), cut);
            boost::shared_ptr<Base> shared;
            EXPECT_THROW(in >> shared, ArchiveLoadError);
            EXPECT_FALSE(shared);
            // Checked while the archive still exists: the half-loaded object is freed when its
            // load fails, not later.
            EXPECT_EQ(Counted::sAlive, alive);
        }
        {
            BoundedIArchive in(bytes.data(), cut);
            Base* raw = nullptr;
            EXPECT_THROW(in >> raw, ArchiveLoadError);
            EXPECT_EQ(raw, nullptr) << "never left pointing at the freed object";
            EXPECT_EQ(Counted::sAlive, alive);
        }
    }
}

TEST(BoundedIArchive, NothingAFailedLoadMadeOutlivesTheArchive) {
    const auto shared = MakeAlpha(3);
    Alpha* const raw = shared.get();
    const std::int32_t after = 9;
    const std::string rawOnly = Written(boost::archive::no_header, raw, after);
    const std::string rawThenShared = Written(boost::archive::no_header, raw, shared, after);
    // Takes half of the final number away, so the pointers before it load whole and the failure
    // comes from a later read.
    const auto cut = [](const std::string& bytes) { return bytes.substr(0, bytes.size() - 2); };
    // The raw pointer is a local and is lost when the second read throws. Nobody but the archive
    // can free the object then.
    const auto readRaw = [](BoundedIArchive& in) {
        Alpha* pointer = nullptr;
        std::int32_t number = 0;
        in >> pointer >> number;
    };
    const auto readBoth = [](BoundedIArchive& in) {
        Alpha* pointer = nullptr;
        boost::shared_ptr<Alpha> owner;
        std::int32_t number = 0;
        in >> pointer >> owner >> number;
    };
    // No read fails here; the error is the caller's own. The object still has to go with the
    // archive.
    const auto readRawThenThrow = [](BoundedIArchive& in) {
        Alpha* pointer = nullptr;
        in >> pointer;
        throw std::runtime_error("the reader gives up");
    };
    const struct {
        const char* label;
        std::string bytes;
        std::function<void(BoundedIArchive&)> load;
    } cases[] = {
        {"a raw pointer's object, then a read past the end", cut(rawOnly), readRaw},
        {"a raw pointer's object, then the reader's own error", rawOnly, readRawThenThrow},
        // Freed once, by the shared pointer.
        {"an object a shared pointer took over, then a read past the end", cut(rawThenShared),
         readBoth},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const int alive = Counted::sAlive;
        // The archive is built inside the try block, so unwinding destroys it before the handler
        // runs and the count below already reflects that.
        try {
            BoundedIArchive in(c.bytes.data(), c.bytes.size(), boost::archive::no_header);
            c.load(in);
            ADD_FAILURE() << "read whole";
        } catch (const std::exception&) {
        }
        EXPECT_EQ(Counted::sAlive, alive);
    }

    // A whole load leaves the raw pointer's object to the program; RefuseUnowned refuses it,
    // and the archive then takes it along.
    const int alive = Counted::sAlive;
    // Declared outside the block, because the object must survive the archive that made it and
    // then be deleted by the test.
    Alpha* kept = nullptr;
    {
        BoundedIArchive in(rawOnly.data(), rawOnly.size(), boost::archive::no_header);
        std::int32_t number = 0;
        in >> kept >> number;
        EXPECT_EQ(number, after);
    }
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->id, 3);
    delete kept;
    {
        BoundedIArchive in(rawOnly.data(), rawOnly.size(), boost::archive::no_header);
        Alpha* pointer = nullptr;
        std::int32_t number = 0;
        in >> pointer >> number;
        // The object belongs to no shared pointer, so RefuseUnowned throws. The archive is
        // destroyed at the end of this block and frees the object; the test must not delete it as
        // well.
        EXPECT_THROW(in.RefuseUnowned(), ArchiveLoadError);
    }
    EXPECT_EQ(Counted::sAlive, alive);
    {
        BoundedIArchive in(rawThenShared.data(), rawThenShared.size(), boost::archive::no_header);
        Alpha* pointer = nullptr;
        boost::shared_ptr<Alpha> owner;
        std::int32_t number = 0;
        in >> pointer >> owner >> number;
        EXPECT_EQ(owner.get(), pointer);
        // The shared pointer has taken over the object, so nothing is left without an owner and it
        // is freed just once, by the shared pointer.
        EXPECT_NO_THROW(in.RefuseUnowned());
    }
    EXPECT_EQ(Counted::sAlive, alive);
}

TEST(BoundedIArchive, RefusesAnObjectOfAClassThatIsNotThePointersClass) {
    // A Derived behind a Base pointer, its class name changed to that of Other, whose fields
    // it has.
    const boost::shared_ptr<Base> derived = boost::make_shared<Derived>();
    Base* const raw = derived.get();
    // Replaces the name together with the 8-byte length in front of it, here 19 by 17. With the
    // old length the reader would take two bytes too many and fail for another reason than the
    // class.
    const auto renamed = [](const std::string& bytes) {
        const std::string from = "BoundedTest.Derived";
        const std::string to = "BoundedTest.Other";
        const std::size_t at = bytes.find(from);
        const std::uint64_t length = to.size();
        return bytes.substr(0, at - 8) + std::string(reinterpret_cast<const char*>(&length), 8) + to +
               bytes.substr(at + from.size());
    };
    const int alive = Counted::sAlive;
    ExpectRefused(renamed(Written(boost::archive::no_header, derived)), [](BoundedIArchive& in) {
        boost::shared_ptr<Base> base;
        in >> base;
        EXPECT_FALSE(base);
    }, "for a pointer of another class");
    ExpectRefused(renamed(Written(boost::archive::no_header, raw)), [](BoundedIArchive& in) {
        Base* base = nullptr;
        in >> base;
    }, "for a pointer of another class");
    EXPECT_EQ(Counted::sAlive, alive);

    // A holder read by raw pointer, then a shared pointer to an Other that names the holder:
    // the shared pointer never takes it, so the holder is destroyed with the archive.
    Holder holder;
    // The holder is the first thing written, so it gets class id 0 and object id 0, which the
    // changed bytes below refer to.
    const Holder* const holderPointer = &holder;
    const auto other = boost::make_shared<Other>();
    const std::string written = Written(boost::archive::no_header, holderPointer, other);
    // The Other: its class id, tracking and version, object id and field.
    const std::string otherBytes = Bytes().I16(2).Class(1, 0).U32(1).I32(0).Str();
    // Makes sure that the bytes about to be cut off are the Other and nothing else.
    ASSERT_EQ(written.substr(written.size() - otherBytes.size()), otherBytes);
    // The 15 bytes of the Other give way to 6 that say class 0, object 0: the holder, now offered
    // to a pointer to Other.
    const std::string holderAsOther =
        written.substr(0, written.size() - otherBytes.size()) + Bytes().I16(0).U32(0).Str();
    // A new starting count, as the local holder and other are alive now too.
    const int withLocals = Counted::sAlive;
    ExpectRefused(holderAsOther, [](BoundedIArchive& in) {
        Holder* pointer = nullptr;
        boost::shared_ptr<Other> shared;
        in >> pointer >> shared;
    }, "for a pointer of another class");
    EXPECT_EQ(Counted::sAlive, withLocals);
}

TEST(BoundedIArchive, RefusesNestingDeeperThanTheStackAllows) {
    // Each node is a shared pointer, its pointer and the node: three loads inside one another.
    // The first node introduces the classes; every later one is its class id and next object id.
    const std::string first = Written(boost::archive::no_header, boost::make_shared<Node>());
    // A null pointer is written as class id -1 with nothing after it. The chain puts further nodes
    // in its place and sets it again at the end.
    ASSERT_EQ(first.substr(first.size() - 2), Bytes().I16(-1).Str());
    // A node after the first takes 6 bytes, so chain(3) is the first node, then class 1 with
    // object 1, class 1 with object 2, and the closing null. Building the bytes directly avoids
    // having to save a list recursively.
    const auto chain = [&](std::size_t nodes) {
        Bytes b;
        for (std::size_t i = 1; i < nodes; ++i) {
            b.I16(1).U32(static_cast<std::uint32_t>(i));
        }
        return first.substr(0, first.size() - 2) + b.Str() + Bytes().I16(-1).Str();
    };
    {
        auto three = boost::make_shared<Node>();
        three->next = boost::make_shared<Node>();
        three->next->next = boost::make_shared<Node>();
        ASSERT_EQ(chain(3), Written(boost::archive::no_header, three));
    }
    // The last node's null pointer takes two loads more.
    const std::size_t deepest = (BoundedIArchive::kMaxDepth - 2) / 3;
    const int alive = Counted::sAlive;
    {
        const std::string bytes = chain(deepest);
        BoundedIArchive in(bytes.data(), bytes.size(), boost::archive::no_header);
        boost::shared_ptr<Node> head;
        in >> head;
        std::size_t length = 0;
        for (const Node* node = head.get(); node != nullptr; node = node->next.get()) {
            ++length;
        }
        EXPECT_EQ(length, deepest);
        // Unlinked from the tail, so that freeing it does not recurse as deep.
        std::vector<boost::shared_ptr<Node>> nodes;
        // The vector owns each node as well, so cutting a link in the loop below frees nothing by
        // itself. The nodes then go one by one with the vector.
        for (auto node = head; node; node = node->next) {
            nodes.push_back(node);
        }
        for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
            (*it)->next.reset();
        }
    }
    // One node more than fits takes three loads more, which checks the limit from just above. The
    // long chain goes far beyond it.
    for (const std::size_t nodes : {deepest + 1, std::size_t{200000}}) {
        SCOPED_TRACE(nodes);
        ExpectRefused(chain(nodes), [](BoundedIArchive& in) {
            boost::shared_ptr<Node> head;
            in >> head;
        }, "nested deeper than");
        // Whatever nodes were built before the limit was reached have been freed again.
        EXPECT_EQ(Counted::sAlive, alive);
    }
}

TEST(BoundedIArchive, RefusesHostileStructureBeforeBuildingAnything) {
    const auto loadTwo = [](BoundedIArchive& in) {
        boost::shared_ptr<Alpha> alpha;
        boost::shared_ptr<Beta> beta;
        in >> alpha >> beta;
    };
    // Changes one field of an otherwise valid layout, so that a refusal can be due to that field
    // alone.
    const auto change = [](auto edit) {
        TwoShared layout;
        edit(layout);
        return layout.Build();
    };
    const struct {
        const char* label;
        std::string bytes;
        std::function<void(BoundedIArchive&)> load;
        const char* reason;
        // Mostly 1, because the Alpha is loaded before the reader reaches the changed Beta fields.
        // It is 0 when Alpha's own tracking level is bad, since that stands before the object. In
        // the last case the one object is the Beta that the loader declares itself.
        int made;  // objects built before the refusal
    } cases[] = {
        {"a Beta pointer to the Alpha object",
         change([](TwoShared& l) { l.betaObject = 0; }), loadTwo,
         "object 0 of class", 1},
        {"a negative class id", change([](TwoShared& l) { l.betaClass = -2; }), loadTwo,
         "class id -2", 1},
        {"the most negative class id", change([](TwoShared& l) { l.betaClass = -32768; }),
         loadTwo, "class id -32768", 1},
        {"a class id past the known ones", change([](TwoShared& l) { l.betaClass = 9; }),
         loadTwo, "class id 9", 1},
        {"a new class id for a class that has one",
         change([](TwoShared& l) { l.betaClass = 4; }), loadTwo, "new class id", 1},
        {"a class never loaded by pointer", change([](TwoShared& l) { l.betaClass = 0; }),
         loadTwo, "never loaded by pointer", 1},
        {"a tracking level of 2", change([](TwoShared& l) { l.alphaTracking = 2; }), loadTwo,
         "tracking level 2", 0},
        {"tracking of a class the program does not track",
         change([](TwoShared& l) { l.betaPointerTracking = 1; }), loadTwo,
         "does not track", 1},
        {"a newer class version", change([](TwoShared& l) { l.betaVersion = 3; }), loadTwo,
         "version 3", 1},
        {"an object id that skips ahead", change([](TwoShared& l) { l.betaObject = 5; }),
         loadTwo, "object id 5", 1},
        {"a shared pointer to an object loaded in place", ByValueThenShared(0),
         [](BoundedIArchive& in) {
             Beta beta;
             boost::shared_ptr<Beta> shared;
             in >> beta >> shared;
         },
         "inside another object", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Reset just before the load, so that objects made by earlier cases do not count.
        Counted::sMade = 0;
        ExpectRefused(c.bytes, c.load, c.reason);
        EXPECT_EQ(Counted::sMade, c.made);
    }

    // A raw pointer may take an object loaded in place, as the writer saves it.
    const std::string bytes = Bytes().Class(1, 0).U32(0).I32(5).I16(0).U32(0).Str();
    BoundedIArchive in(bytes.data(), bytes.size(), boost::archive::no_header);
    Beta beta;
    Beta* pointer = nullptr;
    in >> beta >> pointer;
    EXPECT_EQ(pointer, &beta);
}

TEST(BoundedIArchive, RefusesLengthsBeyondTheBytesLeft) {
    // Far more than the bytes left, yet small enough that 2^52 items of four bytes make 2^54
    // bytes, which still fits in 64 bits. The refusal therefore does not depend on an overflow.
    const auto huge = std::uint64_t{1} << 52;
    const auto withLength = [](std::uint64_t length, const std::string& rest) {
        std::string bytes(reinterpret_cast<const char*>(&length), 8);
        return bytes + rest;
    };
    boost::shared_ptr<Base> derived = boost::make_shared<Derived>();
    const std::string polymorphic = Written(boost::archive::no_header, derived);
    const std::string key = "BoundedTest.Derived";
    const std::size_t keyAt = polymorphic.find(key);
    ASSERT_NE(keyAt, std::string::npos);
    // Takes the length apart from the name, so a case can claim one that does not match. The 8
    // bytes before the name are its length, and both are replaced.
    const auto renamed = [&](std::uint64_t length, const std::string& name) {
        return polymorphic.substr(0, keyAt - 8) + withLength(length, name) +
               polymorphic.substr(keyAt + key.size());
    };
    const auto loadDerived = [](BoundedIArchive& in) {
        boost::shared_ptr<Base> base;
        in >> base;
    };
    const std::string vector = Written(boost::archive::no_header, std::vector<std::int32_t>{1, 2, 3});
    // Finds the element count, 3 as eight little-endian bytes. The explicit size keeps the zero
    // bytes, at which a plain literal would end.
    const std::size_t countAt = vector.find(std::string("\x03\0\0\0\0\0\0\0", 8));
    ASSERT_NE(countAt, std::string::npos);
    std::string hugeVector = vector;
    // Overwrites the count in place and leaves the three elements behind it as they were.
    std::memcpy(&hugeVector[countAt], &huge, 8);

    // The first four cases claim the huge length. The two class names after them carry their true
    // lengths, 19 and 200, so they are refused for what they say and not for missing bytes.
    const struct {
        const char* label;
        std::string bytes;
        std::function<void(BoundedIArchive&)> load;
        const char* reason;
    } cases[] = {
        {"a text", withLength(huge, "abc"),
         [](BoundedIArchive& in) {
             std::string s;
             in >> s;
         },
         "a text of"},
        {"a wide text", withLength(huge, "abcdefgh"),
         [](BoundedIArchive& in) {
             std::wstring s;
             in >> s;
         },
         "a wide text of"},
        {"a collection", hugeVector,
         [](BoundedIArchive& in) {
             std::vector<std::int32_t> v;
             in >> v;
         },
         "a collection of"},
        {"a class name", renamed(huge, key), loadDerived, "a text of"},
        {"an unknown class name", renamed(key.size(), "BoundedTest.Derivex"), loadDerived,
         "unknown class name"},
        {"a class name too long", renamed(200, std::string(200, 'x')), loadDerived,
         "malformed class name"},
        {"a bool of 2", std::string("\x02", 1),
         [](BoundedIArchive& in) {
             bool b = false;
             in >> b;
         },
         "a bool of value 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Counted::sMade = 0;
        ExpectRefused(c.bytes, c.load, c.reason);
        // Even where a class name is at fault, the refusal comes before an object is made for it.
        EXPECT_EQ(Counted::sMade, 0);
    }
}

TEST(BoundedIArchive, RefusesAnArchiveOfAnotherLibraryVersion) {
    std::string bytes = Written(0, std::int32_t{1});
    const std::string signature = "serialization::archive";
    // The library version follows the signature directly. Its first byte is compared with the
    // running library's version, to be sure of the place, and then lowered by one.
    const std::size_t versionAt = bytes.find(signature) + signature.size();
    ASSERT_EQ(static_cast<unsigned char>(bytes[versionAt]),
              static_cast<unsigned>(boost::archive::BOOST_ARCHIVE_VERSION()));
    bytes[versionAt] = static_cast<char>(bytes[versionAt] - 1);
    // The constructor reads the header, so the refusal comes before any value can be loaded.
    EXPECT_THROW(BoundedIArchive(bytes.data(), bytes.size()), ArchiveLoadError);
}

TEST(BoundedIArchive, OutOfStepRefusesEveryLaterReadWithItsFirstCause) {
    // The bytes are valid and match the reads below, so it is the mark alone that makes them fail.
    const std::string bytes = Written(boost::archive::no_header, std::int32_t{1}, std::string("x"),
                                      MakeAlpha(2));
    BoundedIArchive in(bytes.data(), bytes.size(), boost::archive::no_header);
    EXPECT_NO_THROW(in.CheckInStep());
    in.MarkOutOfStep("the first cause");
    // The first cause is kept: a later one is usually only a result of it, and the messages
    // checked below must still name the first.
    in.MarkOutOfStep("a second cause");
    std::int32_t number = 0;
    std::string text;
    boost::shared_ptr<Alpha> alpha;
    // The reads are tried one by one, each with its own handler, so a refused read does not hide
    // what the next one does.
    for (const auto& read : std::vector<std::function<void()>>{
             [&] { in >> number; }, [&] { in >> text; }, [&] { in >> alpha; },
             [&] { in.CheckInStep(); }}) {
        try {
            read();
            ADD_FAILURE() << "read on";
        } catch (const ArchiveLoadError& error) {
            EXPECT_NE(std::string(error.what()).find("the first cause"), std::string::npos);
        }
    }
    // The refused reads left their targets as they were.
    EXPECT_EQ(number, 0);
    EXPECT_FALSE(alpha);
}

}  // namespace
}  // namespace BrioTest::bounded

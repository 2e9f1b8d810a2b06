#pragma once
// What the bounded input archives (BoundedIArchive, BoundedXmlWIArchive) keep of a load: the
// classes met, the objects tracked, the objects and pointers being loaded inside one another,
// and whether the archive is still in step. The checks on a class id, class name, tracking
// level, class version and object id read from the archive are made here; each archive reads
// the raw values its own way.

#include <cstddef>
#include <cstring>
#include <exception>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/archive/archive_exception.hpp>
#include <boost/archive/detail/basic_iserializer.hpp>
#include <boost/archive/detail/basic_pointer_iserializer.hpp>
#include <boost/archive/detail/basic_serializer.hpp>
#include <boost/core/demangle.hpp>
#include <boost/serialization/extended_type_info.hpp>

namespace Brio {

// A load that the archive refuses: damaged or hostile data, or a read after the archive went
// out of step.
class ArchiveLoadError : public boost::archive::archive_exception {
public:
    explicit ArchiveLoadError(std::string message);
    const char* what() const noexcept override;

private:
    std::shared_ptr<const std::string> mMessage;
};

// One object or pointer being loaded.
struct ArchiveFrame {
    bool pointer = false;
    bool sharedPointer = false;  // object frame: a shared pointer
    bool owned = false;          // pointer frame: the pointer of a shared pointer
    bool classRead = false;
    bool awaitingName = false;
    bool constructed = false;  // pointer frame: the object it made is constructed
    bool existing = false;     // pointer frame: it took an object loaded before
    int classIndex = -1;
    int objectIndex = -1;  // pointer frame: the object it allocated or took, when tracked
    const boost::archive::detail::basic_pointer_iserializer* staticLoader = nullptr;
};

// Frame is ArchiveFrame or a struct derived from it with what one archive adds.
template <class Frame>
class BoundedArchiveBook {
public:
    using TypeInfo = boost::serialization::extended_type_info;
    using Loader = boost::archive::detail::basic_iserializer;
    using PointerLoader = boost::archive::detail::basic_pointer_iserializer;
    // The archive's own lookup of a class's pointer loader (its archive_serializer_map::find).
    using FindLoader = const boost::archive::detail::basic_serializer* (*)(const TypeInfo&);

    // A class as Boost numbers it in this archive.
    struct ClassEntry {
        const TypeInfo* type;
        const Loader* loader;
        const PointerLoader* pointerLoader;  // null: never loaded through a pointer
    };
    // An object Boost tracks, under its object id.
    struct ObjectEntry {
        int classIndex;
        bool allocated;           // made by a pointer load, not loaded in place
        bool referenced = false;  // a later pointer took it
    };

    // Pushes a frame for one object or pointer load. A load that ends in an exception leaves
    // the archive out of step: Boost's own tables may then differ from the ones kept here.
    class FrameScope {
    public:
        FrameScope(BoundedArchiveBook& book, const Frame& frame)
            : mBook(book), mExceptions(std::uncaught_exceptions()) {
            if (mBook.mFrames.size() >= mBook.mMaxDepth) {
                mBook.Refuse("objects nested deeper than " + std::to_string(mBook.mMaxDepth) +
                             " loads");
            }
            mBook.mFrames.push_back(frame);
        }
        ~FrameScope() {
            mBook.mFrames.pop_back();
            if (std::uncaught_exceptions() > mExceptions) {
                mBook.MarkOutOfStep("an earlier read of the archive failed");
            }
        }
        FrameScope(const FrameScope&) = delete;
        FrameScope& operator=(const FrameScope&) = delete;

    private:
        BoundedArchiveBook& mBook;
        int mExceptions;
    };

    // maxDepth: object and pointer loads open inside one another at most.
    explicit BoundedArchiveBook(std::size_t maxDepth = std::numeric_limits<std::size_t>::max())
        : mMaxDepth(maxDepth) {}

    // Every later read raises ArchiveLoadError with this cause (the first one given is kept).
    void MarkOutOfStep(const std::string& cause) {
        if (mOutOfStep.empty()) {
            mOutOfStep = cause.empty() ? std::string("out of step") : cause;
        }
    }
    bool IsInStep() const { return mOutOfStep.empty(); }
    void CheckInStep() const {
        if (!mOutOfStep.empty()) {
            throw ArchiveLoadError("archive cannot be read on: " + mOutOfStep);
        }
    }
    [[noreturn]] void Refuse(const std::string& why) {
        MarkOutOfStep(why);
        throw ArchiveLoadError("archive refused: " + why);
    }

    const ClassEntry& Class(int classIndex) const {
        return mClasses[static_cast<std::size_t>(classIndex)];
    }
    std::string ClassName(int classIndex) const {
        const TypeInfo& type = *Class(classIndex).type;
        // A class without an exported key is named as its source spells it.
        const char* key = type.get_key();
        return key != nullptr ? key : boost::core::demangle(type.get_debug_info());
    }
    const ObjectEntry& Object(int objectIndex) const {
        return mObjects[static_cast<std::size_t>(objectIndex)];
    }
    // The innermost load, and the one it is loaded in.
    Frame& Top() { return mFrames.back(); }
    Frame& Outer() { return mFrames[mFrames.size() - 2]; }

    // The next object loaded is a shared pointer of this type.
    void ExpectSharedPointer(const TypeInfo& type) { mSharedPointerType = &type; }

    // Numbers a class the archive registers or loads in place.
    int RegisterClass(const Loader& loader) {
        const auto [it, added] =
            mClassIds.emplace(&loader.get_eti(), static_cast<int>(mClasses.size()));
        if (added) {
            mClasses.push_back({&loader.get_eti(), &loader, loader.get_bpis_ptr()});
        }
        return it->second;
    }

    // The frame of an object about to be loaded in place.
    Frame ObjectFrame(const Loader& loader) {
        CheckInStep();
        Frame frame;
        frame.sharedPointer =
            mSharedPointerType != nullptr && loader.get_eti() == *mSharedPointerType;
        mSharedPointerType = nullptr;
        // The first object loaded inside a pointer load is the object it made, constructed by
        // now.
        if (!mFrames.empty() && mFrames.back().pointer && mFrames.back().classIndex >= 0) {
            mFrames.back().constructed = true;
        }
        // Boost numbers the class of every object it loads in place; for the object of a
        // pointer being loaded the class already has its number.
        frame.classIndex = RegisterClass(loader);
        return frame;
    }

    // The frame of a pointer about to be loaded; loader is its static class's.
    Frame PointerFrame(const PointerLoader* loader) {
        CheckInStep();
        Frame frame;
        frame.pointer = true;
        frame.owned = !mFrames.empty() && mFrames.back().sharedPointer;
        frame.staticLoader = loader;
        return frame;
    }

    void CheckClassId(int id) {
        if (mFrames.empty() || !mFrames.back().pointer || mFrames.back().classRead) {
            Refuse("a class id outside a pointer");
        }
        Frame& frame = mFrames.back();
        frame.classRead = true;
        const int count = static_cast<int>(mClasses.size());
        if (id == -1) {
            return;  // the null pointer
        }
        if (id < -1 || id > count) {
            Refuse("class id " + std::to_string(id) + " where " + std::to_string(count) +
                   " classes are known");
        }
        if (id == count) {
            // A class met for the first time: Boost reads its name only for a polymorphic or
            // abstract pointer; otherwise the pointer's own class already has a number.
            if (frame.staticLoader != nullptr &&
                !frame.staticLoader->get_basic_serializer().is_polymorphic()) {
                Refuse("a new class id for a pointer of a class that has one");
            }
            frame.awaitingName = true;
            return;
        }
        if (Class(id).pointerLoader == nullptr) {
            Refuse("a pointer to class " + ClassName(id) + ", which is never loaded by pointer");
        }
        frame.classIndex = id;
    }

    // Refuses a class name that no new class id announced.
    void ExpectClassName() {
        if (mFrames.empty() || !mFrames.back().awaitingName) {
            Refuse("a class name outside a pointer");
        }
    }
    // Numbers the class of name (already checked by the archive for characters it cannot
    // hold) and copies name into key for Boost.
    void TakeClassName(const std::string& name, char* key, FindLoader find) {
        if (name.empty() || name.size() >= BOOST_SERIALIZATION_MAX_KEY_SIZE) {
            Refuse("a malformed class name");
        }
        std::memcpy(key, name.c_str(), name.size() + 1);
        const TypeInfo* type = TypeInfo::find(key);
        if (type == nullptr) {
            Refuse("the unknown class name \"" + name + "\"");
        }
        const auto* loader = static_cast<const PointerLoader*>(find(*type));
        if (loader == nullptr) {
            Refuse("class \"" + name + "\", which this archive cannot load by pointer");
        }
        if (mClassIds.count(type) != 0) {
            Refuse("a second class id for class \"" + name + "\"");
        }
        Frame& frame = mFrames.back();
        frame.awaitingName = false;
        frame.classIndex = static_cast<int>(mClasses.size());
        mClassIds.emplace(type, frame.classIndex);
        mClasses.push_back({type, &loader->get_basic_serializer(), loader});
    }

    // flags: the archive's flags.
    void CheckTracking(bool tracked, unsigned flags) {
        const int classIndex = CurrentFrame("tracking level").classIndex;
        if (tracked && !Class(classIndex).loader->tracking(flags)) {
            Refuse("tracking of class " + ClassName(classIndex) +
                   ", which the program does not track");
        }
    }

    void CheckVersion(unsigned version) {
        const int classIndex = CurrentFrame("class version").classIndex;
        if (version > static_cast<unsigned>(Class(classIndex).loader->version())) {
            Refuse("version " + std::to_string(version) + " of class " + ClassName(classIndex) +
                   ", newer than this program's");
        }
    }

    // Returns the frame the object id belongs to.
    Frame& CheckObjectId(std::size_t id) {
        Frame& frame = CurrentFrame("object id");
        if (id > mObjects.size()) {
            Refuse("object id " + std::to_string(id) + " where the next is " +
                   std::to_string(mObjects.size()));
        }
        if (id == mObjects.size()) {
            mObjects.push_back({frame.classIndex, frame.pointer});
            if (frame.pointer) {
                frame.objectIndex = static_cast<int>(id);
            }
            return frame;
        }
        // An object loaded in place whose id is known again is left as it is by Boost.
        if (!frame.pointer) {
            return frame;
        }
        frame.existing = true;
        frame.objectIndex = static_cast<int>(id);
        ObjectEntry& object = mObjects[id];
        if (object.classIndex != frame.classIndex) {
            Refuse("object " + std::to_string(id) + " of class " + ClassName(object.classIndex) +
                   " taken as class " + ClassName(frame.classIndex));
        }
        if (frame.owned && !object.allocated) {
            Refuse("a shared pointer to object " + std::to_string(id) +
                   ", which lies inside another object");
        }
        object.referenced = true;
        return frame;
    }

private:
    struct TypeOrder {
        bool operator()(const TypeInfo* a, const TypeInfo* b) const { return *a < *b; }
    };

    // The frame whose class the next tracking level, version or object id belongs to.
    Frame& CurrentFrame(const char* what) {
        if (mFrames.empty() || mFrames.back().classIndex < 0) {
            Refuse(std::string("a ") + what + " outside an object");
        }
        return mFrames.back();
    }

    std::size_t mMaxDepth;
    std::vector<ClassEntry> mClasses;
    std::map<const TypeInfo*, int, TypeOrder> mClassIds;
    std::vector<ObjectEntry> mObjects;
    std::vector<Frame> mFrames;
    const TypeInfo* mSharedPointerType = nullptr;
    std::string mOutOfStep;
};

}  // namespace Brio

#pragma once
// Stored-pointer records: the fix-ups of a game load.
//
// Loading a saved location makes the archive build copies of every object it reaches by
// pointer, the location and its HUD among them, while the game goes on with the live ones.
// Each pointer field that a load reads through LoadStoredPtr, LoadStoredSPtr or
// LoadStoredWPtr is recorded by its address; after the whole location has been read, the
// fields that point at the archived location or HUD are redirected to the live objects and the
// list is cleared (RedirectStoredPtrs).
//
// Pointers are compared and stored as plain addresses: a record over T redirected with old and
// new pointers of another class relies on both classes starting at the same address of the
// object (a location and its TakeUseGamesBase base; the HUD and its interface).
//
// Main thread only.

#include <cstddef>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/weak_ptr.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "framework/functioninfo/BoundedIArchive.h"

namespace Brio {

// One pointer field filled by the running load.
class sStoredPtrBase {
public:
    virtual ~sStoredPtrBase() = default;
    // When the field refers to oldPtr's object: makes it refer to newPtr's; true.
    virtual bool ReplaceShared(const boost::shared_ptr<void>& oldPtr,
                               const boost::shared_ptr<void>& newPtr) = 0;
    // When the field holds oldPtr: stores newPtr; true.
    virtual bool ReplaceRaw(const void* oldPtr, void* newPtr) = 0;
};

// A raw T* field.
template <class T>
class sStoredPtr final : public sStoredPtrBase {
public:
    explicit sStoredPtr(T** field) : mpField(field) {}

    bool ReplaceShared(const boost::shared_ptr<void>&, const boost::shared_ptr<void>&) override {
        return false;
    }
    bool ReplaceRaw(const void* oldPtr, void* newPtr) override {
        if (static_cast<const void*>(*mpField) != oldPtr) {
            return false;
        }
        *mpField = static_cast<T*>(newPtr);
        return true;
    }

private:
    T** mpField;
};

// A boost::shared_ptr<T> field.
template <class T>
class sStoredSPtr final : public sStoredPtrBase {
public:
    explicit sStoredSPtr(boost::shared_ptr<T>* field) : mpField(field) {}

    bool ReplaceShared(const boost::shared_ptr<void>& oldPtr,
                       const boost::shared_ptr<void>& newPtr) override {
        if (static_cast<const void*>(mpField->get()) != oldPtr.get()) {
            return false;
        }
        *mpField = boost::static_pointer_cast<T>(newPtr);
        return true;
    }
    bool ReplaceRaw(const void*, void*) override { return false; }

private:
    boost::shared_ptr<T>* mpField;
};

// A boost::weak_ptr<T> field; an expired field compares as null.
template <class T>
class sStoredWPtr final : public sStoredPtrBase {
public:
    explicit sStoredWPtr(boost::weak_ptr<T>* field) : mpField(field) {}

    bool ReplaceShared(const boost::shared_ptr<void>& oldPtr,
                       const boost::shared_ptr<void>& newPtr) override {
        const void* current = mpField->lock().get();
        if (current != oldPtr.get()) {
            return false;
        }
        *mpField = boost::static_pointer_cast<T>(newPtr);
        return true;
    }
    bool ReplaceRaw(const void*, void*) override { return false; }

private:
    boost::weak_ptr<T>* mpField;
};

// The records of the running load, in registration order.
const std::vector<boost::shared_ptr<sStoredPtrBase>>& StoredPtrFixups();

// Appends a record.
void RegisterStoredPtr(boost::shared_ptr<sStoredPtrBase> record);

// Asks every record, first to last, to redirect oldPtr's object to newPtr's; a record that
// did leaves the list at once, so no field is redirected twice.
void ReplaceStoredSharedPtrs(const boost::shared_ptr<void>& oldPtr,
                             const boost::shared_ptr<void>& newPtr);
void ReplaceStoredRawPtrs(const void* oldPtr, void* newPtr);

// Drops every record; the fields keep what they hold.
void ClearStoredPtrs();

// Drops the records registered after the first count, whose fields a failed read discarded.
void TruncateStoredPtrs(std::size_t count);

// The pass that ends a location load: fields holding the archived HUD go to the live HUD,
// then fields holding the archived location (shared, then raw) to the live location; every
// other record is dropped and its field keeps the object the load made.
void RedirectStoredPtrs(const boost::shared_ptr<void>& archivedHud,
                        const boost::shared_ptr<void>& liveHud,
                        const boost::shared_ptr<void>& archivedLocation,
                        const boost::shared_ptr<void>& liveLocation,
                        const void* archivedLocationRaw, void* liveLocationRaw);

// Held for the length of one location load: clears the records when the load starts and when
// it ends, also by an exception, so that no record of one load, naming fields that may be
// gone, reaches another load's redirect pass.
class StoredPtrLoadScope {
public:
    StoredPtrLoadScope() { ClearStoredPtrs(); }
    ~StoredPtrLoadScope() { ClearStoredPtrs(); }
    StoredPtrLoadScope(const StoredPtrLoadScope&) = delete;
    StoredPtrLoadScope& operator=(const StoredPtrLoadScope&) = delete;
};

// Read one pointer field in place through the archive's pointer, shared-pointer or
// weak-pointer loading, then record it. A read that throws records nothing.
template <class T>
void LoadStoredPtr(BoundedIArchive& ar, T*& field) {
    ar >> field;
    RegisterStoredPtr(boost::make_shared<sStoredPtr<T>>(&field));
}

template <class T>
void LoadStoredPtr(BoundedIArchive& ar, T** field) {
    LoadStoredPtr<T>(ar, *field);
}

template <class T>
void LoadStoredSPtr(BoundedIArchive& ar, boost::shared_ptr<T>& field) {
    ar >> field;
    RegisterStoredPtr(boost::make_shared<sStoredSPtr<T>>(&field));
}

template <class T>
void LoadStoredSPtr(BoundedIArchive& ar, boost::shared_ptr<T>* field) {
    LoadStoredSPtr<T>(ar, *field);
}

template <class T>
void LoadStoredWPtr(BoundedIArchive& ar, boost::weak_ptr<T>& field) {
    ar >> field;
    RegisterStoredPtr(boost::make_shared<sStoredWPtr<T>>(&field));
}

template <class T>
void LoadStoredWPtr(BoundedIArchive& ar, boost::weak_ptr<T>* field) {
    LoadStoredWPtr<T>(ar, *field);
}

}  // namespace Brio

/*
 * Keeps the pointer fields recorded during a load in one process-wide list and sweeps it to swap
 * archived objects for live ones. Loads append records, each sweep removes those that matched, and
 * RedirectStoredPtrs runs the sweeps and then empties the list. Records hold field addresses, so
 * the fields must stay in place until then.
 */
#include "framework/functioninfo/StoredPtr.h"

#include <utility>

namespace Brio {

namespace {

std::vector<boost::shared_ptr<sStoredPtrBase>>& Fixups() {
    static std::vector<boost::shared_ptr<sStoredPtrBase>> list;
    return list;
}

// Keeps, in order, the records that answer false; a record that answers true is dropped.
template <class Replace>
void RedirectAndDrop(Replace replace) {
    auto& list = Fixups();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!replace(*list[i])) {
            // Survivors slide down over dropped slots: the answers false, true, false move record
            // 2 to slot 1 and leave kept at 2.
            if (kept != i) {
                list[kept] = std::move(list[i]);
            }
            ++kept;
        }
    }
    list.resize(kept);
}

}  // namespace

const std::vector<boost::shared_ptr<sStoredPtrBase>>& StoredPtrFixups() {
    return Fixups();
}

void RegisterStoredPtr(boost::shared_ptr<sStoredPtrBase> record) {
    Fixups().push_back(std::move(record));
}

// A null oldPtr would match null shared fields and expired weak ones, setting them to newPtr.
void ReplaceStoredSharedPtrs(const boost::shared_ptr<void>& oldPtr,
                             const boost::shared_ptr<void>& newPtr) {
    RedirectAndDrop([&](sStoredPtrBase& record) { return record.ReplaceShared(oldPtr, newPtr); });
}

void ReplaceStoredRawPtrs(const void* oldPtr, void* newPtr) {
    RedirectAndDrop([&](sStoredPtrBase& record) { return record.ReplaceRaw(oldPtr, newPtr); });
}

void ClearStoredPtrs() {
    Fixups().clear();
}

void TruncateStoredPtrs(std::size_t count) {
    auto& list = Fixups();
    // Without this test a larger count would make resize append null records, which the next sweep
    // would dereference.
    if (count < list.size()) {
        list.resize(count);
    }
}

void RedirectStoredPtrs(const boost::shared_ptr<void>& archivedHud,
                        const boost::shared_ptr<void>& liveHud,
                        const boost::shared_ptr<void>& archivedLocation,
                        const boost::shared_ptr<void>& liveLocation,
                        const void* archivedLocationRaw, void* liveLocationRaw) {
    ReplaceStoredSharedPtrs(archivedHud, liveHud);
    ReplaceStoredSharedPtrs(archivedLocation, liveLocation);
    ReplaceStoredRawPtrs(archivedLocationRaw, liveLocationRaw);
    ClearStoredPtrs();
}

}  // namespace Brio

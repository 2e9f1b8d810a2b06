#pragma once
// Registering the functions of one class in one table.
//
//   namespace {
//   const Brio::nsFunctionInfo::FunctionInfoTable gFunctions("TLocationF", {
//       {"mF1OpenGate", &TLocationF::mF1OpenGate},
//       {"mF1ChestClick", &TLocationF::mF1ChestClick},
//   });
//   }
//
// registers "TLocationF::mF1OpenGate" and "TLocationF::mF1ChestClick", in the order of the
// rows. Row::WithCallSignature<Sig>(member, function) registers a member for at-call
// callbacks of another signature its binder fits. A member declared in a base class is registered under the derived class by casting it
// to the derived member type; one function may be listed under two names (the first listed
// is the one a save finds). The table must stand in a source file that the program links in
// for another reason (the file that defines the class): a static library drops object files
// that nothing refers to, and their registrations with them.

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "framework/functioninfo/FunctionInfoEntries.h"

namespace Brio::nsFunctionInfo {

class FunctionInfoTable {
public:
    // One registration: the name after the class name and two colons, and the function.
    class Row {
    public:
        template <class F>
        Row(const char* member, F function) : Row(member, function, Signature<F>()) {}

        // A member whose at-call callbacks have the signature CallSig instead of its own
        // (see cFunctionInfo).
        template <class CallSig, class F>
        static Row WithCallSignature(const char* member, F function) {
            return Row(member, function, static_cast<CallSig*>(nullptr));
        }

    private:
        friend class FunctionInfoTable;
        template <class F>
        using Signature = std::add_pointer_t<typename FunctionTraits<F>::Signature>;

        template <class F, class CallSig>
        Row(const char* member, F function, CallSig*)
            : mMember(member),
              mMake([function](std::string name) -> std::unique_ptr<cFunctionInfoBase> {
                  return std::make_unique<cFunctionInfo<F, CallSig>>(std::move(name), function);
              }) {}

        const char* mMember;
        std::function<std::unique_ptr<cFunctionInfoBase>(std::string)> mMake;
    };

    FunctionInfoTable(const char* className, std::initializer_list<Row> rows) {
        mEntries.reserve(rows.size());
        for (const Row& row : rows) {
            mEntries.push_back(row.mMake(std::string(className) + "::" + row.mMember));
        }
    }

    // The entries leave the list in the reverse order of registration.
    ~FunctionInfoTable() {
        while (!mEntries.empty()) {
            mEntries.pop_back();
        }
    }

    FunctionInfoTable(const FunctionInfoTable&) = delete;
    FunctionInfoTable& operator=(const FunctionInfoTable&) = delete;

    const std::vector<std::unique_ptr<cFunctionInfoBase>>& Entries() const { return mEntries; }

private:
    std::vector<std::unique_ptr<cFunctionInfoBase>> mEntries;
};

}  // namespace Brio::nsFunctionInfo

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
// rows. A member declared in a base class is registered under the derived class by casting it
// to the derived member type; one function may be listed under two names (the first listed
// is the one a save finds). The table must stand in a source file that the program links in
// for another reason (the file that defines the class): a static library drops object files
// that nothing refers to, and their registrations with them.

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "framework/functioninfo/FunctionInfoEntries.h"

namespace Brio::nsFunctionInfo {

class FunctionInfoTable {
public:
    // One registration: the name after the class name and two colons, and the function.
    class Row {
    public:
        template <class F>
        Row(const char* member, F function)
            : mMember(member), mMake([function](std::string name) -> std::unique_ptr<cFunctionInfoBase> {
                  return std::make_unique<cFunctionInfo<F>>(std::move(name), function);
              }) {}

    private:
        friend class FunctionInfoTable;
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

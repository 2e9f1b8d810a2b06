/*
 * Maps location class names to the functions that make their screens. Registration fills one
 * program-wide list through SetBuiltMaker; a new factory starts with a row for every listed name
 * and copies the registered makers into its rows. Make then looks a name up with Find and calls
 * the row's maker.
 */
#include "game/app/LocationFactory.h"

#include "framework/widgets/Widget.h"
#include "game/LocationList.h"

#include <utility>

namespace Brio {

namespace {

// The game's rows (game/LocationList.h), in the order a class name is compared with them.
const char* const* const kClassNames = kLocationClassNames;

// The makers of the locations in this build, by class name: the locations register them
// (RegisterLocationMakers) before an application is made.
std::vector<sLocationRow>& BuiltMakers()
{
    // A static inside the function is built on the first call, so registration does not depend on
    // the order in which source files are initialised.
    static std::vector<sLocationRow> makers;
    return makers;
}

} // namespace

LocationFactory::LocationFactory()
{
    for (const char* const* name = kClassNames; *name != nullptr; ++name)
        mRows.push_back({*name, LocationMaker()});
    for (const sLocationRow& built : BuiltMakers())
        SetMaker(built.className, built.make);
}

bool LocationFactory::SetBuiltMaker(const char* className, LocationMaker make)
{
    for (const char* const* name = kClassNames; *name != nullptr; ++name) {
        if (std::string(*name) != className)
            continue;
        for (sLocationRow& built : BuiltMakers())
            if (std::string(built.className) == className) {
                built.make = std::move(make);
                return true;
            }
        // The row keeps the list's own pointer, not the caller's, since sLocationRow holds no copy
        // of the text.
        BuiltMakers().push_back({*name, std::move(make)});
        return true;
    }
    return false;
}

const sLocationRow* LocationFactory::Find(const std::string& className) const
{
    for (const sLocationRow& row : mRows)
        if (className == row.className)
            return &row;
    return nullptr;
}

sLocationMade LocationFactory::Make(const std::string& className, IGameApp* app) const
{
    sLocationMade made;
    const sLocationRow* row = Find(className);
    if (!row)
        return made;
    // Set before the maker is tried, so a caller can tell an unknown name from a location without
    // a maker.
    made.listed = true;
    if (row->make)
        made.screen = row->make(app);
    return made;
}

bool LocationFactory::SetMaker(const std::string& className, LocationMaker make)
{
    for (sLocationRow& row : mRows) {
        if (className == row.className) {
            row.make = std::move(make);
            return true;
        }
    }
    return false;
}

const char* const* LocationFactory::GetClassNames()
{
    return kClassNames;
}

} // namespace Brio

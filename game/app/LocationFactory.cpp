#include "game/app/LocationFactory.h"

#include "framework/widgets/Widget.h"
#include "game/locations/a/TLocationA.h"
#include "game/locations/b/TLocationB.h"
#include "game/locations/c/TMemoBoard.h"
#include "game/locations/d/TLocationD.h"
#include "game/locations/e/TLocationE.h"

#include <utility>

namespace Brio {

namespace {

using MakeFunction = std::shared_ptr<Widget> (*)(IGameApp* app);

// The game's rows, in the order a class name is compared with them. A location that is built
// puts its maker here (a function making it with the application), one row per line.
const struct {
    const char* className;
    MakeFunction make;
} kLocations[] = {
    {"TLocationA", &MakeLocationA},
    {"TLocationB", &MakeLocationB},
    {"TMemoBoard", [](IGameApp* app) -> std::shared_ptr<Widget> { return std::make_shared<TMemoBoard>(app); }},
    {"TLocationD", [](IGameApp* app) -> std::shared_ptr<Widget> { return std::make_shared<TLocationD>(app); }},
    {"TLocationE", [](IGameApp* app) -> std::shared_ptr<Widget> { return std::make_shared<TLocationE>(app); }},
    {"TLocationF", nullptr},
    {"TLocationG", nullptr},
    {"TLocationH", nullptr},
    {"TLocationI", nullptr},
    {"TLocationJ", nullptr},
    {"TLocationK", nullptr},
    {"TLocationL", nullptr},
};

} // namespace

LocationFactory::LocationFactory()
{
    for (const auto& location : kLocations)
        mRows.push_back({location.className, location.make ? LocationMaker(location.make) : LocationMaker()});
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
    static const std::vector<const char*> names = [] {
        std::vector<const char*> list;
        for (const auto& location : kLocations)
            list.push_back(location.className);
        list.push_back(nullptr);
        return list;
    }();
    return names.data();
}

} // namespace Brio

#pragma once
// The location factory: the location classes a player's game may continue in, in the order of
// game/LocationList.h, each row holding the maker of its location. A location joins the build by registering
// its maker (game/LocationMakers.cpp); a row without a maker is a location not in this
// build yet.

#include "game/core/GameServices.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Brio {

class Widget;

// A new location screen of the application, not yet on the screen stack.
using LocationMaker = std::function<std::shared_ptr<Widget>(IGameApp* app)>;

struct sLocationRow {
    const char* className;
    LocationMaker make;
};

class LocationFactory {
public:
    // The game's rows.
    LocationFactory();

    // The row whose class name equals the name, whole and case-sensitively; null when none.
    const sLocationRow* Find(const std::string& className) const;
    // Not listed for a name no row has; listed without a screen while its row has no maker.
    sLocationMade Make(const std::string& className, IGameApp* app) const;
    // The row's maker replaced (empty: none); false for a name no row has.
    bool SetMaker(const std::string& className, LocationMaker make);
    const std::vector<sLocationRow>& GetRows() const { return mRows; }

    // The rows' class names in order, null-terminated; they live as long as the program.
    static const char* const* GetClassNames();
    // The maker every factory made from now on puts in the class's row; false for a name no row
    // has.
    static bool SetBuiltMaker(const char* className, LocationMaker make);

private:
    std::vector<sLocationRow> mRows;
};

} // namespace Brio

/*
 * Gives LocationFactory a maker for each of eight widget classes, keyed by the class name as a
 * string. A maker takes the game app and hands back a new widget; some are functions passed by
 * address, the others lambdas written in place.
 */
#include "game/locations/common/LocationMakers.h"

#include "game/app/LocationFactory.h"
#include "game/locations/a/TLocationA.h"
#include "game/locations/b/TLocationB.h"
#include "game/locations/c/TMemoBoard.h"
#include "game/locations/d/TLocationD.h"
#include "game/locations/e/TLocationE.h"
#include "game/locations/f/TLocationF.h"
#include "game/locations/k/TLocationK.h"
#include "game/locations/i/TLocationI.h"

#include <memory>

namespace Brio {

void RegisterLocationMakers()
{
    LocationFactory::SetBuiltMaker("TLocationA", &MakeLocationA);
    LocationFactory::SetBuiltMaker("TLocationB", &MakeLocationB);
    // The return type is spelled out so that the shared_ptr to TMemoBoard is converted to one to
    // Widget; a deduced type would differ from lambda to lambda.
    LocationFactory::SetBuiltMaker("TMemoBoard", [](IGameApp* app) -> std::shared_ptr<Widget> {
        return std::make_shared<TMemoBoard>(app);
    });
    LocationFactory::SetBuiltMaker("TLocationD", [](IGameApp* app) -> std::shared_ptr<Widget> {
        return std::make_shared<TLocationD>(app);
    });
    LocationFactory::SetBuiltMaker("TLocationE", [](IGameApp* app) -> std::shared_ptr<Widget> {
        return std::make_shared<TLocationE>(app);
    });
    LocationFactory::SetBuiltMaker("TLocationF", &MakeLocationF);
    LocationFactory::SetBuiltMaker("TLocationK", [](IGameApp* app) -> std::shared_ptr<Widget> {
        return std::make_shared<TLocationK>(app);
    });
    LocationFactory::SetBuiltMaker("TLocationI", [](IGameApp* app) -> std::shared_ptr<Widget> {
        return std::make_shared<TLocationI>(app);
    });
}

} // namespace Brio

#include "game/LocationMakers.h"

#include "game/app/LocationFactory.h"
#include "game/locations/a/TLocationA.h"
#include "game/locations/b/TLocationB.h"
#include "game/locations/c/TMemoBoard.h"
#include "game/locations/d/TLocationD.h"
#include "game/locations/e/TLocationE.h"
#include "game/locations/f/TLocationF.h"
#include "game/locations/g/TLocationG.h"
#include "game/locations/h/TLocationH.h"
#include "game/locations/i/TLocationI.h"
#include "game/locations/j/TLocationJ.h"
#include "game/locations/k/TLocationK.h"
#include "game/locations/l/TLocationL.h"

#include <memory>

namespace Brio {

void RegisterLocationMakers()
{
    LocationFactory::SetBuiltMaker("TLocationA", &MakeLocationA);
    LocationFactory::SetBuiltMaker("TLocationB", &MakeLocationB);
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
    LocationFactory::SetBuiltMaker("TLocationG", [](IGameApp* app) -> std::shared_ptr<Widget> {
        return std::make_shared<TLocationG>(app);
    });
    LocationFactory::SetBuiltMaker("TLocationH", [](IGameApp* app) -> std::shared_ptr<Widget> {
        return std::make_shared<TLocationH>(app);
    });
    LocationFactory::SetBuiltMaker("TLocationI", [](IGameApp* app) -> std::shared_ptr<Widget> {
        return std::make_shared<TLocationI>(app);
    });
    LocationFactory::SetBuiltMaker("TLocationJ", [](IGameApp* app) -> std::shared_ptr<Widget> {
        return std::make_shared<TLocationJ>(app);
    });
    LocationFactory::SetBuiltMaker("TLocationK", [](IGameApp* app) -> std::shared_ptr<Widget> {
        return std::make_shared<TLocationK>(app);
    });
    LocationFactory::SetBuiltMaker("TLocationL", [](IGameApp* app) -> std::shared_ptr<Widget> {
        return std::make_shared<TLocationL>(app);
    });
}

} // namespace Brio

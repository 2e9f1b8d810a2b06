/*
 * Expands the location list twice, first to declare each maker and then to register its address
 * under the class name, so a listed location whose maker is undefined fails to link.
 */
#include "game/LocationMakers.h"

#include "game/LocationList.h"
#include "game/app/LocationFactory.h"

#include <memory>

namespace Brio {

// Each location's folder defines its maker.
#define BRIO_DECLARE_MAKER(className, letter, inChain, savesState) \
    std::shared_ptr<Widget> MakeLocation##letter(IGameApp* app);
BRIO_LOCATIONS(BRIO_DECLARE_MAKER)
#undef BRIO_DECLARE_MAKER

void RegisterLocationMakers()
{
#define BRIO_REGISTER_MAKER(className, letter, inChain, savesState) \
    LocationFactory::SetBuiltMaker(#className, &MakeLocation##letter);
    BRIO_LOCATIONS(BRIO_REGISTER_MAKER)
#undef BRIO_REGISTER_MAKER
}

} // namespace Brio

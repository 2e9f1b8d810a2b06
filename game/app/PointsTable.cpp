/*
 * Supplies the fixed list of property names for the points table, trophies first, then the values
 * of the screens and minigames. The list is built on the first call and lives until the program
 * ends, so callers may keep the reference.
 */
#include "game/app/PointsTable.h"

namespace Brio {

const std::vector<std::string>& PointsTableNames()
{
    static const std::vector<std::string> names = {
        // The trophies' points.
        "JUNIOR_ARCH_TROPHY", "EXPERIENCED_ARCH_TROPHY", "MASTER_ARCH_TROPHY", "TRAP_MASTER_TROPHY",
        "SLIDERS_MASTER_TROPHY", "LABIRYNTH_MASTER_TROPHY", "TUBE_DRAFTING_MASTER_TROPHY", "RIDDLE_MASTER_TROPHY",
        "SOUNDS_MASTER_TROPHY", "CRYSTAL_CANNOISSEUR_TROPHY", "FISH_EXPERT_TROPHY", "WHEEL_MASTER_TROPHY",
        "JUNIOR_TREASURE_HUNTER_TROPHY", "MASTER_TREASURE_HUNTER_TROPHY", "MAYA_JUNIOR_TROPHY", "MAYA_MASTER_TROPHY",
        "EAGLE_EYE_TROPHY", "RUNNER_TROPHY", "SPRINTER_TROPHY",
        // The game screens' reveals, combos and actions, and the minigames' matches.
        "OBSERVABLE_REVEALED", "CHILD_TRACE_REVEALED", "COMBO_LENGTH", "COMBO_DIVIDER", "COMBO_POINTS",
        "CORRECT_ACTION_POINTS", "TWO_MATCHING_ELEMENTS", "HIDDEN_MATCHING_ELEMENTS",
    };
    return names;
}

} // namespace Brio

#pragma once
// The game's locations, one line each: the class, the letter its folder, data, suites and tests
// are named by, whether the whole-game run plays it (in the order of this list), and whether it
// keeps its state in a location save (the memory board keeps its progress in the profile).
// The factory's rows, the registration of the makers (game/LocationMakers.cpp: each location's
// folder defines MakeLocation<letter>), the test supports and the scripted runs follow this list;
// cmake/TestSuites.cmake reads its lines for the ctest labels, so keep one location a line in
// this form.

#define BRIO_LOCATIONS(X)        \
    X(TLocationA, A, true, true) \
    X(TLocationB, B, true, true) \
    X(TMemoBoard, C, true, false) \
    X(TLocationD, D, true, true) \
    X(TLocationE, E, true, true) \
    X(TLocationF, F, true, true) \
    X(TLocationG, G, true, true) \
    X(TLocationH, H, true, true) \
    X(TLocationI, I, true, true) \
    X(TLocationJ, J, true, true) \
    X(TLocationK, K, true, true) \
    X(TLocationL, L, true, true)

namespace Brio {

struct sListedLocation {
    const char* className;
    char letter;
    bool inChain;
    bool savesState;
};

#define BRIO_LOCATION_ENTRY(className, letter, inChain, savesState) {#className, #letter[0], inChain, savesState},
inline constexpr sListedLocation kLocationList[] = {BRIO_LOCATIONS(BRIO_LOCATION_ENTRY)};
#undef BRIO_LOCATION_ENTRY

// The class names in the list's order, null-terminated.
#define BRIO_LOCATION_NAME(className, letter, inChain, savesState) #className,
inline constexpr const char* kLocationClassNames[] = {BRIO_LOCATIONS(BRIO_LOCATION_NAME) nullptr};
#undef BRIO_LOCATION_NAME

} // namespace Brio

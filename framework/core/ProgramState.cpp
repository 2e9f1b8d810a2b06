/*
 * Collects reset functions in a function-local list, built on first use so static objects can
 * register in any order.
 */
#include "framework/core/ProgramState.h"

#include <vector>

namespace Brio {

namespace {

std::vector<void (*)()>& Resets()
{
    static std::vector<void (*)()> resets;
    return resets;
}

} // namespace

ProgramStateReset::ProgramStateReset(void (*reset)())
{
    Resets().push_back(reset);
}

void ResetProgramState()
{
    for (void (*reset)() : Resets())
        reset();
}

} // namespace Brio

/*
 * Hands out BRIO_SOURCE_DIR, a macro that the build must define.
 */
#include "support/SourceDir.h"

namespace BrioTest {

const char* SourceDir()
{
    return BRIO_SOURCE_DIR;
}

} // namespace BrioTest

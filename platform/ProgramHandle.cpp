#include "platform/ProgramHandle.h"

#include <dlfcn.h>

namespace platform {

const void* ProgramHandle()
{
    // The program is never unloaded, so the handle is never given back.
    static const void* const handle = dlopen(nullptr, RTLD_LAZY);
    return handle;
}

} // namespace platform

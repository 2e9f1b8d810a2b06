#pragma once

// The handle by which the dynamic loader knows the running program.
namespace platform {

// The running program's own module, taken from the loader once: the same handle on every call,
// null only when the loader cannot give it. Opaque: it is kept, compared and handed back.
const void* ProgramHandle();

} // namespace platform

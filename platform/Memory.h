#pragma once

// How the program's memory allocator treats freed memory.
namespace platform {

// Freed memory stays with the process to be used again instead of going back to the system:
// a resource group released and loaded again (or the next location's group) reuses the pages
// of the last one instead of having fresh pages mapped and zeroed for it. Every thread
// allocates from one heap (groups are loaded on loading threads that come and go, and
// released on the main thread), blocks up to 32 MB come from that heap, and up to 1 GB of it
// is kept free. Called once at start-up, before other threads are made; does nothing where
// the C library offers no such settings.
void KeepFreedMemory();

} // namespace platform

#pragma once

// Threads of the operating system.
namespace platform {

// Sets the scheduling nice value of the calling thread only (-20 most favoured, 19 least).
// Raising the priority may be refused without the right to; that is ignored.
void SetCurrentThreadNice(int nice);

} // namespace platform

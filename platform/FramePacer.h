#pragma once
// Pacing presentations to the display's refresh.

#include <cstdint>

namespace platform {

// Keeps presentations about one refresh interval apart when the driver does not wait for the
// vertical blank itself. Where it does, presentations already come an interval apart and no
// wait is asked for. The gap kept is a little shorter than the interval, so that a display
// slightly faster than its reported rate never makes a synchronised frame miss its blank.
class FramePacer {
public:
    // Called right after each presentation; returns how long to wait before the next frame.
    std::int64_t AfterPresent(std::int64_t nowMicroseconds, std::int64_t intervalMicroseconds);
    void Reset() { mLast = -1; }

private:
    std::int64_t mLast = -1;  // when the last frame was let go
};

} // namespace platform

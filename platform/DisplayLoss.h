#pragma once
// The loss of the window system's connection (its X server ended): noticed from the
// connection's socket by a thread of its own and from libX11's error hooks, whichever comes
// first; then no call reaches the driver any more, the player's files are written and the
// process ends.

namespace platform {

// Whether the connection went away. Any thread.
bool IsDisplayLost();

// Notes the loss (said once, by whichever thread then acts on it). Any thread, libX11's hooks
// and signal handlers.
void NoteDisplayLost();
// Notes that the display refused a request: a server that is ending refuses requests on the
// windows it took down, just before the connection goes.
void NoteDisplayRefusal();
// The display's name, for the loss's message.
void SetDisplayName(const char* name);

// Writes the player's files after a loss; runs once, on the main thread or on the watch's
// thread while the main thread is stopped inside the driver or at its next driver call.
// The process ends when it returns.
using DisplayLossSaver = void (*)();
void SetDisplayLossSaver(DisplayLossSaver saver);

// For platform code. Watches the connection's socket (its file descriptor) from a thread
// of its own until StopDisplayWatch; a second call does nothing.
void WatchDisplayConnection(int fd);
void StopDisplayWatch();

// For platform code, once the window's device stands: from then a loss has the player's
// files written (the saver) before the process ends with status 0. Before then a loss ends
// the process at once, after its message, with status 1: nothing of the player's has
// changed, and the window's set-up cannot go on without the display.
void ArmDisplayLoss();
bool IsDisplayLossArmed();

// The main thread between frames and in its long stretches without a driver call (readings,
// loadings, waits for another thread): after a loss, writes the player's files and ends the
// process; otherwise, or on another thread, returns at once.
void ServeDisplayLoss();

// Stops the calling thread for good after a loss (the process ends from another thread),
// or ends the process when nothing of the player's is to be written. Never returns.
[[noreturn]] void StopForDisplayLoss();

// Around every call on the main thread that may reach the driver (present, clear, draw,
// texture work, events, the window's set-up). After a loss no call passes it: the thread
// stops at the gate (StopForDisplayLoss), and a call under way when the loss is noticed does
// not return to its caller, its thread stops at the gate's end, while the player's files are
// written.
class DriverGate {
public:
    DriverGate();
    ~DriverGate();
    DriverGate(const DriverGate&) = delete;
    DriverGate& operator=(const DriverGate&) = delete;
};

// For the fault handler (async-signal-safe): whether a fault is the display's loss showing
// inside the driver; it waits a moment for the connection's end when it may be coming.
// When it is, it does not return: the loss is said and the process ends, or the thread stops
// while the files are written.
void StopIfFaultIsDisplayLoss();

} // namespace platform

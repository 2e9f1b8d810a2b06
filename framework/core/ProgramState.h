#pragma once

// State kept in statics for the length of one program run (a recharge under way, trophy
// notices waiting, a first-run flag) registers how to put itself back, and every start of a
// program puts all of it back before the application is set up: a second run in the same
// process (the test driver's) starts from what a fresh process would, whatever the first left.
// Settings the program makes at its start (ids, fonts, spawners) are not registered: each start
// makes them again.

namespace Brio {

class ProgramStateReset {
public:
    // Meant for a static object beside the state it resets.
    explicit ProgramStateReset(void (*reset)());
    ProgramStateReset(const ProgramStateReset&) = delete;
    ProgramStateReset& operator=(const ProgramStateReset&) = delete;
};

// Runs every registered reset, in the order they were registered.
void ResetProgramState();

} // namespace Brio

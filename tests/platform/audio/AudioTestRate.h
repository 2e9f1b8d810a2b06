#pragma once
// The mixing rate of the audio tests.

namespace BrioTest {

// The mixing rate of the audio tests.
constexpr int kRate = 44100;

} // namespace BrioTest

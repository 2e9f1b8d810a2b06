#pragma once
// Angle constants of the graphics tests.

namespace BrioTest {

constexpr float kPi = 3.14159265f;

} // namespace BrioTest

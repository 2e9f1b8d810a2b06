#pragma once

namespace BrioTest {

constexpr float kPi = 3.14159265f;

} // namespace BrioTest

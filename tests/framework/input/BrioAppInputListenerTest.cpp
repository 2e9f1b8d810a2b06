#include "framework/input/BrioAppInputListener.h"

#include <gtest/gtest.h>

namespace {

using namespace Brio;
using HotKey = BrioAppInputListener::HotKey;

TEST(BrioAppInputListener, DecodesHotKeysWithTheirModifiers)
{
    struct Case {
        int key;
        bool alt, ctrl, shift, debugKeys;
        HotKey expected;
    };
    const Case cases[] = {
        {9, false, true, true, false, HotKey::CycleFillMode},
        {9, false, true, false, false, HotKey::None},
        {9, false, false, true, false, HotKey::None},
        {13, true, false, false, false, HotKey::ToggleFullscreen},
        {13, true, true, true, true, HotKey::ToggleFullscreen},
        {13, false, false, false, true, HotKey::None},
        {68, true, true, false, false, HotKey::ToggleDebugKeys},
        {68, true, true, false, true, HotKey::ToggleDebugKeys},
        {68, true, false, false, true, HotKey::None},
        // the debug keys, only while they are on
        {112, false, false, false, true, HotKey::ShowDebugHelp},
        {113, false, false, false, true, HotKey::ToggleProfiler},
        {114, false, false, false, true, HotKey::ToggleShowFps},
        {114, false, false, false, false, HotKey::None},
        {121, false, true, false, true, HotKey::ToggleSlowMotion},
        {121, false, false, false, true, HotKey::None},
        {122, false, false, true, true, HotKey::DumpMemoryInfo},
        {122, false, false, false, true, HotKey::None},
        {84, false, true, false, true, HotKey::DumpTextureBitmaps},
        {84, false, true, false, false, HotKey::None},
        {84, false, false, false, true, HotKey::None},
        {65, true, true, true, true, HotKey::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BrioAppInputListener::Decode(c.key, c.alt, c.ctrl, c.shift, c.debugKeys),
                  c.expected)
            << "key " << c.key << " alt " << c.alt << " ctrl " << c.ctrl << " shift " << c.shift
            << " debug " << c.debugKeys;
    }
}

} // namespace

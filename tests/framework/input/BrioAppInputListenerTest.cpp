/*
 * Checks how key presses become application commands. The first test calls the static Decode with
 * bare values; the fixture tests send keys through an InputManager to a listener bound to an app,
 * then look at the app, the renderer, the services or the profiler for the effect. A key event
 * carries a key code but no modifiers, so modifier keys have to go down before the key they
 * modify. Whether the debug keys are on is state of the listener that lasts from one press to the
 * next.
 */
#include "framework/app/BrioAppInputListener.h"

#include "framework/app/BrioAppBase.h"
#include "framework/core/Profiler.h"
#include "framework/core/StringUtils.h"
#include "framework/graphics/Renderer.h"
#include "support/ServiceFakes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

using namespace Brio;
using HotKey = BrioAppInputListener::HotKey;

// Decode needs no listener object: its answer depends on the five arguments alone. Tab (9) needs
// Ctrl and Shift together, while Enter (13) needs Alt and accepts the other modifiers as well.
// Alt+Ctrl+D (68) has to decode with the debug keys off too, or they could not be switched on.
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

namespace {

// The using declarations make these two base members public here, so the tests can read them
// directly.
class App : public Brio::BrioAppBase {
public:
    using BrioAppBase::mFullscreenWish;
    using BrioAppBase::mShowFps;
};

class BrioAppInputListenerKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registering the listener is what ties it to the manager; without that step the presses
        // below would not reach it.
        mListener = std::make_shared<BrioAppInputListener>(&mApp);
        mInput.AddListener(mListener);
    }

    // Holds the modifiers first so that they already count as down when the key arrives, then
    // releases everything so that nothing held leaks into the next press.
    void Press(std::initializer_list<int> held, int key)
    {
        for (int k : held) {
            mInput.KeyDown(k);
        }
        mInput.KeyDown(key);
        mInput.ReleaseAll();
    }

    // Members are destroyed in reverse order, so the listener and the manager that shares it go
    // before the app whose address the listener was given.
    App mApp;
    InputManager mInput;
    std::shared_ptr<BrioAppInputListener> mListener;
};

TEST_F(BrioAppInputListenerKeys, AltEnterSwitchesTheWindowMode)
{
    Press({18}, 13);
    EXPECT_TRUE(mApp.mFullscreenWish);
    Press({18}, 13);
    EXPECT_FALSE(mApp.mFullscreenWish);
    // Enter alone changes nothing, which also shows that the Alt of the previous press was
    // released.
    Press({}, 13);
    EXPECT_FALSE(mApp.mFullscreenWish);
}

TEST_F(BrioAppInputListenerKeys, DebugKeysWorkOnlyAfterAltCtrlD)
{
    Press({}, 114);
    EXPECT_FALSE(mApp.mShowFps) << "F3 without the debug keys";
    Press({18, 17}, 68);
    EXPECT_TRUE(mListener->AreDebugKeysEnabled());
    Press({}, 114);
    EXPECT_TRUE(mApp.mShowFps);
    Press({17}, 121);
    // Ctrl+F10 is a toggle: the first press slows time to 0.11 and the second, below, brings it
    // back to 1.
    EXPECT_FLOAT_EQ(mApp.GetTimeScale(), 0.11f);
    Press({}, 121);
    EXPECT_FLOAT_EQ(mApp.GetTimeScale(), 0.11f) << "F10 needs Ctrl";
    Press({17}, 121);
    EXPECT_FLOAT_EQ(mApp.GetTimeScale(), 1.0f);
    Press({18, 17}, 68);
    EXPECT_FALSE(mListener->AreDebugKeysEnabled());
    Press({}, 114);
    // Switching the debug keys off does not undo what they turned on, and the last F3 was ignored:
    // had it toggled, the flag would be false here.
    EXPECT_TRUE(mApp.mShowFps);
}

TEST_F(BrioAppInputListenerKeys, F2RunsTheProfilerAndShiftF11DumpsTheMemoryUsage)
{
    BrioTest::ScopedTestSystem system;
    auto services = std::make_shared<BrioTest::FakeServices>();
    // The test keeps its own reference to the fake so that it can read the messages after the key
    // presses.
    system->mServices = services;
    Press({18, 17}, 68);

    Press({}, 113);
    EXPECT_TRUE(IsProfiling());
    // The first F2 starts profiling silently; the second stops it and sends the report as a single
    // message.
    EXPECT_TRUE(services->messages.empty());
    Press({}, 113);
    EXPECT_FALSE(IsProfiling());
    ASSERT_EQ(services->messages.size(), 1u);
    // Searching backwards from position 0 can match at the very start only, so this is a test for
    // the prefix.
    EXPECT_EQ(services->messages[0].rfind("Total Time: ", 0), 0u) << services->messages[0];

    // "Dump.txt" goes to the executable's folder; nothing in this program tracks memory.
    const std::string dump = GetExeFolder() + "/Dump.txt";
    // Removes a leftover dump so that the text read below comes from this key press. If no file is
    // written, the stream fails to open and the comparison sees an empty string.
    std::remove(dump.c_str());
    Press({16}, 122);
    std::ifstream in(dump);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "Dump Memory Info:\nTotal Program Memory usage: 0kb\n\n");
    std::remove(dump.c_str());
}

TEST_F(BrioAppInputListenerKeys, CtrlShiftTabCyclesTheFillMode)
{
    // Remembers the mode it is given, so that each press continues from the result of the last
    // one.
    class FillModeRenderer : public BrioTest::NullRenderer {
    public:
        void SetFillMode(int mode) override { mMode = mode; }
        int GetFillMode() const override { return mMode; }

    private:
        int mMode = Brio::kFillSolid;
    };
    BrioTest::ScopedTestSystem system;
    auto renderer = std::make_shared<FillModeRenderer>();
    system->mRenderer = renderer;
    // From kFillSolid the first press lands on 0, and the fourth wraps from 2 back to 0.
    const int expected[] = {0, 1, 2, 0};
    for (int mode : expected) {
        Press({17, 16}, 9);
        EXPECT_EQ(renderer->GetFillMode(), mode);
    }
    Press({17}, 9);
    EXPECT_EQ(renderer->GetFillMode(), 0) << "Shift is needed too";

    system->mRenderer.reset();
    Press({17, 16}, 9); // no renderer: nothing happens
}

// The listener is called directly and was not added to a manager, so there is nothing to ask about
// modifiers; KeyDown has to return and leave the app as it was.
TEST(BrioAppInputListenerAlone, WithoutAManagerItDoesNothing)
{
    App app;
    BrioAppInputListener listener(&app);
    listener.KeyDown(13);
    EXPECT_FALSE(app.mFullscreenWish);
}

} // namespace

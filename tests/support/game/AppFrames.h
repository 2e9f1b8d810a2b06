#pragma once

// An application's frames run as its main loop runs them, without the loop: each frame once the
// background loader is idle, then the application's update by the frame's time.

#include "framework/resources/ResourceGroup.h"

#include <gtest/gtest.h>

namespace BrioTest {

// The frames of a span, to the nearest frame.
template <class App>
void RunAppFrames(App& app, float seconds, float frame)
{
    for (int i = 0; i < static_cast<int>(seconds / frame + 0.5f); ++i) {
        Brio::WaitForLoaderIdle();
        app.Update(frame);
    }
}

// Frames until done holds, for seconds at most; done is expected to hold then.
template <class App, class Done>
void RunAppUntil(App& app, Done done, float seconds, float frame)
{
    for (int i = 0; i < static_cast<int>(seconds / frame) && !done(); ++i)
        RunAppFrames(app, frame, frame);
    EXPECT_TRUE(done());
}

} // namespace BrioTest

#pragma once

// A fixture that runs the one screen under test as the main loop does, without a loop: Step is
// one frame (the screen's update, then the frame's time), Run the frames of a span.

#include "framework/widgets/WidgetContainer.h"

namespace BrioTest {

template <class Base>
class ScreenClock : public Base {
protected:
    explicit ScreenClock(float frame) : mFrame(frame) {}

    // The screen the frames run.
    virtual Brio::WidgetContainer& Stepped() = 0;

    virtual void Step()
    {
        Brio::WidgetContainer& screen = Stepped();
        screen.Update();
        screen.UpdateTime(mFrame);
    }
    // The frames of the span, to the nearest frame.
    void Run(float seconds)
    {
        const int frames = static_cast<int>(seconds / mFrame + 0.5f);
        for (int i = 0; i < frames; ++i)
            Step();
    }

private:
    const float mFrame;
};

} // namespace BrioTest

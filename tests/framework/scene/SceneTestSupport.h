#pragma once

// Recording contents and helpers shared by the scene tests.

#include "framework/graphics/BrioMath.h"
#include "framework/graphics/Color.h"
#include "framework/graphics/Graphics.h"
#include "framework/scene/ClipContent.h"

#include <cmath>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

namespace BrioTest {

// A drawing context; without a renderer its draws go nowhere.
inline Brio::Graphics& NoGraphics()
{
    static Brio::Graphics graphics;
    return graphics;
}

// One line per call any recording content receives, in call order.
using ContentLog = std::vector<std::string>;

// A content that records what its clip hands it.
class RecordingContent : public Brio::TRenderable {
public:
    explicit RecordingContent(std::string name = "content", ContentLog* log = nullptr)
        : mName(std::move(name)), mLog(log)
    {
    }

    Brio::TClipContent* Clone() const override { return new RecordingContent(*this); }
    void Draw(Brio::Graphics& g, const Brio::BrioTransform2D& matrix) override
    {
        mContext = &g;
        mDraws.push_back(matrix);
        Log("draw");
    }
    void SetParentColor(const Brio::Color& color) override { mColor = color; }
    void Update(float dt) override
    {
        mUpdates.push_back(dt);
        Log("update");
    }
    void SetTransform(const Brio::BrioTransform2D& matrix) override { mTransform = matrix; }

    std::string mName;
    ContentLog* mLog;
    Brio::Graphics* mContext = nullptr;
    std::vector<Brio::BrioTransform2D> mDraws;
    std::vector<float> mUpdates;
    Brio::Color mColor{0, 0, 0, 0};
    Brio::BrioTransform2D mTransform{false};

private:
    void Log(const char* what)
    {
        if (mLog)
            mLog->push_back(mName + " " + what);
    }
};

inline boost::shared_ptr<RecordingContent> MakeRecording(const std::string& name = "content",
                                                         ContentLog* log = nullptr)
{
    return boost::shared_ptr<RecordingContent>(new RecordingContent(name, log));
}

inline constexpr float kPi = 3.1415927f;

inline bool Near(float a, float b, float tolerance = 1e-4f)
{
    return std::fabs(a - b) <= tolerance;
}

// Where the matrix takes the point.
inline Brio::BrioVector2 Apply(const Brio::BrioTransform2D& m, float x, float y)
{
    return m.TransformPoint(Brio::BrioVector2(x, y));
}

} // namespace BrioTest

// The save record of the general image: a paused animation, no image, no fader, one image held
// by two callbacks, and damaged records (cell counts of 0 or below, a record cut short).
#include "ArchiveBytes.h"
#include "SceneResources.h"

#include "framework/functioninfo/FunctionByName.h"
#include "framework/functioninfo/StoredPtr.h"
#include "framework/scene/Fader.h"
#include "framework/scene/ImageRenderable.h"

#include <gtest/gtest.h>

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

namespace BrioTest {
namespace {

using RenderablePtr = boost::shared_ptr<Brio::TImageExRenderable>;

class ImageRenderableRecordTest : public ::testing::Test {
protected:
    ~ImageRenderableRecordTest() override { Brio::ClearStoredPtrs(); }

    Brio::Image* Strip() { return resources.resources->GetImage("IMAGE_STRIP"); }

    // A strip of four cells, 25 x 50 each.
    SceneResources resources{R"(<Image id="IMAGE_STRIP" path="images/strip" cols="4" anim="loop" framedelay="10"/>)",
                             {{"images/strip", {100, 50}}}};
};

RenderablePtr RoundTrip(const RenderablePtr& saved)
{
    RenderablePtr loaded;
    LoadFromBytes(SaveToBytes(saved), loaded);
    return loaded;
}

// The offset of the first occurrence of the int16 run in the bytes.
std::size_t FindRun(const std::string& bytes, std::initializer_list<std::int16_t> run)
{
    std::string pattern;
    for (std::int16_t value : run)
        pattern.append(reinterpret_cast<const char*>(&value), sizeof value);
    return bytes.find(pattern);
}

TEST_F(ImageRenderableRecordTest, APausedAnimationComesBackPausedWhereItStood)
{
    const auto saved = boost::make_shared<Brio::TImageExRenderable>(Strip());
    saved->Play(2);
    saved->Rewind();
    saved->Update(0.37f);
    saved->Pause();
    const RenderablePtr loaded = RoundTrip(saved);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetImage(), Strip());
    EXPECT_EQ(loaded->GetCurrentFrame(), 2);
    EXPECT_EQ(loaded->GetTime(), saved->GetTime());
    EXPECT_TRUE(loaded->IsPlaying());
    EXPECT_TRUE(loaded->IsPaused());
    loaded->Update(1.0f);
    EXPECT_EQ(loaded->GetTime(), saved->GetTime()) << "still paused";
    loaded->Resume();
    loaded->Update(0.25f);
    EXPECT_FLOAT_EQ(loaded->GetTime(), saved->GetTime() + 0.25f);
}

// An image the resources do not hold is written as an absent reference: the renderable comes
// back without an image and keeps the cells and source rectangle it was saved with.
TEST_F(ImageRenderableRecordTest, WithoutAnImageReferenceTheCellsStayAsSaved)
{
    const std::shared_ptr<Brio::Image> loose = resources.renderer->CreateImage();
    loose->CreateFromPixels(60, 30, nullptr);
    const auto saved = boost::make_shared<Brio::TImageExRenderable>(loose.get());
    saved->SetSourceRect(5, 6, 40, 20);
    const RenderablePtr loaded = RoundTrip(saved);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetImage(), nullptr);
    EXPECT_EQ(loaded->GetColumns(), saved->GetColumns());
    EXPECT_EQ(loaded->GetFrameCount(), saved->GetFrameCount());
    EXPECT_EQ(loaded->GetSourceRect().mX, 5.0f);
    EXPECT_EQ(loaded->GetSourceRect().mWidth, 40.0f);
    EXPECT_EQ(loaded->GetSourceRect().mHeight, 20.0f);
}

// No fader made: none saved, none loaded, one made on first use over the loaded image.
TEST_F(ImageRenderableRecordTest, WithoutAFaderNoneComesBackAndOneIsMadeOnUse)
{
    const auto saved = boost::make_shared<Brio::TImageExRenderable>(Strip());
    const auto faded = boost::make_shared<Brio::TImageExRenderable>(Strip());
    faded->GetFader()->SetAlpha(0.5f);
    EXPECT_LT(SaveToBytes(saved).size(), SaveToBytes(faded).size());

    const RenderablePtr loaded = RoundTrip(saved);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(SaveToBytes(loaded) == SaveToBytes(saved)) << "no fader made by the load";
    const boost::shared_ptr<Brio::TFader> fader = loaded->GetFader();
    ASSERT_TRUE(fader);
    EXPECT_EQ(fader->GetImage(), Strip());
    EXPECT_EQ(loaded->GetFader(), fader);
}

// Two callbacks holding one renderable write its body once; loaded, both reach one object.
TEST_F(ImageRenderableRecordTest, TwoCallbacksOfOneRenderableShareItAfterALoad)
{
    const auto saved = boost::make_shared<Brio::TImageExRenderable>(Strip());
    const boost::function<void()> hide = boost::bind(&Brio::TImageExRenderable::mSetVisible, saved, false);
    const boost::function<void()> show = boost::bind(&Brio::TImageExRenderable::mSetVisible, saved, true);
    std::ostringstream one;
    std::ostringstream both;
    {
        boost::archive::binary_oarchive out(one);
        Brio::SaveFunctionByName(out, hide);
    }
    {
        boost::archive::binary_oarchive out(both);
        Brio::SaveFunctionByName(out, hide);
        Brio::SaveFunctionByName(out, show);
    }
    const std::string bytes = both.str();
    const std::size_t second = bytes.size() - one.str().size();
    EXPECT_LT(second, 64u) << "the second record refers to the body of the first";

    Brio::StoredPtrLoadScope records;
    Brio::BoundedIArchive in(bytes.data(), bytes.size());
    boost::function<void()> loadedHide;
    boost::function<void()> loadedShow;
    ASSERT_TRUE(Brio::LoadFunctionByName(in, loadedHide));
    ASSERT_TRUE(Brio::LoadFunctionByName(in, loadedShow));
    in.CheckInStep();
    EXPECT_EQ(in.Remaining(), 0u);
    // Saved again together, the loaded pair writes the same bytes: its second record again
    // refers to the first one's object, so both hold one renderable.
    std::ostringstream again;
    {
        boost::archive::binary_oarchive out(again);
        Brio::SaveFunctionByName(out, loadedHide);
        Brio::SaveFunctionByName(out, loadedShow);
    }
    EXPECT_TRUE(again.str() == bytes);
}

// Cell counts of 0 or below in a record come back as 1, which the draw divides by.
TEST_F(ImageRenderableRecordTest, DamagedCellCountsAreReadAsOne)
{
    const auto saved = boost::make_shared<Brio::TImageExRenderable>(Strip());
    std::string bytes = SaveToBytes(saved);
    // Columns, rows, cell width and height, start frame, frame count.
    const std::size_t cells = FindRun(bytes, {4, 1, 25, 50, 0, 4});
    ASSERT_NE(cells, std::string::npos);
    const std::int16_t zero = 0;
    const std::int16_t negative = -3;
    std::memcpy(&bytes[cells], &zero, 2);
    std::memcpy(&bytes[cells + 2], &negative, 2);
    std::memcpy(&bytes[cells + 10], &zero, 2);
    RenderablePtr loaded;
    LoadFromBytes(bytes, loaded);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetColumns(), 1);
    EXPECT_EQ(loaded->GetRows(), 1);
    EXPECT_EQ(loaded->GetFrameCount(), 1);
}

// A record cut short at any byte fails the load with the archive's error, never a crash.
TEST_F(ImageRenderableRecordTest, ARecordCutShortFailsTheLoad)
{
    const auto saved = boost::make_shared<Brio::TImageExRenderable>(Strip());
    saved->GetFader()->SetAlpha(0.25f);
    const std::string bytes = SaveToBytes(saved);
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        const std::string cut = bytes.substr(0, length);
        RenderablePtr loaded;
        bool failed = false;
        try {
            LoadFromBytes(cut, loaded);
        } catch (const std::exception&) {
            failed = true;
        }
        EXPECT_TRUE(failed) << "cut at " << length;
    }
}

} // namespace
} // namespace BrioTest

// The screen's timed commands and its registry entries: the eight scene operations saved by
// name, commands that leave the pending list when they finish (also after a load), and the
// delayed scene operations across a save and a load.
#include "CoreTestSupport.h"

#include "framework/functioninfo/FunctionByName.h"
#include "framework/functioninfo/StoredPtr.h"
#include "framework/particles/ParticleSystem.h"
#include "framework/scene/Fader.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/ParticleContent.h"
#include "framework/scene/RectRenderable.h"
#include "support/CallbackRecordBytes.h"

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

#include <algorithm>
#include <cstring>

using namespace BrioTest;
using Brio::GamesBase;
using Brio::Scene;
using Brio::TFaderInf;

namespace {

using BrioTest::ReadRecordHeader;
using BrioTest::RecordHeader;
using BrioTest::SaveRecord;

// A member bound with every argument on a raw and on a shared screen: codes 4 and 5 with
// their declared sizes.
template <class R, class F, class... V>
void ExpectBoundRecords(const char* member, F function, std::int32_t rawSize, V... values)
{
    // The trace names the member in a failure message, since every call of this helper fails on
    // the same lines.
    SCOPED_TRACE(member);
    TestScreen screen;
    const boost::shared_ptr<GamesBase> shared(new TestScreen);
    // No placeholder is used, so the result fits a function with no arguments. The cast gives the
    // bind a GamesBase pointer, the class whose members are passed in, instead of a TestScreen
    // pointer.
    const boost::function<R()> onRaw = boost::bind(function, static_cast<GamesBase*>(&screen), values...);
    const boost::function<R()> onShared = boost::bind(function, shared, values...);
    const RecordHeader raw = ReadRecordHeader(SaveRecord(onRaw));
    EXPECT_EQ(raw.name, std::string("GamesBase::") + member);
    EXPECT_EQ(raw.code, 4);
    EXPECT_EQ(raw.boundSize, rawSize);
    const RecordHeader onSharedHeader = ReadRecordHeader(SaveRecord(onShared));
    EXPECT_EQ(onSharedHeader.name, raw.name);
    EXPECT_EQ(onSharedHeader.code, 5);
    // A shared screen takes four more bytes than a raw one, whatever else is bound: 32 becomes 36
    // for mFireParticle.
    EXPECT_EQ(onSharedHeader.boundSize, rawSize + 4);
}

// Writes the screen, then a callback; reads both back into a live screen, binding what the
// archive made to it.
template <class Sig>
bool RoundTrip(GamesBase& screen, GamesBase& live, boost::function<Sig>& callback, std::size_t* records = nullptr)
{
    // The screen is written before the callback and must be read in the same order. The inner
    // block destroys the archive before the bytes are taken from the stream. Both archives pass
    // no_header, because a header on only one side would shift everything read after it.
    std::ostringstream out;
    {
        boost::archive::binary_oarchive ar(out, boost::archive::no_header);
        GamesBase* self = &screen;
        ar << self;
        Brio::SaveFunctionByName(ar, callback);
    }
    const std::string bytes = out.str();
    // The scope has to be open before the first read and stay open until ReplaceStoredRawPtrs has
    // run, since the pointers noted by the load are what that call works on.
    Brio::StoredPtrLoadScope fixups;
    Brio::BoundedIArchive ar(bytes.data(), bytes.size(), boost::archive::no_header);
    GamesBase* archived = nullptr;
    ar >> archived;
    // Owns the screen the archive created. It is destroyed on return, after the callback has been
    // moved to the live screen, so the callback is not left pointing at a deleted object.
    std::unique_ptr<GamesBase> temporary(archived);
    // Loads over the same variable that was saved, so the caller then holds the loaded callback
    // and not its own.
    const bool loaded = Brio::LoadFunctionByName(ar, callback);
    if (records != nullptr)
        *records = Brio::StoredPtrFixups().size();
    Brio::ReplaceStoredRawPtrs(archived, &live);
    return loaded;
}

// Looks at the clip's own flag, not at its content. The scene must have the clip, as the result of
// GetClip is used unchecked.
bool DoorVisible(const boost::shared_ptr<Scene>& scene)
{
    return scene->GetClip("_root.Door")->IsVisible();
}

} // namespace

// Finds the first name and then expects the other seven right behind it, so an entry added between
// them or a changed order fails.
TEST_F(CoreTest, TheEightSceneOperationsAreRegisteredInTheirOrder)
{
    const char* const names[] = {
        "GamesBase::mEnableImageA",   "GamesBase::mEnableImageB", "GamesBase::mStartFaderA",
        "GamesBase::mStartFaderB",    "GamesBase::mPauseParticleA", "GamesBase::mPauseParticleB",
        "GamesBase::mFireParticle",   "GamesBase::mFinishFader",
    };
    const auto& entries = Brio::FunctionInfoList();
    const auto first = std::find_if(entries.begin(), entries.end(),
                                    [&names](const auto* entry) { return entry->GetName() == names[0]; });
    ASSERT_NE(first, entries.end());
    for (std::size_t i = 0; i < std::size(names); ++i) {
        // The assertion ends the test at the end of the list, so first[i] is not read beyond it.
        ASSERT_LT(first + i, entries.end());
        EXPECT_EQ(first[i]->GetName(), names[i]);
        // The lookup must give the very entry in this position, not another one with an equal
        // name.
        EXPECT_EQ(Brio::FindFunctionInfoByName(names[i]), first[i]);
    }
}

// The expected sizes add up from their parts. A raw screen alone is 4, as the last check shows,
// and the path brings it to 32. A bool adds 1, a float 4 and a weak scene 8, so mStartFaderB has
// 32 + 8 + 4 + 1 = 45 and mFinishFader has 32 + 1 + 1 = 34.
TEST_F(CoreTest, SceneOperationRecordsCarryTheirFormAndBoundSize)
{
    const std::string path = "_root.Door";
    const boost::weak_ptr<Scene> scene;
    ExpectBoundRecords<bool>("mFireParticle", &GamesBase::mFireParticle, 32, path);
    ExpectBoundRecords<bool>("mEnableImageA", &GamesBase::mEnableImageA, 33, path,
                             true);
    ExpectBoundRecords<bool>("mPauseParticleA", &GamesBase::mPauseParticleA, 33,
                             path, false);
    ExpectBoundRecords<bool>("mEnableImageB", &GamesBase::mEnableImageB, 41,
                             path, scene, true);
    ExpectBoundRecords<bool>("mPauseParticleB", &GamesBase::mPauseParticleB,
                             41, path, scene, true);
    ExpectBoundRecords<boost::shared_ptr<TFaderInf>>(
        "mStartFaderA", &GamesBase::mStartFaderA, 37, path, 0.5f, true);
    ExpectBoundRecords<boost::shared_ptr<TFaderInf>>(
        "mStartFaderB", &GamesBase::mStartFaderB, 45, path, scene, 0.5f,
        true);
    ExpectBoundRecords<void>("mFinishFader", &GamesBase::mFinishFader, 34, path,
                             true, false);

    // The callers' own signature, with the arguments left to the call.
    TestScreen screen;
    // Only the screen is bound and the path comes with the call, which gives another code, 2, and
    // leaves just the 4 bytes of the screen.
    const boost::function<bool(std::string)> atCall = boost::bind(
        &GamesBase::mFireParticle, static_cast<GamesBase*>(&screen), boost::placeholders::_1);
    const RecordHeader header = ReadRecordHeader(SaveRecord(atCall));
    EXPECT_EQ(header.code, 2);
    EXPECT_EQ(header.boundSize, 4);
}

// Each screen has a scene of its own, so the door that disappears tells which screen the loaded
// callback reached.
TEST_F(CoreTest, ALoadedSceneOperationCallsTheLiveScreen)
{
    TestScreen saved;
    TestScreen live;
    live.ShowScene(MakeScene());
    saved.ShowScene(MakeScene());

    boost::function<bool()> hide = boost::bind(&GamesBase::mEnableImageA,
                                               static_cast<GamesBase*>(&saved), std::string("_root.Door"), false);
    std::size_t records = 0;
    ASSERT_TRUE(RoundTrip(saved, live, hide, &records));
    EXPECT_EQ(records, 1u) << "the screen the record read";
    // The door has no content here, so the operation hides the clip itself, which is what
    // DoorVisible reads.
    EXPECT_TRUE(hide());
    EXPECT_FALSE(DoorVisible(live.OwnedScene()));
    EXPECT_TRUE(DoorVisible(saved.OwnedScene()));

    // The scene form also records its weak scene pointer.
    boost::function<bool()> inScene =
        boost::bind(&GamesBase::mEnableImageB, static_cast<GamesBase*>(&saved),
                    std::string("_root.Door"), boost::weak_ptr<Scene>(), true);
    ASSERT_TRUE(RoundTrip(saved, live, inScene, &records));
    // One record for the screen and one for the weak scene. The count does not include the record
    // of the first round trip, as each has its own scope.
    EXPECT_EQ(records, 2u);
    EXPECT_FALSE(inScene()) << "a scene that was gone when saved comes back empty";
}

// Puts one kind of content after another into the same clip and checks what enabling means for
// each: visibility for an image or a frame, running for a fader, pausing for a particle system,
// and the clip's own visibility when it is empty.
TEST_F(CoreTest, SceneOperationsActOnTheContentOfTheClip)
{
    TestScreen screen;
    EXPECT_FALSE(screen.mEnableImageA("_root.Door", false)) << "no scene yet";
    EXPECT_FALSE(screen.mStartFaderA("_root.Glow", 0.0f, true));
    const boost::shared_ptr<Scene> scene = MakeScene();
    screen.ShowScene(scene);
    const auto image = boost::make_shared<Brio::TImageExRenderable>();
    const auto frame = boost::make_shared<Brio::TFrameRenderable>();
    const auto system = std::make_shared<Brio::noxParticleSystem>();
    const auto particles = boost::make_shared<Brio::TParticleControler>(system, true);
    const auto fader = scene->GetContentAs<TFaderInf>("_root.Glow");

    scene->SetClipContent("_root.Door", image);
    EXPECT_TRUE(screen.mEnableImageA("_root.Door", false));
    EXPECT_FALSE(image->IsVisible());
    EXPECT_TRUE(scene->GetClip("_root.Door")->IsVisible()) << "the image, not its clip";

    // MakeScene leaves this fader stopped, so running can only come from this call.
    EXPECT_TRUE(screen.mEnableImageA("_root.Glow", true));
    EXPECT_TRUE(fader->IsRunning());

    scene->SetClipContent("_root.Door", particles);
    EXPECT_TRUE(screen.mEnableImageA("_root.Door", false));
    EXPECT_TRUE(system->IsPaused());
    // False resumes the system that the disabling above has paused.
    EXPECT_TRUE(screen.mPauseParticleB("_root.Door", scene, false));
    EXPECT_FALSE(system->IsPaused());
    // Stopped first, so that the check after mFireParticle shows a restart.
    system->Stop(true);
    EXPECT_TRUE(screen.mFireParticle("_root.Door"));
    EXPECT_FALSE(system->IsStopped());
    EXPECT_FALSE(screen.mPauseParticleA("_root.Glow", true)) << "not a particle effect";

    scene->SetClipContent("_root.Door", frame);
    EXPECT_TRUE(screen.mEnableImageB("_root.Door", scene, false));
    EXPECT_FALSE(frame->IsVisible());

    // With the content removed the operation falls back to the clip, the opposite of the image
    // case above.
    scene->SetClipContent("_root.Door", boost::shared_ptr<Brio::TClipContent>());
    EXPECT_TRUE(screen.mEnableImageA("_root.Door", false));
    EXPECT_FALSE(scene->GetClip("_root.Door")->IsVisible());

    EXPECT_FALSE(screen.mEnableImageA("_root.Nothing", true));
    EXPECT_FALSE(screen.mEnableImageA("", true));
    // An empty scene pointer fails even though the screen has a scene with this clip; the form
    // with a scene does not fall back to the screen's own.
    EXPECT_FALSE(screen.mEnableImageB("_root.Door", boost::weak_ptr<Scene>(), true));

    const auto started = screen.mStartFaderA("_root.Glow", 0.25f, true);
    ASSERT_EQ(started, fader);
    EXPECT_TRUE(fader->IsLooping());
    EXPECT_TRUE(fader->IsFadingIn());
    EXPECT_FLOAT_EQ(fader->GetTimer(), 0.25f);
    // The fader was fading in until here, so the changed direction is the work of this call.
    screen.mFinishFader("_root.Glow", false, true);
    EXPECT_FALSE(fader->IsFadingIn()) << "one last fade out";
}

// The record holds a function returning nothing and is loaded into one returning bool. The load
// must report failure and leave the target as it was.
TEST_F(CoreTest, ARecordOfAnotherResultIsRefused)
{
    TestScreen screen;
    const boost::function<void()> finish = boost::bind(&GamesBase::mFinishFader,
                                                       static_cast<GamesBase*>(&screen), std::string("p"), true, true);
    const std::string bytes = SaveRecord(finish);
    boost::function<bool()> kept = [] { return true; };
    {
        Brio::StoredPtrLoadScope fixups;
        Brio::BoundedIArchive ar(bytes.data(), bytes.size(), boost::archive::no_header);
        EXPECT_FALSE(Brio::LoadFunctionByName(ar, kept));
    }
    // Calling an empty boost::function throws, so this is asserted before the call.
    ASSERT_FALSE(kept.empty());
    EXPECT_TRUE(kept());
}

TEST_F(CoreTest, AFinishedCommandLeavesThePendingList)
{
    TestScreen screen;
    int runs = 0;
    const auto command = screen.AddCommand([&runs] { ++runs; }, 0.0f, 1.0f);
    // Adds 100 so that a cancelled command that still ran would show as 101 instead of 1.
    const auto cancelled = screen.AddCommand([&runs] { runs += 100; }, 0.0f, 1.0f);
    ASSERT_EQ(screen.GetPendingCommands().size(), 2u);

    EXPECT_TRUE(screen.CancelCommand(cancelled));
    EXPECT_FALSE(screen.CancelCommand(cancelled)) << "no longer pending";
    screen.UpdateTime(1.5f);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(screen.GetPendingCommands().empty());
    EXPECT_FALSE(screen.CancelCommand(command)) << "a finished command cannot be cancelled";

    // An update command too.
    float total = 0.0f;
    screen.AddUpdateCommand([&total](float dt) { total += dt; }, 1.0f, 0.0f);
    screen.UpdateTime(0.5f);
    EXPECT_EQ(screen.GetPendingCommands().size(), 1u);
    // Only half a second of the command's one second is left, so it is given 0.5 of the 0.75 and
    // the total is 1.0, not 1.25.
    screen.UpdateTime(0.75f);
    EXPECT_FLOAT_EQ(total, 1.0f);
    EXPECT_TRUE(screen.GetPendingCommands().empty());
}

// Half of the one-second delay passes before the save, and the loaded commands must wait only for
// the other half.
TEST_F(CoreTest, DelayedSceneOperationsSurviveASaveAndFinishOnTheLiveScreen)
{
    TestScreen screen;
    screen.ShowScene(MakeScene());
    screen.StartFaderLater("_root.Glow", 1.0f, 0.25f, true);
    screen.EnableImageLater("_root.Door", 1.0f, false);
    screen.UpdateTime(0.5f);
    // Clears what earlier saves may have counted, so the number below belongs to this save alone.
    Brio::ResetUnmatchedCallbackCount();
    const std::string bytes = SaveToBytes(screen);
    EXPECT_EQ(Brio::GetUnmatchedCallbackCount(), 0u) << "every callback is saved by name";

    TestScreen live;
    live.ShowScene(MakeScene());
    LoadFromBytes(live, bytes);
    // LoadGame returns without an error when the class tag differs; this flag is the only sign
    // that it read everything.
    ASSERT_TRUE(live.loaded);
    ASSERT_EQ(live.GetPendingCommands().size(), 2u);
    const auto glow = live.OwnedScene()->GetContentAs<TFaderInf>("_root.Glow");
    ASSERT_TRUE(glow);

    live.UpdateTime(0.4f);
    EXPECT_FALSE(glow->IsLooping()) << "still waiting";
    EXPECT_TRUE(DoorVisible(live.OwnedScene()));
    // The delay has now run 0.5 + 0.4 + 0.2 = 1.1 seconds. Had it started again at the load, only
    // 0.6 would have passed and both commands would still be waiting.
    live.UpdateTime(0.2f);
    EXPECT_TRUE(glow->IsLooping());
    EXPECT_TRUE(glow->IsFadingIn());
    EXPECT_FALSE(DoorVisible(live.OwnedScene()));
    EXPECT_TRUE(live.GetPendingCommands().empty()) << "finished commands leave the live screen's list";
    EXPECT_TRUE(DoorVisible(screen.OwnedScene())) << "the saved screen is untouched";
}

// The demo data's cutscenes: the scripts read to their end with the demo's resource lists, every
// text they show has its string, and the cutscene scenes have what the player looks for.
#include "framework/scene/SceneResources.h"

#include "framework/app/BrioAppBase.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/ObjectDesc.h"
#include "framework/scene/RenderableString.h"
#include "framework/scene/Scene.h"
#include "game/cutscenes/Cutscene.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include "support/SourceDir.h"

namespace BrioTest {
namespace {

using Brio::CutsceneScript;

// The value ends in a slash, so the tests append relative paths such as
// "properties/CutsceneMainMenu.xml" directly.
const std::string kData = std::string(BrioTest::SourceDir()) + "/data/";

// The demo's resource lists over the pictures, fonts and sounds that its draw list makes, and
// its string tables.
class CutsceneDataTest : public ::testing::Test {
protected:
    // The test doubles go into the system first, then every picture and font of the draw list is
    // made known, and only then are the manifests parsed and the group loaded. The checks here are
    // EXPECT and not ASSERT because a fatal assertion returns from its function, which a
    // constructor does not allow, so a failed manifest is reported and the setup goes on.
    CutsceneDataTest()
    {
        system->mRenderer = renderer;
        system->mResourceManager = resources;
        system->mSound = std::make_shared<LoadingSound>();
        std::istringstream list(ReadWhole(kData + "DrawList.txt"));
        std::string line;
        while (std::getline(list, line)) {
            std::istringstream words(line);
            std::string kind;
            std::string label;
            std::string path;
            std::string size;
            // An empty line leaves kind empty and matches neither branch. An image line with fewer
            // than four words fails the extraction and is passed over too.
            words >> kind;
            if (kind == "image" && words >> label >> path >> size) {
                // A size of 64x32 has its x at index 2, so the width is read from "64" and the
                // height from "32". Text that does not start with a number makes std::stoi throw.
                const std::size_t x = size.find('x');
                renderer->Know(path, std::stoi(size.substr(0, x)), std::stoi(size.substr(x + 1)));
            } else if (kind == "font" && words >> path) {
                // Every font gets the same script, whatever its path. Its sheet must be known to
                // the renderer as well, under a name derived from the font's path.
                files.Add(path, kFontScript);
                renderer->Know(Brio::GetFileDir(path, true) + "_sheet.png", 8, 5);
            }
        }
        // Particle definitions are data files of their own.
        for (const auto& entry : std::filesystem::directory_iterator(kData + "particles"))
            files.Add("particles/" + entry.path().filename().string(), ReadWhole(entry.path().string()));
        for (const char* manifest : {"MiraVost_res.xml", "MiraVost_res_fonts.xml", "MiraVost_res_mgBackgr.xml",
                                     "MiraVost_res_sounds.xml", "2DGame_res2.xml"})
            EXPECT_TRUE(resources->ParseResourcesFile(kData + "properties/" + manifest)) << resources->GetErrorText();
        EXPECT_TRUE(resources->LoadResources("CommonGame1")) << resources->GetErrorText();
        for (const char* table : {"Common.xml", "Cutscenes.xml"})
            EXPECT_TRUE(application.LoadProperties(kData + "properties/localized/" + table, true)) << table;
    }

    // Every text of the frame and of its clips has its string.
    void ExpectStrings(const CutsceneScript::Frame& frame)
    {
        // A clip is itself a frame, so the recursion reaches texts at any depth of nesting.
        for (const auto& element : frame.mElements) {
            if (const auto* text = dynamic_cast<const CutsceneScript::FrameText*>(element.get())) {
                std::wstring unused;
                EXPECT_TRUE(application.LookupString(text->mText->GetTextId(), unused)) << text->mText->GetTextId();
            } else if (const auto* clip = dynamic_cast<const CutsceneScript::ClipCutscene*>(element.get())) {
                ExpectStrings(*clip);
            }
        }
    }

    // Declared first and therefore destroyed last, after the application and this fixture's own
    // references to the renderer and the resources.
    ScopedTestSystem system;
    MemoryFiles files;
    const std::shared_ptr<PictureRenderer> renderer = std::make_shared<PictureRenderer>();
    const std::shared_ptr<Brio::ResourceManager> resources = std::make_shared<Brio::ResourceManager>();
    Brio::BrioAppBase application;
};

TEST_F(CutsceneDataTest, TheScriptsReadToTheirEndAndShowTextsThatExist)
{
    for (const char* script : {"properties/CutsceneMainMenu.xml", "properties/Cutscenes/Credits.xml"}) {
        SCOPED_TRACE(script);
        CutsceneScript cutscene;
        // The return value has to be checked as well as the frames, because a script that fails
        // partway can still hold the frames read before the error.
        EXPECT_TRUE(cutscene.ReadScriptFile(kData + script)) << cutscene.GetScriptError();
        EXPECT_FALSE(cutscene.GetFrames().empty());
        for (const CutsceneScript::Frame& frame : cutscene.GetFrames()) {
            ExpectStrings(frame);
            for (const auto& element : frame.mElements) {
                if (const auto* sound = dynamic_cast<const CutsceneScript::FrameSound*>(element.get())) {
                    // The lookup throws for an id that it can't resolve, so a misspelt sound fails
                    // here and not when its frame plays.
                    EXPECT_NO_THROW(resources->GetSoundThrow(sound->mSoundId));
                }
            }
        }
    }
}

TEST_F(CutsceneDataTest, TheCreditsUseEveryKindOfElementAndTwoSkipRanges)
{
    CutsceneScript credits;
    ASSERT_TRUE(credits.ReadScriptFile(kData + "properties/Cutscenes/Credits.xml")) << credits.GetScriptError();
    std::set<std::string> kinds;
    bool accelerated = false;
    bool nestedClip = false;
    bool zoomed = false;
    bool rotated = false;
    // The walk is a std::function because the lambda calls itself for clips, and it needs a name
    // that it can capture by reference.
    const std::function<void(const CutsceneScript::Frame&, int)> walk = [&](const CutsceneScript::Frame& frame,
                                                                          int depth) {
        for (const auto& element : frame.mElements) {
            zoomed = zoomed || !element->mZooms.empty();
            rotated = rotated || !element->mRotations.empty();
            // Both ramps must be in the same move; one move that only speeds up and another that
            // only slows down do not count.
            for (const CutsceneScript::ImageMove& move : element->mMoves)
                accelerated = accelerated || (move.mAccelTime > 0.0f && move.mSlowdownTime > 0.0f);
            // The order of the tests decides the kind: a focus is counted as a focus whatever its
            // start time, and an image counts as cells from a start time of 0 upwards. A negative
            // start time leaves it a plain image.
            if (const auto* image = dynamic_cast<const CutsceneScript::FrameImage*>(element.get()))
                kinds.insert(image->mFocus ? "focus" : image->mStartAnimTime >= 0.0f ? "cells" : "image");
            else if (dynamic_cast<const CutsceneScript::FrameText*>(element.get()))
                kinds.insert("text");
            else if (dynamic_cast<const CutsceneScript::FrameSound*>(element.get()))
                kinds.insert("sound");
            else if (const auto* clip = dynamic_cast<const CutsceneScript::ClipCutscene*>(element.get())) {
                kinds.insert("clip");
                // A frame's own elements have depth 0 and those of a clip in it depth 1, so a clip
                // found at depth 1 or more lies inside another clip.
                nestedClip = nestedClip || depth > 0;
                walk(*clip, depth + 1);
            }
        }
    };
    for (const CutsceneScript::Frame& frame : credits.GetFrames())
        walk(frame, 0);
    // The comparison is exact, so a kind that disappears from the credits fails the test.
    EXPECT_EQ(kinds, (std::set<std::string>{"cells", "clip", "focus", "image", "sound", "text"}));
    EXPECT_TRUE(accelerated);
    EXPECT_TRUE(nestedClip);
    EXPECT_TRUE(zoomed);
    EXPECT_TRUE(rotated);
    EXPECT_EQ(credits.GetSkipRanges().size(), 2u);
    EXPECT_GE(credits.GetFrames().size(), 3u);
}

TEST_F(CutsceneDataTest, TheCutsceneScenesHaveTheSkipButtonTheHintAndTheView)
{
    for (const char* name : {"properties/SceneCutscene.xml", "properties/SceneCutsceneCredits.xml"}) {
        SCOPED_TRACE(name);
        const auto scene = Brio::Scene::Create();
        // The rest of the loop reads from the scene, so a failed load stops the test here with the
        // scene's own message.
        ASSERT_TRUE(scene->LoadFile(kData + name)) << scene->GetLoadMessage();
        Brio::sActiveObjectDesc skip;
        ASSERT_TRUE(scene->ReadActiveObjectDesc(Brio::Cutscene::kSkipDescription, skip, skip));
        EXPECT_TRUE(resources->GetImage(skip.mHitImage));
        EXPECT_NO_THROW(resources->GetSoundThrow(skip.mClickSound));
        EXPECT_TRUE(scene->GetClip("_root.Skip"));
        const auto press = scene->GetContentAs<Brio::TImageExRenderable>(Brio::Cutscene::kSkipHoverImage);
        ASSERT_TRUE(press);
        EXPECT_TRUE(press->GetImage());
        EXPECT_FALSE(press->IsVisible()) << "shown only while the mouse is over the button";
        const auto hint = scene->GetContentAs<Brio::TRenderableString>(Brio::Cutscene::kClickToContinue);
        ASSERT_TRUE(hint);
        std::wstring text;
        EXPECT_TRUE(application.LookupString(hint->GetTextId(), text));
        // A scene without these variables still plays, with the view falling back to the
        // application's size, so their absence would raise no error elsewhere.
        for (const char* variable : {"ZoomX", "ZoomY", "ZoomWidth", "ZoomHeight"})
            EXPECT_TRUE(scene->FindVar(variable)) << variable;
    }
}

} // namespace
} // namespace BrioTest

/*
 * Builds a puzzle whose whole state is the list of lamps switched on. ReadTuning sets how many
 * lamps there are, BuildBoard makes an object for each and restores the saved progress, and both
 * restoring and clicking go through SwitchOn, which updates the progress and finishes the game at
 * the last lamp. The solution and the result sent to the location are read from the same list.
 */
#include "support/game/TestMinigame.h"

#include "framework/scene/ActiveObject.h"
#include "game/core/GameServices.h"

#include <algorithm>

namespace BrioTest {

namespace {

constexpr int kMostLamps = 5;
// The scene text and BuildBoard share these values, so each clickable object lies over its
// picture. Lamp i stands at 200 + 150 * (i - 1): lamp 3 at 500, lamp 5 at 800.
constexpr float kLampX = 200.0f;
constexpr float kLampStep = 150.0f;
constexpr float kLampY = 360.0f;
constexpr int kLampSize = 96;

// The scene: a floor, five lamps (a clip each, where its object stands, with a dark picture
// that goes when it is switched on), the clips of the items, the inventory, the HUD and the held
// item.
std::string SceneWith(const std::string& variables)
{
    std::string lamps;
    for (int i = 1; i <= kMostLamps; ++i)
        lamps += "    <clip name=\"Light" + std::to_string(i) + "\" transx=\"" +
                 std::to_string(static_cast<int>(kLampX + kLampStep * static_cast<float>(i - 1))) + "\" transy=\"" +
                 std::to_string(static_cast<int>(kLampY)) + "\">\n      <FilledRect name=\"Lamp\" width=\"" +
                 std::to_string(kLampSize) + "\" height=\"" + std::to_string(kLampSize) +
                 "\" color=\"0xFF403A30\"/>\n    </clip>\n";
    return R"(<?xml version="1.0"?>
<scene>
  <variables>)" + variables + R"(</variables>
  <root>
    <FilledRect name="Floor" transx="512" transy="384" width="1024" height="768" color="0xFF243040"/>
)" + lamps + R"(    <clip name="Items"/>
    <clip name="Inventory" transx="512" transy="620"/>
    <clip name="Menu"/>
    <clip name="Picked"/>
  </root>
</scene>
)";
}

const char* const kHelpPage = R"(<?xml version="1.0"?>
<scene><root><clip name="Page">
  <FilledRect name="Sheet" width="300" height="200" color="0xFFE0D8C0"/>
</clip></root></scene>
)";

} // namespace

std::string TestMinigame::Scene()
{
    return TuningScene("3");
}

std::string TestMinigame::TuningScene(const std::string& lamps)
{
    // An empty text leaves the variable out altogether, which is not the same as a variable with
    // an empty value. The text goes into the XML as it is, so out-of-range values can be tried
    // too.
    return SceneWith(lamps.empty() ? std::string() : "<var name=\"Lamps\" value=\"" + lamps + "\"/>");
}

TestMinigame::TestMinigame(const std::string& sceneText)
    : PuzzleMinigame(Brio::GetGameApp(), [&] {
          Brio::sPuzzleSetup setup;
          setup.progressKey = kProgressKey;
          setup.fillInventory = true;
          setup.finishText = true;
          return setup;
      }())
{
    // The folder exists only once the frame is made.
    Brio::sPuzzleSetup& setup = ChangeSetup();
    // Written here and not in the lambda above, because the base class is constructed before
    // mFolder.
    setup.sceneFile = mFolder.Write("TestMinigame.xml", sceneText);
    setup.helpFile = mFolder.Write("TestMinigameHelp.xml", kHelpPage);
}

bool TestMinigame::ReadTuning(const Brio::TuningVariables& variable, std::string& error)
{
    int lamps = 0;
    if (!Brio::ReadTuningValue(variable, "Lamps", lamps, error))
        return false;
    if (!Brio::CheckTuning(lamps >= 1 && lamps <= kMostLamps, "Lamps", "1 to 5", error))
        return false;
    // Set only after both checks pass, so a refused value leaves the former count in place.
    mLamps = lamps;
    return true;
}

void TestMinigame::BuildBoard()
{
    mLit.clear();
    // Read before the loop, because SwitchOn overwrites the progress with the count so far. The
    // clamp keeps a saved 4 within a board of 3 lamps. Only a count is saved, so restoring lights
    // the lowest numbers: if lamp 3 alone was on, lamp 1 is on after a rebuild.
    const int lit = std::clamp(GetProgress(), 0, mLamps);
    for (int lamp = 1; lamp <= mLamps; ++lamp) {
        const float x = kLampX + kLampStep * static_cast<float>(lamp - 1);
        MakeActiveObject("_root", "Light" + std::to_string(lamp), x, kLampY, kLampSize, kLampSize, std::string(),
                         [this, lamp](Brio::ActiveObject&) { SwitchOn(lamp); });
        // When the saved count equals mLamps, the last of these calls finishes the game while the
        // board is still being built.
        if (lamp <= lit)
            SwitchOn(lamp);
    }
}

void TestMinigame::SwitchOn(int lamp)
{
    // A lamp already on is ignored, so mLit holds no number twice and its size is the count of lit
    // lamps.
    if (IsFinished() || std::find(mLit.begin(), mLit.end(), lamp) != mLit.end())
        return;
    mLit.push_back(lamp);
    Progress() = GetLit();
    if (const boost::shared_ptr<Brio::Scene>& scene = GetMinigameScene())
        mEnableImageB("_root.Light" + std::to_string(lamp) + ".Lamp", scene, false);
    if (GetLit() == mLamps)
        Finish();
}

void TestMinigame::StartTutorial()
{
    ++tutorials;
    AddCommand([this] { EndTutorial(); }, 0.0f, kTutorialSeconds)->SetPersistent(false);
}

void TestMinigame::ReportToLocation()
{
    // A game that finished but was also left is reported as LEFT. The lit count goes along in
    // either case.
    if (IsFinished() && !IsMinigameLeft())
        SendResult(IsSkipped() ? Brio::sMinigameResult::SKIPPED : Brio::sMinigameResult::FINISHED, GetLit());
    else
        SendResult(Brio::sMinigameResult::LEFT, GetLit());
}

std::vector<Brio::sMinigameMove> TestMinigame::GetSolution() const
{
    // One move for each lamp still off, in rising order: with lamp 2 of 3 on, the moves are Light1
    // and Light3. With all on, the list is empty.
    std::vector<Brio::sMinigameMove> moves;
    for (int lamp = 1; lamp <= mLamps; ++lamp) {
        if (std::find(mLit.begin(), mLit.end(), lamp) != mLit.end())
            continue;
        Brio::sMinigameMove move;
        move.at.name = "Light" + std::to_string(lamp);
        moves.push_back(move);
    }
    return moves;
}

bool TestMinigame::IsReadyForMove() const
{
    return IsSceneReady() && !IsFinished() && !IsCloseRequested();
}

} // namespace BrioTest

// The memory board on the game core's recording fakes, its scene written from the demo data's
// description: the drop and the landing at fixed steps, the gems dragged and dropped, checks,
// stages, reset, skip, hints, the effects, the draw, the gem count read from the profile, the
// progress keys and the re-entry they give, the statistics and a quit request during a drag.

#include "framework/scene/SceneResources.h"
#include "framework/functioninfo/FunctionByName.h"

#include "framework/graphics/Graphics.h"
#include "framework/particles/ParticleManager.h"
#include "framework/particles/ParticleSystemInfo.h"
#include "framework/scene/Fader.h"
#include "framework/input/InputManager.h"
#include "framework/profiles/PlayerProfile.h"
#include "framework/scene/BouncingBody.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Command.h"
#include "framework/scene/Scene.h"
#include "framework/scene/Transform.h"
#include "framework/widgets/WidgetManager.h"
#include "game/core/CoreTestSupport.h"
#include "game/core/HintEffects.h"
#include "game/core/HintTestSupport.h"
#include "game/core/ProfileOperations.h"
#include "framework/scene/ImageRenderable.h"
#include "game/items/Item.h"
#include "game/minigames/common/MinigameRandom.h"
#include "framework/core/Random.h"
#include "game/locations/c/TMemoBoard.h"
#include "tools/datagen/LocationData.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include "support/SourceDir.h"

using BrioTest::CoreTest;
using BrioTest::EntriesOf;
using BrioTest::FindInLog;
using Brio::BouncingBody;
using Brio::BrioVector2;
using Brio::TMemoBoard;

namespace {

// Every update in these tests takes this step unless told otherwise, so a time such as 0.4 s is
// met to within a frame and not exactly.
constexpr float kStep = 1.0f / 60.0f;

std::string ReadText(const std::string& path)
{
    // A file that cannot be opened gives an empty string and no error here. Binary mode keeps the
    // line ends as they are stored.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class MemoBoardTest : public CoreTest {
protected:
    MemoBoardTest()
    {
        // The board's scene as the demo data writes it, read from memory; the pictures whose
        // sizes drive the physics as the demo data draws them.
        Brio::DataGen::LocationDescription location;
        // The order matters in this constructor: the scene's files, the renderer, the input
        // manager and the resources must be in place before a board is entered, because its build
        // reads them. The board itself is not made here, so that a test can set the profile first.
        std::string error;
        const std::string text = ReadText(std::string(BrioTest::SourceDir()) + "/data/locations/C.txt");
        EXPECT_TRUE(Brio::DataGen::ParseLocationDescription("locations/C.txt", text, location, error)) << error;
        Brio::DataGen::LocationOutput out;
        EXPECT_TRUE(Brio::DataGen::WriteLocation(location, out, error)) << error;
        for (const Brio::PakWriterEntry& file : out.files)
            files.Add(file.name, file.data);
        app.properties = {{"COMBO_LENGTH", 0}, {"COMBO_DIVIDER", 1}, {"COMBO_POINTS", 0}, {"CORRECT_ACTION_POINTS", 0}};
        system->mRenderer = renderer;
        system->mResourceManager = resources;
        // The cursor the drops read.
        system->mInputManager = std::make_shared<Brio::InputManager>();
        // The colours, holes and scatter the same in every order the tests run in.
        Brio::SRand(20240601);
        // The minigames draw from a generator of their own, so both seeds are needed.
        Brio::SeedMinigameRand(Brio::kMinigameRandSeed);
        std::string records;
        // Each picture is registered in two places that must agree: the renderer knows it by its
        // path with the extension, together with its size, and the manifest lists the same path
        // without the extension under its id.
        const auto image = [&](const std::string& id, int width, int height) {
            renderer->Know("images/" + id + ".png", width, height);
            records += "<Image id=\"" + id + "\" path=\"images/" + id + "\"/>";
        };
        for (const Brio::DataGen::ImageItem& item : out.images)
            image(item.label, item.width, item.height);
        image("IMAGE_ARROW", 64, 64);
        image("IMAGE_MINIGAME_ENTRY", 64, 64);
        // Every effect of the board: a second of sparks.
        Brio::TNoxParticleSystemInfo spark;
        spark.mTextureName = "spark.png";
        renderer->Know("fx/spark.png", 4, 4);
        spark.nEmission = 10.0f;
        spark.fLifetime = 0.5f;
        spark.fParticleLifeMin = 0.5f;
        spark.fParticleLifeMax = 0.5f;
        files.Add("fx/spark.xml", Brio::WriteParticleSystemInfo(spark));
        // The ids share one file, so a test can count the effects that play but cannot tell one
        // from another by its look.
        for (const char* particle :
             {"PARTICLE_HOLE_HINT", "PARTICLE_JEWEL_SPARKLE", "PARTICLE_CRYSTALS_APPEAR", "PARTICLE_SIGN_SPARKLE2",
              "PARTICLE_ITEM_BANG", "PARTICLE_JEWEL_GOOD", "PARTICLE_JEWEL_BAD", "PARTICLE_CRYSTALS_DISAPPEAR",
              "PARTICLE_BOARD_BANG", "PARTICLE_MEMO_WATER"})
            records += "<Particle id=\"" + std::string(particle) + "\" path=\"fx/spark.xml\"/>";
        EXPECT_TRUE(resources->ParseResourcesData(
            "memo.xml", "<ResourceManifest><Resources id=\"MemoGame\">" + records + "</Resources></ResourceManifest>"))
            << resources->GetErrorText();
        // The group is loaded by the id the manifest gave it, so the manifest has to be parsed
        // first.
        EXPECT_TRUE(resources->LoadResources("MemoGame")) << resources->GetErrorText();
    }
    ~MemoBoardTest() override
    {
        // The manager was given a plain pointer, and the board is destroyed before the manager
        // because it is declared after it. Taking the board out first leaves no dangling pointer
        // behind. Tests that already removed their board skip this.
        if (board && board->GetManager())
            manager.RemoveWidget(board.get());
        board.reset();
        // Gravity, floor and walls are static values shared by every bouncing body in the process,
        // and the board changes them while it runs. They are set back here so that a later test
        // does not start with this board's physics.
        BouncingBody::SetGravity(9.8f);
        BouncingBody::SetFloorY(682.0f);
        BouncingBody::SetLeftWall(0.0f);
        BouncingBody::SetRightWall(768.0f);
    }

    // The board entered, built and started.
    TMemoBoard& Enter()
    {
        board = std::make_shared<TMemoBoard>(Brio::GetGameApp());
        // The manager does not own the board; the fixture's shared pointer does. A test that
        // enters a second time must therefore remove and release the first board beforehand, or
        // the manager would be left holding a pointer to a destroyed one.
        manager.AddWidget(board.get());
        Tick();
        Tick();
        return *board;
    }
    // A board whose game runs at the stage of that many gems, its crystal in place.
    TMemoBoard& EnterRunning(int gems = 2, bool tutorialsSeen = true)
    {
        // The board reads these keys as it is entered, so they are written before Enter. They
        // overwrite whatever an earlier board in the same test saved on its removal, the ended
        // flag included.
        player->SetBool("MEMO_SAVED", true);
        player->SetBool("MEMO_IN_MINIGAME", true);
        player->SetBool("MEMO_MINIGAME_ENDED", false);
        player->SetInt("MEMO_ITEMS_COUNT", gems);
        player->SetBool("MEMO_HIDDEN_CRYSTAL_FOUND", true);
        player->SetBool("MEMO_TUTORIAL_VERIF_DISP", tutorialsSeen);
        player->SetBool("MEMO_TUTORIAL_PICKUP_DISP", tutorialsSeen);
        return Enter();
    }
    void Tick(float dt = kStep) { board->UpdateTime(dt); }
    void Run(float seconds)
    {
        // The small tolerance keeps rounding in the sum of steps from adding one more. For 0.1 s
        // six steps are wanted, and their sum may fall a hair short of 0.1.
        for (float t = 0.0f; t < seconds - 1e-4f; t += kStep)
            Tick();
    }
    bool GemsAtRest() const
    {
        for (int i = 0; i < board->GetGemCount(); ++i)
            if (!board->GetGemBody(i)->IsStopped())
                return false;
        return true;
    }
    // Accept, then steps until the board landed and the gems lie still.
    void DropAndLand()
    {
        board->OnButtonDepress(TMemoBoard::kAcceptButtonId);
        // The limit of 600 steps is 10 s of game time. A board that never lands, or a gem that
        // never settles, then fails the checks below instead of looping for ever.
        for (int i = 0; i < 600 && !(board->IsPlayActive() && GemsAtRest()); ++i)
            Tick();
        // A failed ASSERT leaves this helper but not the test that called it, which goes on with a
        // board that is not ready. The loop after it reports the position and speed of each gem so
        // that such a failure can be understood.
        ASSERT_TRUE(board->IsPlayActive());
        for (int i = 0; i < board->GetGemCount(); ++i) {
            const auto& b = board->GetGemBody(i);
            EXPECT_TRUE(b->IsStopped()) << "gem " << i << " at " << b->GetPosition().x << "," << b->GetPosition().y
                                        << " v " << b->GetVelocity().x << "," << b->GetVelocity().y;
        }
        ASSERT_TRUE(GemsAtRest());
    }
    // Picks the gem and drops it with the cursor at the point.
    void DragGemTo(int gem, const BrioVector2& point)
    {
        // Gem buttons are numbered on from kFirstGemButton in gem order. The cursor is moved after
        // the pick and before the drop, because the drop takes its place from the cursor at that
        // moment.
        board->OnButtonDepress(TMemoBoard::kFirstGemButton + gem);
        ASSERT_EQ(board->GetDraggedGem(), board->GetGemBody(gem));
        Brio::SetCursorPosition(point.x, point.y, false);
        board->DropGem();
    }
    // The log belongs to the fixture and is not cleared between boards, so entries from a board
    // entered earlier in the same test are counted too.
    int Count(const std::string& entry) const { return static_cast<int>(EntriesOf(app.log, entry).size()); }

    BrioTest::MemoryFiles files;
    const std::shared_ptr<BrioTest::PictureRenderer> renderer = std::make_shared<BrioTest::PictureRenderer>();
    const std::shared_ptr<Brio::ResourceManager> resources = std::make_shared<Brio::ResourceManager>();
    Brio::WidgetManager manager{nullptr};
    std::shared_ptr<TMemoBoard> board;
};

TEST_F(MemoBoardTest, TheGemCountOfTheProfileIsKeptToTwoToFour)
{
    struct Case {
        int stored;
        int gems;
    };
    const Case cases[] = {{-1, 2}, {0, 2}, {1, 2}, {2, 2}, {3, 3}, {4, 4}, {5, 4}, {7, 4}, {8, 4}, {2147483647, 4}};
    for (const Case& c : cases) {
        EXPECT_EQ(TMemoBoard::ClampGemCount(c.stored), c.gems) << c.stored;
        // Removing the board writes its own gem count back to this key, so each case must store
        // its number anew. The static clamp is checked beside the entered board to show that the
        // two agree, up to the largest int.
        player->SetInt("MEMO_ITEMS_COUNT", c.stored);
        TMemoBoard& entered = Enter();
        EXPECT_EQ(entered.GetGemCount(), c.gems) << c.stored;
        manager.RemoveWidget(board.get());
        board.reset();
    }
}

TEST_F(MemoBoardTest, WithinOneBoardTheColoursStayAndAFreshStartShowsTheGemsOnTheirHoles)
{
    TMemoBoard& entered = Enter();
    std::vector<int> colours;
    for (int i = 0; i < TMemoBoard::kColourCount; ++i)
        colours.push_back(entered.GetGemType(i));
    std::vector<int> sorted = colours;
    std::sort(sorted.begin(), sorted.end());
    // The types are the numbers 1 to 7, each used once. The order depends on the seed, so it is
    // the sorted list that is compared.
    EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(entered.GetGemCount(), 2) << "a fresh profile starts with two gems";
    EXPECT_FALSE(entered.IsInMinigame());
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(entered.IsGemOnTarget(i)) << i;
        EXPECT_TRUE(entered.GetGemBody(i)->IsStopped());
    }
    EXPECT_FALSE(entered.GetAcceptButton()->IsActive()) << "until the crystal is in place";
    // A click on it, or beside it, shows nothing.
    BrioTest::FixedFont font;
    BrioTest::ScopedHintFont fontScope(&font);
    const BrioVector2 button = entered.GetAcceptButton()->GetPosition();
    // One click lands 40 pixels to the side and the other on the middle of the button. Neither may
    // open a message while the button is still off.
    for (const int dx : {40, 0}) {
        entered.MouseUp(static_cast<int>(button.x) + dx, static_cast<int>(button.y));
        EXPECT_FALSE(entered.IsMessageVisible()) << dx;
    }
    EXPECT_TRUE(entered.GetCrystalSlot());
    EXPECT_EQ(entered.GetHintCount(), 4) << "chink, crystal, launcher, exit";
    // Starting the screen a second time on the same board must neither draw new colours nor add
    // the hints again.
    entered.StartScreen();
    for (int i = 0; i < TMemoBoard::kColourCount; ++i)
        EXPECT_EQ(entered.GetGemType(i), colours[static_cast<std::size_t>(i)]);
    EXPECT_EQ(entered.GetHintCount(), 4) << "added once per board";
}

TEST_F(MemoBoardTest, TheDropRisesThenFallsFasterAndTheLandingShakesAndStartsPlay)
{
    TMemoBoard& entered = EnterRunning();
    // The two runs bracket the delay: the button is still off at about 0.95 s and on at about 1.05
    // s, which places the switch at 1 s.
    Run(0.95f);
    EXPECT_FALSE(entered.GetAcceptButton()->IsActive());
    Run(0.1f);
    ASSERT_TRUE(entered.GetAcceptButton()->IsActive()) << "1 s after the start of a two-gem stage";
    const float restY = entered.GetBoardBody()->GetPosition().y;
    entered.OnButtonDepress(TMemoBoard::kAcceptButtonId);
    // The y axis points down, so a negative gravity lifts the board. That gives the short rise
    // before the fall.
    EXPECT_EQ(BouncingBody::GetGravity(), -6.0f);
    EXPECT_FALSE(entered.GetAcceptButton()->IsActive());
    Run(0.2f);
    EXPECT_LT(entered.GetBoardBody()->GetPosition().y, restY) << "it rises first";
    Run(0.25f);
    EXPECT_EQ(BouncingBody::GetGravity(), 8.0f) << "0.4 s after the accept";
    // The fast fall 0.75 s later, before the landing: a board that rests where it stood lands
    // within a few frames of it.
    Run(0.65f);
    EXPECT_EQ(BouncingBody::GetGravity(), 8.0f) << "0.65 s later";
    // About 1.1 s have passed since the accept, and the fast fall is due at 0.4 + 0.75 = 1.15 s,
    // some three ticks away. Stepping singly and stopping at the first change catches the value 98
    // before the landing replaces it with 9.8. The limit of 12 ticks ends the loop if no change
    // comes.
    for (int ticks = 0; BouncingBody::GetGravity() == 8.0f && ticks < 12; ++ticks)
        Tick();
    EXPECT_EQ(BouncingBody::GetGravity(), 98.0f) << "0.75 s later";
    int steps = 0;
    while (!entered.IsPlayActive() && steps < 300) {
        Tick();
        ++steps;
    }
    ASSERT_TRUE(entered.IsPlayActive()) << "landed";
    EXPECT_EQ(BouncingBody::GetGravity(), 9.8f);
    // The body's position is its centre, so adding half its height gives the lower edge, which
    // must rest on the floor at 565.
    EXPECT_FLOAT_EQ(entered.GetBoardBody()->GetPosition().y + entered.GetBoardBody()->GetHalfHeight(), 565.0f);
    EXPECT_TRUE(entered.GetAcceptButton()->IsActive());
    EXPECT_TRUE(entered.GetResetButton()->IsActive());
    EXPECT_TRUE(entered.GetHoleObject(0)->IsActive());
    const Brio::Scene& scene = *entered.GetBoardScene();
    bool moved = false;
    // These 22 ticks are about 0.37 s, long enough for the shake to finish. A single frame away
    // from the origin proves that it happened, and the loop after it checks that the three clips
    // came back exactly to the origin.
    for (int i = 0; i < 22; ++i) {
        Tick();
        moved = moved || scene.GetClip("_root.shake1")->GetPosition() != BrioVector2(0.0f, 0.0f);
    }
    EXPECT_TRUE(moved) << "the landing shakes the clips";
    for (const char* shake : {"_root.shake1", "_root.shake2", "_root.shake3"})
        EXPECT_EQ(scene.GetClip(shake)->GetPosition(), BrioVector2(0.0f, 0.0f)) << shake << " 0.36 s after";
    // The target holes glimmer until their gem is back.
    for (int i = 0; i < entered.GetGemCount(); ++i)
        EXPECT_TRUE(entered.GetHoleObject(entered.GetTargetHole(i))->IsGlimmering());
}

TEST_F(MemoBoardTest, DropsSnapToFreeHolesAndTheLastCorrectOneWinsTheStage)
{
    TMemoBoard& entered = EnterRunning(3);
    Run(5.0f);
    DropAndLand();
    const BrioVector2 centre = entered.GetBoardCentre();
    // The points are taken from the board's centre after the landing, because the holes move with
    // the board.
    const auto hole = [&](int j) {
        return BrioVector2(centre.x + static_cast<float>(TMemoBoard::kHoles[static_cast<std::size_t>(j)].mX),
                           centre.y + static_cast<float>(TMemoBoard::kHoles[static_cast<std::size_t>(j)].mY));
    };
    // This looks for the first hole that is not the target of any of the three gems. There are
    // more holes than gems, so one is found and the -1 is not reached.
    const int wrongHole = [&] {
        for (int j = 0; j < TMemoBoard::kHoleCount; ++j) {
            bool target = false;
            for (int i = 0; i < 3; ++i)
                target = target || entered.GetTargetHole(i) == j;
            if (!target)
                return j;
        }
        return -1;
    }();

    struct Case {
        const char* what;
        int gem;
        BrioVector2 point;
        bool snapped;     // stopped on the point
        bool lastInTree;  // its node moved to the end of the gems
    };
    // The cases run in this order on one board and build on each other. Gem 0 is put on its target
    // first, so gem 1 dropped on the same point finds the hole covered and falls. The last case
    // shows that a free hole holds a gem even when it is the wrong one.
    const Case cases[] = {
        {"on its target", 0, entered.GetTargetPoint(0), true, false},
        {"on a hole another gem covers", 1, entered.GetTargetPoint(0), false, true},
        {"outside every hole", 1, BrioVector2(400.0f, 200.0f), false, true},
        {"on a wrong free hole", 1, hole(wrongHole), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DragGemTo(c.gem, c.point);
        EXPECT_FALSE(entered.GetDraggedGem());
        const auto& body = entered.GetGemBody(c.gem);
        EXPECT_EQ(body->IsStopped(), c.snapped);
        if (c.snapped) {
            EXPECT_EQ(body->GetPosition(), c.point);
        }
        // A gem that found no hole is moved to the end of the gems' tree, while a gem that snapped
        // is not expected to have moved there.
        const auto& tree = entered.GetGemsTree();
        if (c.lastInTree) {
            EXPECT_EQ(tree->GetChild(tree->GetChildCount() - 1), entered.GetGemNode(c.gem));
        }
        EXPECT_TRUE(entered.IsPlayActive());
        // A gem that fell is still moving. The next case picks a gem and judges free holes by
        // where the others lie, so it has to start from gems at rest.
        while (!GemsAtRest())
            Tick();
    }
    EXPECT_TRUE(entered.IsGemOnTarget(0));
    EXPECT_FALSE(entered.GetHoleObject(entered.GetTargetHole(0))->IsGlimmering()) << "its hole is filled";

    // The other two back on their holes: the last drop wins at once.
    DragGemTo(1, entered.GetTargetPoint(1));
    // Gem 0 and now gem 1 are home, but gem 2 is not, so play goes on. The win comes only with the
    // drop that completes the set.
    EXPECT_TRUE(entered.IsPlayActive());
    DragGemTo(2, entered.GetTargetPoint(2));
    EXPECT_FALSE(entered.IsPlayActive()) << "won without the accept button";
    EXPECT_EQ(entered.GetGemCount(), 4) << "the next stage's gem";
    EXPECT_TRUE(entered.IsLastStageWon());
    // The tree's nodes are moved about by the drops above and the new stage adds another, so the
    // count guards against a gem being listed twice.
    EXPECT_EQ(entered.GetGemsTree()->GetChildCount(), 4) << "each gem once";
    EXPECT_TRUE(entered.GetPendingRestart());
    EXPECT_EQ(Count("stats.OnCorrectMove"), 1);
}

TEST_F(MemoBoardTest, TheFirstWrongCheckIsFreeAndEachLaterOneIsReported)
{
    TMemoBoard& entered = EnterRunning(2);
    Run(1.0f);
    DropAndLand();
    EXPECT_EQ(entered.GetFreeWrongChecks(), 1);
    for (int check = 1; check <= 3; ++check) {
        // While play is on, the same button checks the board instead of dropping it. The free
        // check uses up the allowance, so after checks 1, 2 and 3 the log holds 0, 1 and 2
        // reports, and play continues after each of them.
        entered.OnButtonDepress(TMemoBoard::kAcceptButtonId);
        EXPECT_EQ(Count("stats.OnIncorrectMove"), check - 1) << "check " << check;
        EXPECT_TRUE(entered.IsPlayActive());
    }
}

TEST_F(MemoBoardTest, StagesGrowByOneGemWithTheNextColourAndTheFourthFinishes)
{
    TMemoBoard& entered = EnterRunning(2);
    std::vector<int> colours;
    for (int i = 0; i < 4; ++i)
        colours.push_back(entered.GetGemType(i));
    for (int gems = 2; gems <= 4; ++gems) {
        SCOPED_TRACE(gems);
        // The wait covers the accept delay with some margin: 1 s on the two-gem stage and 5 s on
        // the later ones.
        Run(gems > 2 ? 5.5f : 1.0f);
        ASSERT_EQ(entered.GetGemCount(), gems);
        DropAndLand();
        for (int i = 0; i < gems; ++i)
            DragGemTo(i, entered.GetTargetPoint(i));
        EXPECT_FALSE(entered.IsPlayActive());
        EXPECT_EQ(entered.GetGemsTree()->GetChildCount(), entered.GetGemCount()) << "each gem node once";
        if (gems < 4) {
            EXPECT_EQ(entered.GetGemCount(), gems + 1);
            // The colours were drawn when the board was made, and a new gem takes the next one in
            // that order. After the two-gem stage, gem 2 must have the third colour noted at the
            // start.
            EXPECT_EQ(entered.GetGemType(gems), colours[static_cast<std::size_t>(gems)]);
            Run(5.1f);
            EXPECT_TRUE(entered.GetGemBody(0)->IsStopped());
        }
    }
    // The last win decides the game, but its end runs 3 s later. Until then the board does not
    // count as ended, and the exit opens with that end.
    EXPECT_FALSE(entered.IsMinigameEnded());
    Run(3.1f);
    EXPECT_TRUE(entered.IsMinigameEnded()) << "3 s after the finish";
    EXPECT_TRUE(entered.GetExitObject()->IsActive());
    EXPECT_FALSE(entered.IsInMinigame());
    EXPECT_EQ(Count("stats.OnStageSolved"), 3) << "two stages and the end";
    EXPECT_EQ(Count("stats.OnMinigameSolved"), 1);

    // Drawn at every stage with each gem once; no drag leaves the dragging clip empty.
    Brio::Graphics g;
    entered.Draw(g);
    EXPECT_FALSE(entered.GetBoardScene()->GetClip("_root.DraggingItem")->GetContent());
    EXPECT_FALSE(entered.GetBoardScene()->GetClip("_root.Spider2")->GetContent());
    EXPECT_EQ(entered.GetBoardScene()->GetClip("_root.MemoItems")->GetContent(), entered.GetGemsTree());
}

TEST_F(MemoBoardTest, TheResetKeepsTheHolesAndShowsTheGemsAgain)
{
    TMemoBoard& entered = EnterRunning(2);
    Run(1.0f);
    std::vector<int> holes;
    for (int i = 0; i < 2; ++i)
        holes.push_back(entered.GetTargetHole(i));
    DropAndLand();
    entered.OnButtonDepress(TMemoBoard::kResetButtonId);
    EXPECT_FALSE(entered.IsPlayActive());
    // The show hides and reveals the picture and leaves the node in place, so visibility is read
    // from the node's renderable.
    const auto image = boost::dynamic_pointer_cast<Brio::TImageRenderable>(entered.GetGemNode(0)->GetRenderable());
    ASSERT_TRUE(image);
    bool hidden = false;
    // The 150 ticks are 2.5 s, enough for both the hiding and the reveal. The hidden state is a
    // passing one, so it is gathered on every tick and not looked for at the end.
    for (int i = 0; i < 150; ++i) {
        Tick();
        hidden = hidden || !image->IsVisible();
    }
    EXPECT_TRUE(hidden) << "the restart hides the gems for the appear show";
    EXPECT_TRUE(image->IsVisible()) << "the appear show reveals them";
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(entered.GetTargetHole(i), holes[static_cast<std::size_t>(i)]) << "the same holes";
        EXPECT_TRUE(entered.IsGemOnTarget(i));
    }
    // Unlike a wrong check, a reset is reported at once as a failed stage.
    EXPECT_EQ(Count("stats.OnStageFailed"), 1);
}

TEST_F(MemoBoardTest, SkipFliesTheMisplacedGemsHomeOrDropsThePendingRestart)
{
    {
        TMemoBoard& entered = EnterRunning(3);
        Run(5.0f);
        DropAndLand();
        // The skip comes with the gems scattered. They are home after half a second, but the end
        // needs about 3 s more, so the exit state is checked in two steps.
        entered.SkipMinigame();
        EXPECT_FALSE(entered.IsInMinigame());
        Run(0.55f);
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(entered.IsGemOnTarget(i)) << "gem " << i << " flown home in 0.5 s";
        Run(3.5f);
        EXPECT_TRUE(entered.IsMinigameEnded());
        EXPECT_GE(Count("stats.OnMinigameFailed"), 1);
        manager.RemoveWidget(board.get());
        board.reset();
    }
    // The first board saved itself as ended when it was removed, so the keys are written again
    // here. This time the skip comes after a win, while the next stage is waiting to start. The 6
    // s outlast that wait, and play must still be off.
    TMemoBoard& entered = EnterRunning(2);
    Run(1.0f);
    DropAndLand();
    DragGemTo(0, entered.GetTargetPoint(0));
    DragGemTo(1, entered.GetTargetPoint(1));
    ASSERT_TRUE(entered.GetPendingRestart());
    entered.SkipMinigame();
    Run(6.0f);
    EXPECT_TRUE(entered.IsMinigameEnded());
    EXPECT_FALSE(entered.IsPlayActive()) << "the restart did not run";
}

TEST_F(MemoBoardTest, ProgressKeysGoToTheProfileOnRemovalAndGiveTheReEntry)
{
    {
        TMemoBoard& fresh = Enter();
        // Nothing is saved while the board is open: the keys appear on its removal. The default
        // values passed to the reads below differ from the expected ones, so a key that was never
        // written fails the test.
        EXPECT_FALSE(player->GetBool("MEMO_SAVED", false));
        (void)fresh;
        manager.RemoveWidget(board.get());
        board.reset();
        EXPECT_TRUE(player->GetBool("MEMO_SAVED", false));
        EXPECT_EQ(player->GetInt("MEMO_ITEMS_COUNT", 0), 2);
        EXPECT_FALSE(player->GetBool("MEMO_IN_MINIGAME", true));
    }
    // Saved with three gems, neither running nor ended: running.
    player->SetBool("MEMO_IN_MINIGAME", false);
    // Three gems mean the first stage was won, which the board takes as a running game even though
    // the running flag is false.
    player->SetInt("MEMO_ITEMS_COUNT", 3);
    player->SetBool("MEMO_HIDDEN_CRYSTAL_FOUND", true);
    TMemoBoard& running = Enter();
    EXPECT_TRUE(running.IsInMinigame());
    EXPECT_EQ(running.GetGemCount(), 3);
    EXPECT_FALSE(running.GetAcceptButton()->IsActive());
    Run(4.9f);
    EXPECT_FALSE(running.GetAcceptButton()->IsActive());
    Run(0.2f);
    EXPECT_TRUE(running.GetAcceptButton()->IsActive()) << "5 s for three gems";
    manager.RemoveWidget(board.get());
    board.reset();

    // Ended: the end replayed, the exit open about 3 s after the start.
    player->SetBool("MEMO_MINIGAME_ENDED", true);
    // The earlier board wrote its keys when it was removed, so the ended flag had to be set after
    // that. Such a board does not open its exit on entry but goes through the end again first.
    TMemoBoard& ended = Enter();
    EXPECT_FALSE(ended.IsInMinigame());
    EXPECT_FALSE(ended.GetExitObject()->IsActive());
    Run(3.1f);
    EXPECT_TRUE(ended.IsMinigameEnded());
    EXPECT_TRUE(ended.GetExitObject()->IsActive());
}

TEST_F(MemoBoardTest, TheCrystalPathLeadsToTheLaunch)
{
    TMemoBoard& entered = Enter();
    ASSERT_TRUE(entered.GetCrystalSlot());
    // This item has no name, so the slot turns it down: the item stays with the caller and no
    // launcher appears. The slot accepts the item by its name, HiddenCrystal.
    boost::shared_ptr<Brio::Item> other = boost::make_shared<Brio::Item>();
    EXPECT_EQ(entered.UseOnCrystalSlot(*entered.GetCrystalSlot(), other), Brio::USE_NOT_HANDLED);
    EXPECT_TRUE(other);
    EXPECT_FALSE(entered.GetLauncher());
    boost::shared_ptr<Brio::Item> crystal = boost::make_shared<Brio::Item>();
    crystal->SetName("HiddenCrystal");
    EXPECT_EQ(entered.UseOnCrystalSlot(*entered.GetCrystalSlot(), crystal), Brio::USE_CORRECT);
    EXPECT_FALSE(entered.GetCrystalSlot()->IsActive());
    ASSERT_TRUE(entered.GetLauncher());
    entered.LaunchBoardGame(*entered.GetLauncher());
    EXPECT_TRUE(entered.IsInMinigame());
    EXPECT_TRUE(entered.IsCrystalFound());
    // After a launch by hand the button is on at once, whereas a running board restored from the
    // profile first waits out its delay.
    EXPECT_TRUE(entered.GetAcceptButton()->IsActive());
    EXPECT_TRUE(entered.IsAcceptCloseUp()) << "the launch tutorial of a new player";
    EXPECT_NE(FindInLog(app.log, "stats."), -1);
}

TEST_F(MemoBoardTest, TutorialsComeOnceAtTheirMoments)
{
    TMemoBoard& entered = EnterRunning(2, false);
    Run(1.0f);
    entered.OnButtonDepress(TMemoBoard::kAcceptButtonId);
    // The tutorial is marked as shown when the board is dropped, before its message can be seen.
    // The message follows at 1.4 s, between the two runs below.
    EXPECT_TRUE(entered.IsPickupTutorialShown());
    Run(1.35f);
    EXPECT_FALSE(entered.IsMessageVisible());
    Run(0.1f);
    EXPECT_TRUE(entered.IsMessageVisible()) << "1.4 s after the drop";
    // It waits for no click and lies below the board, clear of the reset button over it.
    const Brio::BrioVector2 reset = entered.GetResetButton()->GetPosition();
    // The second value of the rectangle is its top. The button's position is its centre, so half
    // its height is added to get its lower edge, and the message must start below that.
    EXPECT_GT(entered.GetMessageRect()[1], reset.y + static_cast<float>(entered.GetResetButton()->GetHeight()) / 2.0f);
    entered.CloseMessage();
    while (!(entered.IsPlayActive() && GemsAtRest()))
        Tick();
    EXPECT_FALSE(entered.IsMessageVisible()) << "once";
    // The gem goes into the hole of gem 1, which is wrong for it. It takes a hole but does not win
    // the stage, so the check tutorial can follow.
    DragGemTo(0, entered.GetTargetPoint(1));
    EXPECT_TRUE(entered.IsTutorialShowing()) << "the check tutorial at the first drop into any hole";
    EXPECT_TRUE(entered.IsAcceptCloseUp());
    EXPECT_TRUE(entered.ShowHint()) << "the hint circles the accept button meanwhile";
    // The two tutorials form a chain: the end of the check tutorial switches the accept button
    // off, and the end of the reset tutorial switches it on again and marks the game as completed.
    // Calling the two handlers in this order stands for the player going through both.
    entered.OnVerifyTutorialDone();
    EXPECT_FALSE(entered.IsTutorialShowing());
    EXPECT_FALSE(entered.GetAcceptButton()->IsActive());
    entered.OnResetTutorialDone();
    EXPECT_TRUE(Brio::IsGameCompleted("MemoGame"));
    EXPECT_TRUE(entered.GetAcceptButton()->IsActive());
}

// The check tutorial ends on the accept button, which a won stage switches off: the drop that
// wins the stage shows none, and the next stage's first drop brings it.
TEST_F(MemoBoardTest, ADropThatWinsTheStageLeavesTheCheckTutorialToALaterDrop)
{
    TMemoBoard& entered = EnterRunning(2, false);
    Run(1.0f);
    DropAndLand();
    entered.CloseMessage();
    Run(0.5f);
    // The second gem landed on its own hole: putting the first back wins the stage.
    entered.GetGemBody(1)->SetPositionVec(entered.GetTargetPoint(1));
    entered.GetGemBody(1)->Stop();
    ASSERT_TRUE(entered.IsGemOnTarget(1));
    DragGemTo(0, entered.GetTargetPoint(0));
    EXPECT_FALSE(entered.IsPlayActive()) << "won";
    EXPECT_FALSE(entered.IsTutorialShowing());
    EXPECT_FALSE(entered.IsAcceptCloseUp()) << "no close-up on the switched-off button";
    EXPECT_FALSE(entered.IsMessageVisible());

    Run(5.1f);
    ASSERT_EQ(entered.GetGemCount(), 3);
    DropAndLand();
    // A gem whose hole no other gem lies over, put back.
    const auto covered = [&](int gem) {
        const BrioVector2 p = entered.GetTargetPoint(gem);
        for (int other = 0; other < entered.GetGemCount(); ++other) {
            const Brio::Rect r = entered.GetGemBody(other)->GetRect();
            if (other != gem && p.x >= r.mX && p.x <= r.mX + r.mWidth && p.y >= r.mY && p.y <= r.mY + r.mHeight)
                return true;
        }
        return false;
    };
    int gem = 0;
    while (gem < entered.GetGemCount() && covered(gem))
        ++gem;
    // Without this check a board with no open target would pass on an index one past the last gem.
    ASSERT_LT(gem, entered.GetGemCount());
    DragGemTo(gem, entered.GetTargetPoint(gem));
    ASSERT_TRUE(entered.IsGemOnTarget(gem));
    // With three gems one correct drop is not a win, so the accept button stays on and the
    // tutorial has something to point at.
    ASSERT_TRUE(entered.IsPlayActive());
    EXPECT_TRUE(entered.IsTutorialShowing()) << "the first drop of the next stage";
    EXPECT_TRUE(entered.IsAcceptCloseUp());
    EXPECT_TRUE(entered.GetAcceptButton()->IsActive());
    entered.OnVerifyTutorialDone();
    entered.OnResetTutorialDone();
    EXPECT_TRUE(Brio::IsGameCompleted("MemoGame"));
}

TEST_F(MemoBoardTest, AQuitRequestDuringADragLetsTheGemFall)
{
    TMemoBoard& entered = EnterRunning(2);
    Run(1.0f);
    DropAndLand();
    entered.OnButtonDepress(TMemoBoard::kFirstGemButton);
    ASSERT_TRUE(entered.GetDraggedGem());
    // The request ends the drag without looking for a hole: the gem is let go and must be moving
    // again afterwards.
    entered.OnQuitAsked();
    EXPECT_FALSE(entered.GetDraggedGem());
    EXPECT_FALSE(entered.GetGemBody(0)->IsStopped()) << "it falls";
}

TEST_F(MemoBoardTest, ClosingWhileTheGameRunsReportsItUnsolved)
{
    TMemoBoard& entered = EnterRunning(2);
    Run(1.0f);
    entered.Close();
    EXPECT_EQ(Count("stats.OnMinigameFailed"), 1);
    // The failure is logged during the call to Close itself, while leaving the screen takes some
    // updates more.
    Run(1.0f);
    EXPECT_NE(FindInLog(app.log, "app.PopScreenDeferred"), -1);
}

// A location save of the board meets the handlers of its objects (the chink, the exit, the
// crystal slot, the launcher, the accept and reset buttons with their hover glows): at each
// moment they are pending the save writes every one by its name and reads back.
TEST_F(MemoBoardTest, ASaveAtEachMomentWritesEveryHandlerByNameAndReadsBack)
{
    struct Moment {
        const char* name;
        std::function<void()> reach;
    };
    // The order counts, because the profile is shared and each removal saves the board. The first
    // two moments need a board that was never launched, and the first leaves the profile in that
    // state. The other two write their own running game through EnterRunning.
    const Moment moments[] = {
        {"the crystal hidden", [this] { Enter(); }},
        {"the crystal in its slot",
         [this] {
             TMemoBoard& entered = Enter();
             boost::shared_ptr<Brio::Item> crystal = boost::make_shared<Brio::Item>();
             crystal->SetName("HiddenCrystal");
             ASSERT_EQ(entered.UseOnCrystalSlot(*entered.GetCrystalSlot(), crystal), Brio::USE_CORRECT);
             ASSERT_TRUE(entered.GetLauncher());
         }},
        {"the board game waiting for the drop",
         [this] {
             EnterRunning(2);
             Run(1.0f);
         }},
        {"the gems scattered", [this] {
             EnterRunning(3);
             Run(1.0f);
             DropAndLand();
         }}};
    for (const Moment& moment : moments) {
        SCOPED_TRACE(moment.name);
        moment.reach();
        ASSERT_TRUE(board);
        // The counter is not reset for this save, so it is read before and compared afterwards; a
        // rise means a handler was written without a known name.
        const std::size_t unnamed = Brio::GetUnmatchedCallbackCount();
        // A handler that cannot be saved is also reported on the standard output. Capturing starts
        // just before the save and ends right after it, so the text searched belongs to this save
        // alone.
        testing::internal::CaptureStdout();
        const bool written = board->SaveLocationState();
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(written);
        EXPECT_EQ(Brio::GetUnmatchedCallbackCount(), unnamed);
        EXPECT_THAT(printed, testing::Not(testing::HasSubstr("Saving boost::function failed")));
        EXPECT_TRUE(board->LoadLocationState());
        manager.RemoveWidget(board.get());
        board.reset();
    }
}

} // namespace

TEST_F(MemoBoardTest, TheAppearShowSpiralsAStarIntoEachGemThenSparklesAndGlows)
{
    TMemoBoard& entered = EnterRunning(3);
    // The three-gem stage begins with an appear show of its own. Waiting for it to pass keeps its
    // stars and glows out of the counts below.
    Run(5.5f);
    entered.ClearGlows();
    entered.ClearGlows();  // harmless with none shown
    Brio::noxParticleManager& particles = *entered.GetParticleManager();
    // The count of effects must start from nothing, since the checks below compare with exactly 3
    // and at least 9.
    particles.KillAll();
    particles.Update(0.0f);
    const Brio::ClipPtr root = entered.GetBoardScene()->GetRoot();
    const int clips = root->GetChildCount();
    entered.HideGems();
    entered.PlayGemsAppear("PARTICLE_CRYSTALS_APPEAR");
    EXPECT_EQ(root->GetChildCount(), clips + 3) << "a star for each gem";
    EXPECT_EQ(particles.GetCount(), 3);
    // The glow clips are named after the gem's type, 1 to 7, and not after its index, so the type
    // has to be looked up for each gem.
    const auto glow = [&](int gem) {
        return entered.GetBoardScene()->GetContentAs<Brio::TFaderInf>("_root.Glow" +
                                                                      std::to_string(entered.GetGemType(gem)) + ".glow");
    };
    ASSERT_TRUE(glow(0));
    EXPECT_FALSE(glow(0)->IsRunning());
    // After a second the show has passed from the stars to the sparkles. The star clips have left
    // the root, which is back to its former count, and three gems with three sparkles each give
    // the 9.
    Run(1.05f);
    EXPECT_EQ(root->GetChildCount(), clips) << "the stars have gone";
    EXPECT_GE(particles.GetCount(), 9) << "three sparkles on each of the three gems";
    const auto image = boost::dynamic_pointer_cast<Brio::TImageRenderable>(entered.GetGemNode(2)->GetRenderable());
    EXPECT_TRUE(image->IsVisible());
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(glow(i)->IsRunning()) << "the glow of gem " << i;
    entered.ClearGlows();
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(glow(i)->IsRunning());
}

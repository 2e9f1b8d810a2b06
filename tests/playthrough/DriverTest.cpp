// The driver that plays the real game: it starts the program on the built Game.pak, reaches the
// end of the loading thread, plays test screens through a player's input, fails with the names
// that are there, repeats its frames, records messages and the exit status.
#include "support/game/PlayDriver.h"

#include "framework/core/System.h"
#include "framework/core/UserFolder.h"
#include "framework/profiles/ProfileManager.h"
#include "framework/graphics/Color.h"
#include "framework/graphics/Graphics.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/ActiveObject.h"
#include "framework/scene/Clip.h"
#include "framework/scene/ObjectsContainer.h"
#include "framework/scene/Scene.h"
#include "framework/scene/WidgetContent.h"
#include "framework/widgets/ButtonEx.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/core/GamesBase.h"
#include "game/core/MinigameSolution.h"
#include "game/core/TakeUseGamesBase.h"
#include "game/items/Inventory.h"
#include "game/items/Item.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>

using BrioTest::Aim;
using BrioTest::PlayDriver;
using BrioTest::PlayFailure;
using testing::HasSubstr;
namespace keys = platform::keys;

namespace {

// Things to click, each drawn; and things a player cannot see: one under a lid, one faded out,
// one off the screen, and one whose left part a lid covers.
const char* const kScene = R"(<?xml version="1.0"?>
<scene>
  <root>
    <clip name="Panel" transx="512" transy="300">
      <FilledRect name="Face" width="300" height="120" color="0xFF506070"/>
      <clip name="Ok" transx="0" transy="20">
        <FilledRect name="Face" width="120" height="40" color="0xFFC08040"/>
      </clip>
    </clip>
    <clip name="Light1" transx="200" transy="600"><FilledRect name="Face" width="50" height="50" color="0xFF808020"/></clip>
    <clip name="Light2" transx="400" transy="600"><FilledRect name="Face" width="50" height="50" color="0xFF808020"/></clip>
    <clip name="Light3" transx="600" transy="600"><FilledRect name="Face" width="50" height="50" color="0xFF808020"/></clip>
    <clip name="Mark" transx="900" transy="100"><FilledRect name="Face" width="20" height="20" color="0xFFFFFFFF"/></clip>
    <clip name="Hidden" transx="150" transy="300"><FilledRect name="Face" width="60" height="60" color="0xFF3080C0"/></clip>
    <clip name="Lid" transx="150" transy="300"><FilledRect name="Face" width="80" height="80" color="0xFF804020"/></clip>
    <clip name="Faded" transx="150" transy="450"><FilledRect name="Face" width="60" height="60" color="0x30FFFFFF"/></clip>
    <clip name="Away" transx="1100" transy="450"><FilledRect name="Face" width="60" height="60" color="0xFFFFFFFF"/></clip>
    <clip name="Peeking" transx="850" transy="450"><FilledRect name="Face" width="60" height="60" color="0xFF30C080"/></clip>
    <clip name="HalfLid" transx="830" transy="450"><FilledRect name="Face" width="60" height="80" color="0xFF804020"/></clip>
  </root>
</scene>
)";

// Widget ids share one number space on a screen: 4242 for the Ok button, 5000 to 5002 for the
// puzzle's lights, 6000 for the HUD's skip button. ButtonDepress tells buttons apart by these
// ranges alone, so keep them from overlapping. The number 4242 also stands spelled out in the
// failure texts that the tests below expect.
constexpr int kOkId = 4242;
constexpr int kLightId = 5000;

// A game screen of the test: a scene with buttons over its clips, a box that moves with time,
// and a record of the clicks, keys and text it took.
class DriverTestScreen : public Brio::GamesBase {
public:
    explicit DriverTestScreen(const std::string& scenePath) : GamesBase(Brio::GetGameApp())
    {
        // Shown at once, without the fade overlay its HUD gives it.
        SetOverlayImage(nullptr);
        // The scene has to be loaded before AddButton runs, since AddButton puts its button into a
        // clip found by path in this scene. GamesBase and this class share the one scene: SetScene
        // hands it over, and mOwnScene keeps it at hand for Draw and the key handlers.
        mOwnScene = Brio::Scene::Create();
        mOwnScene->LoadFile(scenePath);
        SetScene(mOwnScene);
        ok = AddButton("_root.Panel.Ok", kOkId, 120, 40);
    }

    const char* GetClassName() const override { return "DriverTestScreen"; }
    // Notes the id together with the mouse button, 0 for left and 1 for right, before the base
    // class handles the release, so a test can compare the whole sequence of clicks at once.
    void ButtonDepress(int id, int button) override
    {
        clicks.push_back({id, button});
        GamesBase::ButtonDepress(id, button);
    }
    void KeyDown(int key) override
    {
        keysDown.push_back(key);
        // Three letters let a test set something off from inside the game through an ordinary key
        // press: M shows a message, L looks up a clip and a scene variable that the scene lacks, Q
        // closes the screen. Other keys, such as K, are only recorded and passed on, so tests use
        // them as harmless input.
        switch (key) {
        case 'M': Brio::ReportNotInBuild("TLocationA"); break;
        case 'L': mOwnScene->GetClip("_root.Panel.Cancel"); mOwnScene->FindVar("PanelWidth"); break;
        case 'Q': CloseScreen(); break;
        default: break;
        }
        GamesBase::KeyDown(key);
    }
    // Characters arrive apart from key presses: Enter shows up in keysDown and also here as a
    // carriage return, while a pressed K adds nothing to the text.
    void KeyChar(wchar_t character) override { typed += character; }
    void UpdateTime(float dt) override
    {
        GamesBase::UpdateTime(dt);
        // The box moves 240 units a second, which is 4 units in a frame of 1/60 s. Once past 900
        // it goes back by 800, so 904 becomes 104 and the overshoot is kept. Its place depends
        // only on the summed time steps, which lets two runs of one script draw equal frames.
        mBoxX += 240.0f * dt;
        if (mBoxX > 900.0f)
            mBoxX -= 800.0f;
    }
    void Draw(Brio::Graphics& g) override
    {
        GamesBase::Draw(g);
        // An opaque fill of the full 1024 x 768 screen covers whatever the base class has just
        // drawn. The box, the scene and the texts then go on top in that order.
        g.SetColor(Brio::Color(40, 60, 90));
        g.FillRect(0.0f, 0.0f, 1024.0f, 768.0f);
        g.SetColor(Brio::Color(220, 180, 40));
        g.FillRect(mBoxX, 100.0f, 64.0f, 64.0f);
        mOwnScene->Draw(g);
        const std::shared_ptr<Brio::ResourceManager> resources = Brio::System::GetResourceManager();
        g.SetFont(resources ? resources->GetFont("FONT_DEFAULT").get() : nullptr);
        // Lines start at 400 and lie 40 apart, so the nine texts of the recording test end at 720,
        // still inside the screen's height of 768.
        float y = 400.0f;
        for (const auto& [text, alpha] : texts) {
            g.SetColor(Brio::Color(255, 255, 255, alpha));
            g.DrawString(text, 100.0f, y, 2, nullptr);
            y += 40.0f;
        }
    }

    // Kept public so that tests can hide the button, or let it take clicks while hidden, without
    // going through the scene.
    boost::shared_ptr<Brio::ButtonEx> ok;
    // Drawn each frame in the default font, with their alpha.
    std::vector<std::pair<std::wstring, int>> texts;
    // (id, mouse button) of each button released.
    std::vector<std::pair<int, int>> clicks;
    std::vector<int> keysDown;
    std::wstring typed;

protected:
    // A button of the screen centred on the clip.
    boost::shared_ptr<Brio::ButtonEx> AddButton(const std::string& clipPath, int id, int width, int height)
    {
        // The button gets only a size here; its place on the screen comes from the clip that holds
        // its controller. AddWidget is given a bare pointer, so mButtons keeps the button alive as
        // long as the screen.
        auto button = boost::make_shared<Brio::ButtonEx>(id, this);
        button->SetBounds(0, 0, width, height);
        AddWidget(button.get());
        const auto controller = boost::make_shared<Brio::TWidgetControler>(button);
        // The button is not drawn itself. What the player sees is the clip's own rectangle, and
        // the sizes passed in match those rectangles: 120 x 40 for Ok, 50 x 50 for a light.
        controller->SetDrawWidget(false);
        mOwnScene->SetClipContent(clipPath, controller);
        mButtons.push_back(button);
        return button;
    }

    boost::shared_ptr<Brio::Scene> mOwnScene;
    std::vector<boost::shared_ptr<Brio::ButtonEx>> mButtons;
    float mBoxX = 100.0f;
};

// The HUD of the puzzle: a scene whose finish/skip button slides in after a second.
class SkipHud : public Brio::TMenuIntereface {
public:
    // The listener receives the skip button's clicks. sHudScenePath must already name a written
    // file when a HUD is made, and the button starts hidden until Tick has counted a full second.
    explicit SkipHud(Brio::ButtonListener* listener) : scene(Brio::Scene::Create())
    {
        scene->LoadFile(sHudScenePath);
        button = boost::make_shared<Brio::ButtonEx>(kSkipId, listener);
        button->SetBounds(0, 0, 90, 30);
        button->SetVisible(false);
        scene->SetClipContent("_root.MinigameEndButt.ButtonClip.Button",
                              boost::make_shared<Brio::TWidgetControler>(button));
    }

    boost::shared_ptr<Brio::Scene> GetScene() const override { return scene; }
    // Visibility is worked out afresh on each tick from the time added up so far, so hiding the
    // button from outside would last only until the next tick.
    void Tick(float dt) override
    {
        shownFor += dt;
        button->SetVisible(shownFor >= 1.0f);
    }

    static constexpr int kSkipId = 6000;
    // Static because the spawner's Create is handed the screen and nothing else, so the path
    // cannot come in as an argument. The fixture's constructor sets it anew for each test.
    static std::string sHudScenePath;
    boost::shared_ptr<Brio::Scene> scene;
    boost::shared_ptr<Brio::ButtonEx> button;
    float shownFor = 0.0f;
};
std::string SkipHud::sHudScenePath;

// Hands a SkipHud to the screen that asks for one. The screen itself is passed on as the button's
// listener, which is how a click on skip ends up in LightsPuzzle::ButtonDepress.
class SkipHudSpawner : public Brio::TMenuSpawner {
public:
    boost::shared_ptr<Brio::TMenuIntereface> Create(Brio::GamesBase& screen) override
    {
        last = boost::make_shared<SkipHud>(&screen);
        return last;
    }
    boost::shared_ptr<SkipHud> last;
};

// Three lights to switch on, each click lit and then busy for a few frames; its solver names
// the lights still off. It leaves when all are on, or when skipped through its HUD.
class LightsPuzzle : public DriverTestScreen, public Brio::IMinigameSolution {
public:
    explicit LightsPuzzle(const std::string& scenePath) : DriverTestScreen(scenePath)
    {
        // Clips are numbered from 1 and ids from 0: _root.Light1 gets id 5000 and _root.Light3
        // gets 5002.
        for (int i = 0; i < 3; ++i)
            AddButton("_root.Light" + std::to_string(i + 1), kLightId + i, 50, 50);
        // The HUD's button has to join this screen's widgets to be clickable. With another kind of
        // HUD, or none, the cast gives null and the puzzle simply has no skip button.
        if (auto* hud = dynamic_cast<SkipHud*>(GetHud().get()))
            AddWidget(hud->button.get());
    }

    const char* GetClassName() const override { return "LightsPuzzle"; }
    void ButtonDepress(int id, int button) override
    {
        // A light's id maps to its index by subtraction, so 5002 switches on lit[2]. A click that
        // comes while the puzzle is busy changes no light, though it is still recorded by the call
        // at the end.
        if (id >= kLightId && id < kLightId + 3 && mBusy <= 0.0f) {
            lit[id - kLightId] = true;
            // Busy for 0.1 s, about six frames at 60 a second. UpdateTime counts it down, and
            // IsReadyForMove tells the solver's caller when it is over.
            mBusy = 0.1f;
            if (lit[0] && lit[1] && lit[2])
                CloseScreen();
        }
        if (id == SkipHud::kSkipId) {
            skipped = true;
            CloseScreen();
        }
        DriverTestScreen::ButtonDepress(id, button);
    }
    void UpdateTime(float dt) override
    {
        DriverTestScreen::UpdateTime(dt);
        // The value goes on falling below zero between clicks. That does no harm, because only its
        // sign is read and the next lit light sets it back to 0.1.
        mBusy -= dt;
    }

    // Built from the present state on each call rather than kept as a fixed list: with the first
    // light on it returns Light2 and Light3, and with all three on it returns an empty list. Each
    // move carries only the clip path to click.
    std::vector<Brio::sMinigameMove> GetSolution() const override
    {
        std::vector<Brio::sMinigameMove> moves;
        for (int i = 0; i < 3; ++i) {
            if (lit[i])
                continue;
            Brio::sMinigameMove move;
            move.at.name = "_root.Light" + std::to_string(i + 1);
            moves.push_back(move);
        }
        return moves;
    }
    // This is the same condition ButtonDepress checks, and the two must stay alike: a move made
    // when this returns true would otherwise be dropped as a click during the busy time.
    bool IsReadyForMove() const override { return mBusy <= 0.0f; }

    bool lit[3] = {false, false, false};
    bool skipped = false;

private:
    float mBusy = 0.0f;
};

// A room with a key lying in it and a door that takes items, made when the screen first comes
// on top (its objects' hit widgets join the screen's widget manager).
class KeyAndDoorRoom : public Brio::TakeUseGamesBase {
public:
    // Only the path is stored here. Loading the scene and making the objects wait for OnBecameTop.
    explicit KeyAndDoorRoom(std::string scenePath)
        : TakeUseGamesBase(Brio::GetGameApp()), mScenePath(std::move(scenePath))
    {
        SetOverlayImage(nullptr);
    }

    const char* GetClassName() const override { return "KeyAndDoorRoom"; }
    void OnBecameTop() override
    {
        TakeUseGamesBase::OnBecameTop();
        // The screen can come on top more than once. The key doubles as the mark that the room is
        // already built, so a second visit neither loads the scene again nor adds a second key and
        // door.
        if (key)
            return;
        mRoom.scene->LoadFile(mScenePath);
        SetCurrentSubGame(&mRoom);
        // The room draws its objects and the inventory where its clips are.
        mRoom.scene->ReplaceClipContent("_root.Items", mRoom.container, "Items", false);
        mRoom.scene->ReplaceClipContent("_root.Inventory", GetInventory(), "Inventory", true);
        OnSceneReady(false);
        const std::shared_ptr<Brio::ResourceManager> resources = Brio::System::GetResourceManager();
        // One picture from the game's own resources serves as all three images of the key, so the
        // test needs no art files.
        Brio::Image* image = resources->GetImage("IMAGE_HAND_CURSOR");
        key = Brio::Item::Create("Key", nullptr, mRoom.scene, image, image, image, "", "");
        key->SetOwner(this);
        key->CreateHitWidget(false);
        AddObjectAt(key, 300.0f, 300.0f, false);
        door = Brio::ActiveObject::Create("Door", nullptr, mRoom.scene);
        door->SetOwner(this);
        door->SetSize(100, 150, false);
        door->SetPosition(700.0f, 300.0f);
        // The handler accepts whatever item it is given and notes its name, which lets the test
        // see that the item reached the door. It holds a bare pointer to the room, so the door
        // must not be used after the room is gone.
        door->SetUseHandler([this](Brio::ActiveObject&, boost::shared_ptr<Brio::Item>& item) {
            used.push_back(item->GetName());
            return Brio::USE_CORRECT;
        });
        mRoom.objects.push_back(door);
    }
    void UpdateTime(float dt) override
    {
        TakeUseGamesBase::UpdateTime(dt);
        // Picked-up items fly to their place in the inventory, and their flights move on here with
        // the screen's time. The item test waits for the list of flights to run empty before it
        // looks for the key.
        GetInventory()->UpdateFlights(dt);
    }
    void Draw(Brio::Graphics& g) override
    {
        // The room's scene is set up only in OnBecameTop, so a draw before that has nothing to
        // show but the overlays. The overlays come last in order to lie above the room.
        if (GetScene())
            GetScene()->Draw(g);
        DrawOverlays(g);
    }

    boost::shared_ptr<Brio::Item> key;
    boost::shared_ptr<Brio::ActiveObject> door;
    std::vector<std::string> used;

private:
    std::string mScenePath;
    // SetCurrentSubGame is given the address of this member, so it has to live as long as the
    // screen.
    sSubGame mRoom;
};

// Writes the scene files into a temporary folder before each test body runs. GoogleTest makes a
// new fixture for each test, so no test sees files or paths left by another, and a test can run
// the game more than once on the same files.
class DriverTest : public ::testing::Test {
protected:
    DriverTest()
    {
        scenePath = folder.Write("DriverScene.xml", kScene);
        SkipHud::sHudScenePath = folder.Write("Hud.xml", R"(<?xml version="1.0"?>
<scene><root><clip name="MinigameEndButt" transx="900" transy="700">
  <clip name="ButtonClip"><clip name="Button"><FilledRect name="Face" width="90" height="30" color="0xFF40A040"/></clip></clip>
</clip></root></scene>
)");
    }

    // The game started and at its main menu, with the test screen on top.
    std::shared_ptr<DriverTestScreen> StartOnTestScreen(PlayDriver& game)
    {
        // The menu has to be up before the push: the stack then holds TMenuScreen below and
        // DriverTestScreen on top, an order the tests on missing names and on the last screen rely
        // on. The returned pointer lets a test read what the screen recorded.
        game.Start();
        game.FastForwardToScreen("TMenuScreen");
        auto screen = std::make_shared<DriverTestScreen>(scenePath);
        game.PushScreen(screen);
        game.WaitForScreen("DriverTestScreen");
        return screen;
    }

    BrioTest::TempFolder folder;
    std::string scenePath;
};

TEST_F(DriverTest, ReachesTheEndOfTheLoadingThread)
{
    PlayDriver game;
    game.Start();
    EXPECT_FALSE(game.App().AreSplashesDone());
    game.WatchUntil([&game] { return game.App().AreSplashesDone(); }, "the splashes' end");
    game.WaitForLoading();
    EXPECT_TRUE(game.App().IsLoadingDone());
    EXPECT_EQ(game.App().GetLoadingError(), "");
    // At 60 frames a second this asks for more than one second of splashes, which fails if the
    // driver jumps over them.
    EXPECT_GT(game.GetFrameCount(), 60) << "the splash list's time ran frame by frame";
    // Reading front() of an empty list would be an error, but GoogleTest evaluates the streamed
    // text only when the expectation fails, and then there is a message to show.
    EXPECT_TRUE(game.GetMessages().empty()) << game.GetMessages().front();
}

TEST_F(DriverTest, ATestScreenTakesClicksAndKeysThroughTheWidgetManager)
{
    PlayDriver game;
    const auto screen = StartOnTestScreen(game);
    using Clicks = std::vector<std::pair<int, int>>;
    game.Click("_root.Panel.Ok");
    EXPECT_EQ(screen->clicks, (Clicks{{kOkId, 0}}));
    // Aiming by widget id must reach the same button as aiming by clip path.
    game.Click(kOkId);
    game.RightClick("_root.Panel.Ok");
    game.Hover(Aim::At(10.0f, 10.0f));
    // Two left clicks and one right click are expected; the hover over an empty spot must add no
    // fourth entry.
    EXPECT_EQ(screen->clicks, (Clicks{{kOkId, 0}, {kOkId, 0}, {kOkId, 1}}));

    game.PressKey(keys::Letter('K'));
    game.PressKey(keys::Enter);
    EXPECT_EQ(screen->keysDown, (std::vector<int>{'K', keys::Enter}));
    game.TypeText("ok ż");
    EXPECT_EQ(screen->typed, std::wstring(L"\rok \u017C"));

    // Alt+F4 asks the screen on top; one without a HUD cannot ask, so the game goes on.
    game.PressKey(keys::Function(4), false, true);
    EXPECT_FALSE(game.HasEnded());

    // A hidden button is not clicked.
    screen->ok->SetVisible(false);
    EXPECT_THROW(game.Click(kOkId), PlayFailure);
}

TEST_F(DriverTest, AnActionAimsOnlyAtWhatThePlayerSees)
{
    PlayDriver game;
    const auto screen = StartOnTestScreen(game);
    // Each clip is out of sight for its own reason. Hidden, 60 x 60, lies under the 80 x 80 Lid at
    // the same centre. Faded has an alpha of 0x30, 48 out of 255. Away is centred at 1100 and 60
    // wide, so it begins at 1070, past the right edge at 1024.
    const struct {
        const char* aim;
        const char* why;
    } unseen[] = {
        {"_root.Hidden", "the clip _root.Lid.Face of DriverTestScreen lies over it"},
        {"_root.Faded", "the screen DriverTestScreen lies over it"},
        {"_root.Away", "it lies outside the screen"},
    };
    for (const auto& c : unseen) {
        SCOPED_TRACE(c.aim);
        // The length of the log is taken before the attempts, so that the check at the end of the
        // loop shows that a refused action is not logged either.
        const std::size_t actions = game.GetActionLog().size();
        // 0 stands for a left click, 1 for a right click and -1 for a hover without a button; each
        // must be refused in the same words.
        for (const int button : {0, 1, -1}) {
            try {
                if (button == 0)
                    game.Click(c.aim);
                else if (button == 1)
                    game.RightClick(c.aim);
                else
                    game.Hover(c.aim);
                ADD_FAILURE() << "no failure";
            } catch (const PlayFailure& failure) {
                EXPECT_THAT(failure.what(), HasSubstr(std::string(c.aim) + " on DriverTestScreen cannot be seen at ("));
                EXPECT_THAT(failure.what(), HasSubstr(c.why));
            }
        }
        // Both ends of a drag have to be visible, so the unseen clip is tried once as the target
        // and once as the start.
        EXPECT_THROW(game.Drag("_root.Light1", c.aim), PlayFailure);
        EXPECT_THROW(game.Drag(c.aim, "_root.Light1"), PlayFailure);
        EXPECT_EQ(game.GetActionLog().size(), actions) << "nothing was done";
    }

    // A thing partly covered is aimed at where it shows, as a player's eye would.
    game.Click("_root.Peeking");
    // Rectangles are centred on their clips: Peeking spans 820 to 880 and HalfLid 800 to 860,
    // which leaves a strip from 860 to 880 in view. Peeking's own centre, 850, is covered, so the
    // driver has to choose another point.
    EXPECT_THAT(game.GetActionLog().back(), HasSubstr("click _root.Peeking at (8"));
    int x = 0;
    // The 5 skips the length of " at (", so that reading starts at the first digit of x.
    ASSERT_EQ(std::sscanf(game.GetActionLog().back().c_str() + game.GetActionLog().back().find(" at (") + 5, "%d", &x), 1);
    EXPECT_GE(x, 860 + 3) << "right of the lid, the whole of a player's glance on it";

    // An invisible button shows as the clip it lies over: gone is the clip, gone is the button.
    screen->ok->SetVisible(false);
    screen->ok->SetHitWhenHidden(true);
    game.Click(kOkId);
    // The hidden button still takes this click, because it is set to be hit while hidden and its
    // clip is in view.
    EXPECT_EQ(screen->clicks.size(), 1u);
    screen->GetScene()->GetClip("_root.Panel.Ok")->SetVisible(false);
    try {
        game.Click(kOkId);
        ADD_FAILURE() << "no failure";
    } catch (const PlayFailure& failure) {
        // The point is the button's centre: the panel at (512, 300) plus the Ok clip's offset of
        // (0, 20). With the Ok clip gone, the panel's face shows there instead, since it reaches
        // from 240 to 360 in height.
        EXPECT_THAT(failure.what(), HasSubstr("widget 4242 on DriverTestScreen cannot be seen at (512, 320)"));
        EXPECT_THAT(failure.what(), HasSubstr("the clip _root.Panel.Face of DriverTestScreen lies over it"));
    }
}

TEST_F(DriverTest, AnActionFailsWhereSomethingElseTakesTheClick)
{
    PlayDriver game;
    const auto screen = StartOnTestScreen(game);
    // A full-screen button that draws nothing and takes clicks, as a text's click catcher does.
    Brio::ButtonEx catcher(0, nullptr);
    // It covers the whole screen and has no listener, so a click it takes reaches no one.
    catcher.SetBounds(0, 0, 1024, 768);
    catcher.SetVisible(false);
    catcher.SetHitWhenHidden(true);
    Brio::WidgetManager& manager = *game.App().GetWidgetManager();
    manager.AddWidget(&catcher);
    // The manager holds the address of a local object, so the catcher must be taken out before it
    // is destroyed, even if the test leaves early. Being declared last, this guard runs first,
    // while the catcher and the game still exist. The GetManager check skips the removal when the
    // test has already done it.
    struct Remove {
        Brio::WidgetManager& manager;
        Brio::ButtonEx& catcher;
        ~Remove()
        {
            if (catcher.GetManager())
                manager.RemoveWidget(&catcher);
        }
    } remove{manager, catcher};
    // Three ways to be blocked: a clip with a button over it, the button by its id, and a clip
    // that on this screen has no button at all.
    for (const Aim& aim : {Aim("_root.Panel.Ok"), Aim(kOkId), Aim("_root.Light1")}) {
        SCOPED_TRACE(aim.Describe());
        try {
            game.Click(aim);
            ADD_FAILURE() << "no failure";
        } catch (const PlayFailure& failure) {
            EXPECT_THAT(failure.what(), HasSubstr(" on DriverTestScreen does not take a click at ("));
            EXPECT_THAT(failure.what(), HasSubstr("the widget ButtonEx (id 0) at (0, 0, 1024 x 768), not drawn takes it"));
        }
    }
    EXPECT_TRUE(screen->clicks.empty());
    // A point of the script's own goes wherever it lands.
    game.Click(Aim::At(512.0f, 320.0f));

    // With the catcher gone the same aim works. The count of one below also shows that the earlier
    // click on the bare point, which lies right on Ok, went to the catcher and not to the button.
    manager.RemoveWidget(&catcher);
    game.Click("_root.Panel.Ok");
    EXPECT_EQ(screen->clicks.size(), 1u);
}

TEST_F(DriverTest, AMissingNameFailsWithTheNamesThatAreThere)
{
    PlayDriver game;
    StartOnTestScreen(game);
    // One case for each kind of aim: a path from _root is sought among the clips, a plain name
    // among the scene objects, and a number among the widget ids. Each failure has to list what
    // could have been meant.
    const struct {
        Aim aim;
        std::vector<std::string> mentions;
    } cases[] = {
        {"_root.Panel.Cancel", {"no clip \"_root.Panel.Cancel\" on DriverTestScreen", "_root.Panel.Ok", "_root.Light3"}},
        {"Chest", {"no scene object \"Chest\" on DriverTestScreen", "objects there"}},
        {7, {"no widget with the id 7", "4242"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.aim.Describe());
        try {
            game.Click(c.aim);
            ADD_FAILURE() << "no failure";
        } catch (const PlayFailure& failure) {
            for (const std::string& text : c.mentions)
                EXPECT_THAT(failure.what(), HasSubstr(text));
            EXPECT_THAT(failure.what(), HasSubstr("Last actions:"));
            EXPECT_THAT(failure.what(), HasSubstr("screen DriverTestScreen on top"));
        }
    }
    try {
        // The menu is on the stack but not on top, so the wait has to run out after half a second.
        // The failure then lists the stack from the bottom up.
        game.WaitForScreen("TMenuScreen", 0.5f);
        ADD_FAILURE() << "no failure";
    } catch (const PlayFailure& failure) {
        EXPECT_THAT(failure.what(), HasSubstr("screen TMenuScreen on top"));
        EXPECT_THAT(failure.what(), HasSubstr("screens: TMenuScreen, DriverTestScreen"));
    }
}

TEST_F(DriverTest, TwoRunsOfOneScriptPresentTheSameFramesFromACheckpointOn)
{
    const auto play = [this](std::vector<std::uint64_t>& frames) {
        // The driver lives only inside the lambda, so the first game is over before the second
        // starts and nothing carries over but the checksums.
        PlayDriver game;
        StartOnTestScreen(game);
        // Counting starts once the test screen is on top; frames of the start-up and the menu are
        // left out of the comparison.
        const int checkpoint = game.GetFrameCount();
        game.Watch(0.5f);
        game.Click("_root.Panel.Ok");
        game.Drag("_root.Light1", "_root.Light3");
        game.PressKey(keys::Letter('K'));
        frames = game.ChecksumsSince(checkpoint);
    };
    std::vector<std::uint64_t> first;
    std::vector<std::uint64_t> second;
    play(first);
    play(second);
    // Half a second of watching is 30 frames, the click takes 3, the drag 9 and the key press 2,
    // 44 in all. Changing how many frames the driver spends on an action means changing this sum.
    // As an ASSERT it also keeps front() and back() below from reading an empty list.
    ASSERT_EQ(first.size(), 30u + 3u + 9u + 2u);
    EXPECT_EQ(first, second);
    EXPECT_NE(first.front(), first.back()) << "the frames change with time";
    EXPECT_NE(first.front(), 0u) << "the frames were read back";
}

TEST_F(DriverTest, ReportsTheNamesTheGameLookedUpAndDidNotFind)
{
    using BrioTest::ExpectedMiss;
    using BrioTest::LookupRecorder;
    using Brio::LookupKind;
    PlayDriver game;
    StartOnTestScreen(game);
    const std::vector<BrioTest::MissedLookup> startup = game.GetMissedLookups();
    EXPECT_TRUE(startup.empty()) << "the start-up finds what it asks for:\n" << LookupRecorder::Describe(startup);

    game.PressKey(keys::Letter('L'));
    game.PressKey(keys::Letter('L'));
    const std::vector<BrioTest::MissedLookup> missed = game.GetMissedLookups();
    // Two presses of L make four failed lookups, but equal ones are merged into one entry with a
    // count, leaving one for the clip and one for the variable.
    ASSERT_EQ(missed.size(), 2u) << LookupRecorder::Describe(missed);
    EXPECT_EQ(missed[0].kind, LookupKind::Clip);
    EXPECT_EQ(missed[0].name, "_root.Panel.Cancel");
    EXPECT_EQ(missed[0].where, scenePath);
    EXPECT_EQ(missed[0].count, 2);
    EXPECT_EQ(missed[1].kind, LookupKind::SceneVariable);
    EXPECT_EQ(missed[1].name, "PanelWidth");

    // The pattern covers PanelWidth, so the variable drops out of the report and only the clip,
    // missed twice, is left as unexpected.
    const std::vector<ExpectedMiss> expected = {{LookupKind::SceneVariable, "Panel*", "the panel keeps its size"}};
    EXPECT_EQ(LookupRecorder::Describe(game.GetUnexpectedLookups(expected)),
              "clip _root.Panel.Cancel (" + scenePath + ") x2\n");
    game.CloseWindow();
    EXPECT_EQ(game.GetMissedLookups().size(), 2u) << "the report outlives the run";
}

TEST_F(DriverTest, RecordsEachTextDrawnOnceAndThoseThatAreIdsOrFileNames)
{
    PlayDriver game;
    const auto screen = StartOnTestScreen(game);
    // Counts the records with exactly this text, so 1 means that it was drawn and was not recorded
    // again on later frames.
    const auto drawn = [&game](const std::string& text) {
        const std::vector<BrioTest::ShownText>& texts = game.GetShownTexts();
        return std::count_if(texts.begin(), texts.end(), [&](const auto& shown) { return shown.text == text; });
    };
    EXPECT_EQ(drawn("Brio Adventure"), 1) << "the menu's title, drawn frame after frame, recorded once";
    EXPECT_TRUE(game.GetRawTextsShown().empty());

    screen->texts = {{L"Play", 255},         {L"IMAGE_MM_PLAY", 255},     {L"MM_PLAYER", 255},
                     {L"1/3", 255},          {L"TORCH", 255},             {L"properties\\SceneMenu.XML", 255},
                     {L"L#TITLE", 255},      {L"Caf\u00e9", 255},          {L"SND_UNSEEN", 2}};
    // Two frames draw each text twice, yet the counts below still expect a single record for each.
    game.Step(2);
    std::vector<std::string> raw;
    for (const BrioTest::ShownText& shown : game.GetRawTextsShown()) {
        raw.push_back(shown.text);
        EXPECT_EQ(shown.screen, "DriverTestScreen") << shown.text;
    }
    // A string id of the tables the menu loaded counts as much as one shaped as an id.
    EXPECT_EQ(raw, (std::vector<std::string>{"IMAGE_MM_PLAY", "MM_PLAYER", "properties\\SceneMenu.XML", "L#TITLE"}));
    EXPECT_EQ(drawn("Caf\xc3\xa9"), 1) << "kept as UTF-8";
    // One record for each of the three ordinary texts gives 3; a missing one or a repeated one
    // would change the sum.
    EXPECT_EQ(drawn("TORCH") + drawn("1/3") + drawn("Play"), 3);
    // Its alpha is 2 out of 255. It looks like an id as well, so it would also turn up among the
    // raw texts if faintness were not taken into account.
    EXPECT_EQ(drawn("SND_UNSEEN"), 0) << "a text too faint to see is not shown";
}

TEST_F(DriverTest, APlayerWrittenAsTheProfileToolWritesItIsTheGamesCurrentPlayer)
{
    BrioTest::PlayOptions options;
    Brio::ProfileSeed seed;
    seed.location = "TLocationE";
    seed.bools = {{"bHelpHintShowed", true}};
    // The profile goes in with the options, before the game starts, so that the start-up finds it
    // as an existing player.
    options.profile = seed;
    PlayDriver game(options);
    game.Start();
    EXPECT_EQ(Brio::GetUserFolder(), Brio::GameUserFolder() + "/") << "the tool writes where the game reads";
    const auto profiles = Brio::System::GetProfileManager();
    ASSERT_TRUE(profiles);
    std::wstring name;
    ASSERT_TRUE(profiles->GetLastProfileName(name));
    // The seed above sets no name, so this is the name a player gets without one.
    EXPECT_EQ(name, L"Tester");
    std::shared_ptr<Brio::PlayerProfile> profile;
    ASSERT_TRUE(profiles->LoadProfileByName(profile, name));
    EXPECT_EQ(profile->msCurLocation, "TLocationE");
    // The fallback is false, so a true result can only have come from the stored profile.
    EXPECT_TRUE(profile->GetBool("bHelpHintShowed", false));
}

TEST_F(DriverTest, PoppingTheLastScreenEndsTheProgramWithExitStatusZero)
{
    PlayDriver game;
    StartOnTestScreen(game);
    // The menu below goes first (for the test only), so the test screen is the last.
    game.App().RemoveScreenDeferred(game.App().GetScreens().front().get());
    // The removal is deferred, so it takes a frame before the stack shows it.
    game.Step();
    ASSERT_EQ(game.ScreenNames(), std::vector<std::string>{"DriverTestScreen"});
    game.PressKey(keys::Letter('Q'));
    EXPECT_TRUE(game.HasEnded()) << "the screen's own removal emptied the stack";
    EXPECT_EQ(game.GetExitStatus(), 0);
    EXPECT_THAT(game.LastActions(), HasSubstr("ended with exit status 0"));
    // Once the program has ended there is no frame left to run, and a further step has to fail
    // rather than do nothing.
    EXPECT_THROW(game.Step(), PlayFailure);
}

TEST_F(DriverTest, AMessageShownIsRecorded)
{
    PlayDriver game;
    StartOnTestScreen(game);
    game.PressKey(keys::Letter('M'));
    EXPECT_EQ(game.GetMessages(), std::vector<std::string>{"TLocationA is not part of this build yet"});
    EXPECT_THAT(game.LastActions(), HasSubstr("message box: TLocationA is not part of this build yet"));
    EXPECT_FALSE(game.HasEnded()) << "nothing else changes";
}

TEST_F(DriverTest, AnItemIsPickedUpTakenFromTheInventoryAndUsed)
{
    PlayDriver game;
    game.Start();
    game.FastForwardToScreen("TMenuScreen");
    const std::string roomPath = folder.Write("Room.xml", R"(<?xml version="1.0"?>
<scene><root>
  <clip name="Door" transx="700" transy="300"><FilledRect name="Face" width="100" height="150" color="0xFF705030"/></clip>
  <clip name="Key"/>
  <clip name="Items"/>
  <clip name="Inventory" transx="200" transy="700"/>
</root></scene>
)");
    auto room = std::make_shared<KeyAndDoorRoom>(roomPath);
    game.PushScreen(room);
    game.WaitForScreen("KeyAndDoorRoom");
    try {
        // Tried before anything is picked up, so the driver has to refuse for want of a held item,
        // although the door itself is there.
        game.UseHeldItemOn("Door");
        ADD_FAILURE() << "no failure";
    } catch (const PlayFailure& failure) {
        EXPECT_THAT(failure.what(), HasSubstr("no item is held"));
    }

    game.Click("Key");
    // The click only starts the key's flight; the inventory is checked once no flight is left.
    game.WaitUntil([&] { return room->GetInventory()->GetFlights().empty(); }, "the key in its place");
    EXPECT_TRUE(room->GetInventory()->ContainsItem(room->key->GetId()));
    try {
        game.PickItem("Rope");
        ADD_FAILURE() << "no failure";
    } catch (const PlayFailure& failure) {
        EXPECT_THAT(failure.what(), HasSubstr("no item \"Rope\" in the inventory of KeyAndDoorRoom; items there: Key"));
    }
    // This takes the key out of the inventory into the player's hand, which UseHeldItemOn needs:
    // first pick up, then take, then use.
    game.PickItem("Key");
    EXPECT_EQ(room->GetHeldItem(), room->key);
    game.UseHeldItemOn("Door");
    EXPECT_EQ(room->used, std::vector<std::string>{"Key"});
}

TEST_F(DriverTest, AMinigameIsSolvedThroughItsSolverOrSkippedThroughItsHud)
{
    for (const bool skip : {false, true}) {
        SCOPED_TRACE(skip ? "skipped" : "solved");
        PlayDriver game;
        const auto under = StartOnTestScreen(game);
        const auto huds = std::make_shared<SkipHudSpawner>();
        // The spawner is in place only while the puzzle is being built, because its constructor
        // already looks for the HUD's button. It is cleared straight after, so that screens made
        // later do not get this HUD.
        Brio::SetMenuSpawner(huds);
        auto puzzle = std::make_shared<LightsPuzzle>(scenePath);
        Brio::SetMenuSpawner(nullptr);
        game.PushScreen(puzzle);
        game.WaitForScreen("LightsPuzzle");
        if (skip) {
            // The skip button appears only after the HUD has ticked for a second, so this succeeds
            // only if the driver waits for it.
            game.SkipMinigame();
            EXPECT_TRUE(puzzle->skipped);
            EXPECT_FALSE(puzzle->lit[0]);
        } else {
            // Each light keeps the puzzle busy for 0.1 s, so the driver has to wait between moves;
            // a click made too early would leave a light off.
            game.SolveMinigame();
            EXPECT_TRUE(puzzle->lit[0] && puzzle->lit[1] && puzzle->lit[2]);
            EXPECT_FALSE(puzzle->skipped);
        }
        // The puzzle has closed itself either way; one more frame lets the screen below come back
        // on top.
        game.Step();
        EXPECT_EQ(game.TopScreen(), under.get());
    }

    PlayDriver game;
    StartOnTestScreen(game);
    try {
        // DriverTestScreen does not implement IMinigameSolution, so the driver has nothing to ask
        // for moves and must name the screen in its failure.
        game.SolveMinigame();
        ADD_FAILURE() << "no failure";
    } catch (const PlayFailure& failure) {
        EXPECT_THAT(failure.what(), HasSubstr("DriverTestScreen has no solver"));
    }
}

} // namespace

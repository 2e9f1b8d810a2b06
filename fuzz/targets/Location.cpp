// The game in progress as a location reads it: a ".locsave" file read into a take-and-use
// location of two sub-views, with objects, item slots, items in the scene, the inventory and on
// the cursor, running commands, a fader, a path walk, particles, hint rules and the HUD's part.
// The input is the archive inside the envelope; it is sealed so that the body's readers see it.
// The same bytes are also read into location A, whose own fields and hidden-object part follow
// the common part, and into location B as a save of the game would load it.
// An input that begins with 'M' is the memory board's progress instead, which it keeps in the
// profile: six flags and the gem count as a player may edit them, then the board's entry, build
// and a few frames of play.
// Each input is also read into location D of the game, built without its data files (its
// objects, clips and items are missing, its fields and pointers are all there).
// The same bytes are also read into location E, whose own saved fields follow the common part.
// And into location J, built without its data files: its handles, counters, flags and
// hidden-object part follow the common part.
// Location H reads them built without its data files, as D does.
// And into location K, likewise, as cleared and as played (its flags set, its loops pending).
// And into location I built without its data files, whose own fields and two hidden-object parts
// follow the common part.
// And into location F of the game, built without its data files as D is.
// And into every other location of the list that keeps a location save, built without its data
// files as D is, through the maker its folder defines.
#include "FuzzSupport.h"
#include "game/LocationList.h"
#include "framework/particles/ParticleSystemInfo.h"
#include "framework/particles/ParticleSystemRef.h"
#include "framework/profiles/PlayerProfile.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/ActiveObject.h"
#include "framework/scene/Fader.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/Path.h"
#include "framework/scene/MemoryFiles.h"
#include "framework/scene/ObjectsContainer.h"
#include "framework/scene/Scene.h"
#include "framework/widgets/WidgetManager.h"
#include "game/core/GamesBase.h"
#include "game/core/LocationSave.h"
#include "game/core/ProfileOperations.h"
#include "game/core/TakeUseGamesBase.h"
#include "game/hud/MenuWidget.h"
#include "game/items/Inventory.h"
#include "game/items/Item.h"
#include "game/locations/a/TLocationA.h"
#include "game/locations/b/TLocationB.h"
#include "game/locations/c/TMemoBoard.h"
#include "game/locations/d/TLocationD.h"
#include "game/locations/e/TLocationE.h"
#include "game/locations/f/TLocationF.h"
#include "game/locations/g/TLocationG.h"
#include "game/locations/l/TLocationL.h"
#include "game/locations/j/TLocationJ.h"
#include "game/locations/h/TLocationH.h"
#include "game/locations/k/TLocationK.h"
#include "game/locations/i/TLocationI.h"
#include "support/ServiceFakes.h"
#include "support/game/TestRoom.h"

#include <boost/archive/binary_oarchive.hpp>
#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

namespace {

// The files held in memory that every location reads (the test room's scenes, the particle
// effect), made once and kept for the process.
BrioTest::MemoryFiles& WorldFiles()
{
    static auto* files = new BrioTest::MemoryFiles;
    return *files;
}

// The particle effects every location reads, made once.
void PrepareWorld()
{
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    Brio::TNoxParticleSystemInfo info;
    info.nEmission = 30.0f;
    info.fLifetime = -1.0f;
    WorldFiles().Add("particles/spark.xml", Brio::WriteParticleSystemInfo(info));

    // A registry whose only service is the resource manager of the particle effects.
    auto system = std::make_shared<BrioTest::TestSystem>();
    auto resources = std::make_shared<Brio::ResourceManager>();
    resources->ParseResourcesData("fx.xml", "<ResourceManifest><Resources id=\"Fx\">"
                                            "<Particle id=\"PARTICLE_SPARK\" path=\"particles/spark.xml\"/>"
                                            "<Particle id=\"PARTICLE_COMMON_ITEM_PICK_UP\" path=\"particles/spark.xml\"/>"
                                            "</Resources></ResourceManifest>");
    system->mResourceManager = resources;
    Brio::gSystem = system;
    Brio::SetMenuSpawner(std::make_shared<Brio::TMenuWidgetSpawner>());
}

// The test room, its scenes read from the files held in memory.
std::shared_ptr<BrioTest::TestRoom> FreshLocation()
{
    PrepareWorld();
    auto location = std::make_shared<BrioTest::TestRoom>();
    location->makeScene = BrioTest::TestRoom::ScenesFromFiles(WorldFiles());
    location->Update();
    location->Build();
    return location;
}

// Location F as its scene builder leaves it without data.
std::shared_ptr<Brio::TLocationF> FreshLocationF()
{
    PrepareWorld();
    auto location = std::make_shared<Brio::TLocationF>();
    location->Update();
    location->StartScreen();
    location->UpdateTime(0.0f);
    return location;
}

// Location G as its scene builder leaves it without data.
std::shared_ptr<Brio::TLocationG> FreshLocationG()
{
    PrepareWorld();
    auto location = std::make_shared<Brio::TLocationG>();
    location->Update();
    location->StartScreen();
    location->UpdateTime(0.0f);
    return location;
}

// Location J as its scene builder leaves it without data.
std::shared_ptr<Brio::TLocationJ> FreshLocationJ()
{
    PrepareWorld();
    auto location = std::make_shared<Brio::TLocationJ>();
    location->Update();
    location->StartScreen();
    location->UpdateTime(0.0f);
    return location;
}

// Location H as its scene builder leaves it without data.
std::shared_ptr<Brio::TLocationH> FreshLocationH()
{
    PrepareWorld();
    auto location = std::make_shared<Brio::TLocationH>();
    location->Update();
    location->StartScreen();
    location->UpdateTime(0.0f);
    return location;
}

// Location D as its scene builder leaves it without data.
std::shared_ptr<Brio::TLocationD> FreshLocationD()
{
    PrepareWorld();
    auto location = std::make_shared<Brio::TLocationD>();
    location->Update();
    location->StartScreen();
    location->UpdateTime(0.0f);
    return location;
}

// Location I as its scene builder leaves it without data.
std::shared_ptr<Brio::TLocationI> FreshLocationI()
{
    PrepareWorld();
    auto location = std::make_shared<Brio::TLocationI>();
    location->Update();
    location->StartScreen();
    location->UpdateTime(0.0f);
    return location;
}

} // namespace

// Each location's folder defines its maker (game/LocationMakers.cpp declares them likewise).
namespace Brio {
#define BRIO_FUZZ_DECLARE_MAKER(className, letter, inChain, savesState) \
    std::shared_ptr<Widget> MakeLocation##letter(IGameApp* app);
BRIO_LOCATIONS(BRIO_FUZZ_DECLARE_MAKER)
#undef BRIO_FUZZ_DECLARE_MAKER
} // namespace Brio

namespace {

struct sListedMaker {
    char letter;
    bool savesState;
    std::shared_ptr<Brio::Widget> (*make)(Brio::IGameApp* app);
};

#define BRIO_FUZZ_MAKER_ROW(className, letter, inChain, savesState) {#letter[0], savesState, &Brio::MakeLocation##letter},
constexpr sListedMaker kListedMakers[] = {BRIO_LOCATIONS(BRIO_FUZZ_MAKER_ROW)};
#undef BRIO_FUZZ_MAKER_ROW

// The locations this target reads in a form of its own, above and below.
constexpr const char* kReadByName = "ABDEFGHIJKL";

// The listed locations with a location save that are not read by name.
std::vector<sListedMaker> OtherListedLocations()
{
    std::vector<sListedMaker> others;
    for (const sListedMaker& listed : kListedMakers)
        if (listed.savesState && std::strchr(kReadByName, listed.letter) == nullptr)
            others.push_back(listed);
    return others;
}

// A listed location as its scene builder leaves it without data.
std::shared_ptr<Brio::LocationFrame> FreshListedLocation(const sListedMaker& listed)
{
    PrepareWorld();
    auto location = std::dynamic_pointer_cast<Brio::LocationFrame>(listed.make(nullptr));
    if (!location)
        return location;
    location->Update();
    location->StartScreen();
    location->UpdateTime(0.0f);
    return location;
}

std::string SaveArchive(Brio::GamesBase& screen)
{
    return BrioFuzz::ArchiveBytes([&](boost::archive::binary_oarchive& ar) { screen.SaveGame(ar); });
}

// Location A before its build: empty scenes of its own in its two sub-views (its scene files
// are the game's data, not this target's).
std::shared_ptr<Brio::TLocationA> FreshLocationA()
{
    PrepareWorld();
    auto location = std::make_shared<Brio::TLocationA>();
    location->Update();
    for (Brio::TakeUseGamesBase::sSubGame* view : {&location->SceneA(), &location->Excavations().GetSubGame()}) {
        view->scene = Brio::Scene::Create();
        view->container = boost::make_shared<Brio::ObjectsContainer>();
    }
    location->OnSceneReady(false);
    return location;
}

} // namespace

std::vector<BrioFuzz::Seed> BrioFuzz::Seeds()
{
    const auto save = [](const char* name, const std::function<void(BrioTest::TestRoom&)>& play) {
        const auto location = FreshLocation();
        play(*location);
        Seed seed{name, SaveArchive(*location)};
        Brio::GamesBase::TrophyNotices().clear();
        return seed;
    };
    // The coin on the cursor, a key in flight to the bar, a rule done.
    const auto pickAndHold = [](BrioTest::TestRoom& location) {
        location.GetInventory()->mSetActive(false);
        location.PickItem(dynamic_cast<Brio::Item*>(location.FindObject("Coin").get()));
        location.GetHint(4)->SetDone(true);
        location.GetInventory()->mSetActive(true);
        boost::shared_ptr<Brio::Item> flying = location.MakeItem("Key", "Tool");
        location.GetInventory()->PutItem(flying);
        location.attic.startHintShown = true;
        location.attic.LocationStartHint = "TXT_ATTIC";
        location.hall.HighlightPos = Brio::BrioVector2(12, 34);
    };
    // A walk on the chest's clip, particles, the glow running, commands bound to the location
    // and to the screen base.
    const auto runCommands = [](BrioTest::TestRoom& location) {
        const auto walker = boost::make_shared<Brio::PathWalker>(location.hall.scene->GetClip("_root.Chest"));
        walker->AddLinePath(Brio::LinePath(4.0f, 40.0f, 0.0f));
        Brio::PathWalker::Start(walker, location.GetCommandManager(), 0.0f);
        location.sparks = location.SpawnParticles("PARTICLE_SPARK", 10.0f, 20.0f, true);
        location.StartTimer("Walk");
        location.UpdateTime(0.5f);
        location.hall.scene->GetContentAs<Brio::TFaderInf>("_root.Glow")->SetRunning(true);
        Brio::GamesBase* const screen = &location;
        location.AddCommand(
            boost::bind(&Brio::GamesBase::RunEnableImage, screen, std::string("_root.Lever"), false), 0.0f, 5.0f);
        location.AddCommand(boost::bind(&BrioTest::TestRoom::mLightLamp, &location), 0.0f, 2.0f);
        location.onLamp = boost::bind(&BrioTest::TestRoom::mLightLamp, &location);
        location.lampLit = 3;
        location.GetHud()->SetPanelMode(2);
    };
    // Location A: fresh, and with its ambient loops pending (commands bound to A by name).
    const auto saveA = [](const char* name, bool loops) {
        const auto location = FreshLocationA();
        if (loops) {
            location->mMakeBirds();
            location->mMakeTreesSound();
        }
        Seed seed{name, SaveArchive(*location)};
        // A seed that does not read back would leave A's own fields unfuzzed.
        const auto reader = FreshLocationA();
        const Brio::LocationLoadResult read =
            Brio::LocationSave::ReadBytes(*reader, Brio::LocationSave::Seal(seed.bytes));
        if (read.status != Brio::LocationLoadResult::Read) {
            std::fprintf(stderr, "location A's seed %s does not read back: %s\n", name, read.message.c_str());
            std::abort();
        }
        Brio::GamesBase::TrophyNotices().clear();
        return seed;
    };
    const auto saveD = [](const char* name, const std::function<void(Brio::TLocationD&)>& play) {
        const auto location = FreshLocationD();
        play(*location);
        Seed seed{name, SaveArchive(*location)};
        Brio::GamesBase::TrophyNotices().clear();
        return seed;
    };
    // Location E without its data: its sub-scenes empty, its lists and fields as cleared.
    const auto locationE = [] {
        PrepareWorld();
        Brio::TLocationE location;
        location.ClearScene();
        return Seed{"location-e", SaveArchive(location)};
    };
    // Location F built without data, then a locker won and the gold search under way.
    const auto locationF = [] {
        const auto location = FreshLocationF();
        location->mF1MatchingWin(0);
        location->mF1StartHo();
        location->UpdateTime(0.5f);
        return Seed{"location-f", SaveArchive(*location)};
    };
    const auto saveG = [](const char* name, const std::function<void(Brio::TLocationG&)>& play) {
        const auto location = FreshLocationG();
        play(*location);
        Seed seed{name, SaveArchive(*location)};
        Brio::GamesBase::TrophyNotices().clear();
        return seed;
    };
    // Location L without its data, and with the flags of a won chest and a pending door handle.
    const auto locationL = [](const char* name, bool played) {
        PrepareWorld();
        Brio::TLocationL location;
        location.ClearScene();
        if (played) {
            Brio::ActiveObject chest;
            location.mL1ChestGameWin(chest, 3, true);
            location.mL1TrapGameWin();
        }
        return Seed{name, SaveArchive(location)};
    };
    // Location J without its data, fresh and with a piece placed.
    const auto locationJ = [](const char* name, bool played) {
        const auto location = FreshLocationJ();
        if (played) {
            auto piece = location->CreateItemByName("Piece5", "Piece", "Piece5Def");
            location->mJ1PieceFun(piece, 5, 3);
        }
        return Seed{name, SaveArchive(*location)};
    };
    const auto saveH = [](const char* name, const std::function<void(Brio::TLocationH&)>& play) {
        const auto location = FreshLocationH();
        play(*location);
        Seed seed{name, SaveArchive(*location)};
        Brio::GamesBase::TrophyNotices().clear();
        return seed;
    };
    // Location K without its data, cleared, and with its own fields and timed members in play.
    const auto locationK = [](const char* name, bool played) {
        PrepareWorld();
        Brio::TLocationK location;
        location.ClearScene();
        if (played) {
            Brio::ActiveObject gate;
            location.mK23GateClick(gate);
            location.mK2K3CutscenFinished();
            location.mK3WheelsGameWon();
            location.mShowLavaBlow(5.0f);
            location.mK1DoorMinigameWin(1);
            location.UpdateTime(0.5f);
        }
        return Seed{name, SaveArchive(location)};
    };
    const auto saveI = [](const char* name, const std::function<void(Brio::TLocationI&)>& play) {
        const auto location = FreshLocationI();
        play(*location);
        Seed seed{name, SaveArchive(*location)};
        Brio::GamesBase::TrophyNotices().clear();
        return seed;
    };
    PrepareWorld();
    std::vector<Seed> seeds = {
        saveG("g_fresh", [](Brio::TLocationG&) {}),
        // G's own fields set: the riddle solved, the search done, the stone moved, the crossing.
        saveG("g_played", [](Brio::TLocationG& location) {
            location.mRiddleResult(true);
            location.mHOCompleted();
            location.mMoveStone(*boost::make_shared<Brio::ActiveObject>());
            location.mUseRaft(*boost::make_shared<Brio::ActiveObject>());
            location.UpdateTime(0.5f);
        }),
        saveI("i_fresh", [](Brio::TLocationI&) {}),
        // The trap won, both doors open, the barrel crushed, a board placed, the raft on its way.
        saveI("i_played", [](Brio::TLocationI& location) {
            location.mWinTrap();
            location.mWinSliders(0);
            location.mWinSliders(1);
            location.mI1AllowI3();
            location.mStalsWin();
            location.mI3WinHO();
            location.UpdateTime(0.5f);
        }),
        locationE(),
        locationF(),
        locationL("location-l", false),
        locationL("location-l-played", true),
        locationJ("location-j", false),
        locationJ("location-j-piece", true),
        saveH("h_fresh", [](Brio::TLocationH&) {}),
        // Its own fields away from their start: the melody counted down, a chest's result, the
        // gem search over, the pending bat and eyes.
        saveH("h_played", [](Brio::TLocationH& location) {
            location.mStalProgressFun(3);
            location.mStalProgressFun(2);
            location.mChestCallback3(5, false);
            location.mOnHiddenCompleted();
            location.UpdateTime(0.5f);
        }),
        locationK("location-k", false),
        locationK("location-k-played", true),
        {"location B", SaveArchive(*std::make_shared<Brio::TLocationB>())},
        saveA("locationA", false),
        saveA("locationA-loops", true),
        saveD("d_fresh", [](Brio::TLocationD&) {}),
        // The pending ambient effects, a ruby handed back later, the D2 flags.
        saveD("d_played", [](Brio::TLocationD& location) {
            location.mD2ReturnRuby(12, 34);
            location.mD2Game1Win(true);
            location.mD1ChangeFireHint(2);
            location.UpdateTime(0.5f);
        }),
        // The records of D's timed members pending: a ruby on its way back from a mask, a black
        // ruby on its way out of a fire (its two images one renderable, the second a reference),
        // a cubby's win.
        saveD("d_pending", [](Brio::TLocationD& location) {
            static const auto fire = boost::make_shared<Brio::ActiveObject>();
            const auto image = boost::make_shared<Brio::TImageExRenderable>(nullptr);
            image->Play(0);
            location.GetCommandManager().AddCommand(boost::bind(&Brio::TLocationD::mD2ReturnRuby, &location, 12, 34),
                                                    0.0f, 3.0f);
            location.AddDelayedCall(boost::bind(&Brio::TLocationD::mD1BlackRubyFromFire, &location,
                                                boost::weak_ptr<Brio::ActiveObject>(fire), image, image),
                                    0.8f);
            location.AddCommand(boost::bind(&Brio::TLocationD::mD2Game1Win, &location, true), 0.0f, 1.0f);
            location.UpdateTime(0.25f);
        }),
        save("fresh", [](BrioTest::TestRoom&) {}),
        save("picked", pickAndHold),
        save("commands", runCommands),
        save("played", [&](BrioTest::TestRoom& location) {
            pickAndHold(location);
            runCommands(location);
            location.NotifyClick(*location.FindObject("Box"));
            location.ScoreCorrectAction();
            location.SetIdleCountdown(12.5f);
            location.SetItemUseAllowed(false);
            location.SetGlimmeringEnabled(false);
            location.FindObject("Lever")->SetPosition(Brio::BrioVector2(110, 90));
        }),
        // The memory board: a fresh profile, a game running at three gems, an ended game.
        Seed{"memo-fresh", std::string("M\0\0\0\0\0\0\2\0\0\0", 11)},
        Seed{"memo-running", std::string("M\1\1\0\1\1\1\3\0\0\0", 11)},
        Seed{"memo-ended", std::string("M\1\0\1\1\1\1\4\0\0\0", 11)},
    };
    for (const sListedMaker& listed : OtherListedLocations())
        if (const auto location = FreshListedLocation(listed))
            seeds.push_back(Seed{std::string("location-") + static_cast<char>(std::tolower(listed.letter)),
                                 SaveArchive(*location)});
    return seeds;
}

namespace {

constexpr char kMemoBoardCase = 'M';

// The memory board's profile values from the bytes after the selector: MEMO_SAVED,
// MEMO_IN_MINIGAME, MEMO_MINIGAME_ENDED, MEMO_HIDDEN_CRYSTAL_FOUND, MEMO_TUTORIAL_VERIF_DISP and
// MEMO_TUTORIAL_PICKUP_DISP (the low bit of a byte each), then MEMO_ITEMS_COUNT (four bytes,
// little-endian).
void PlayMemoBoard(const std::uint8_t* data, std::size_t size)
{
    PrepareWorld();
    const auto byte = [&](std::size_t i) -> std::uint32_t { return i < size ? data[i] : 0u; };
    auto profile = std::make_shared<Brio::PlayerProfile>();
    const char* const flags[] = {"MEMO_SAVED", "MEMO_IN_MINIGAME", "MEMO_MINIGAME_ENDED", "MEMO_HIDDEN_CRYSTAL_FOUND",
                                 "MEMO_TUTORIAL_VERIF_DISP", "MEMO_TUTORIAL_PICKUP_DISP"};
    for (std::size_t i = 0; i < 6; ++i)
        profile->SetBool(flags[i], (byte(1 + i) & 1u) != 0);
    profile->SetInt("MEMO_ITEMS_COUNT",
                    static_cast<std::int32_t>(byte(7) | byte(8) << 8 | byte(9) << 16 | byte(10) << 24));
    Brio::SetCurrentPlayerProfile(profile);
    {
        Brio::WidgetManager manager(nullptr);
        auto board = std::make_shared<Brio::TMemoBoard>(nullptr);
        manager.AddWidget(board.get());
        for (int frame = 0; frame < 8; ++frame)
            board->UpdateTime(0.25f);
        // The accept button, a gem picked and dropped, the skip.
        board->OnButtonDepress(Brio::TMemoBoard::kAcceptButtonId);
        for (int frame = 0; frame < 12; ++frame)
            board->UpdateTime(0.25f);
        board->OnButtonDepress(Brio::TMemoBoard::kFirstGemButton);
        board->DropGem();
        board->SkipMinigame();
        for (int frame = 0; frame < 8; ++frame)
            board->UpdateTime(0.5f);
        manager.RemoveWidget(board.get());
    }
    Brio::SetCurrentPlayerProfile(nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 0 && data[0] == kMemoBoardCase) {
        PlayMemoBoard(data, size);
        Brio::GamesBase::TrophyNotices().clear();
        return 0;
    }
    const auto location = FreshLocation();
    const std::string sealed =
        Brio::LocationSave::Seal(std::string(reinterpret_cast<const char*>(data), size));
    if (Brio::LocationSave::ReadBytes(*location, sealed).status == Brio::LocationLoadResult::Read) {
        // What was read runs (commands, walks, faders, particles) and is written again.
        location->UpdateTime(0.5f);
        location->UpdateTime(3.0f);
        SaveArchive(*location);
    }
    const auto locationA = FreshLocationA();
    if (Brio::LocationSave::ReadBytes(*locationA, sealed).status == Brio::LocationLoadResult::Read) {
        locationA->UpdateTime(0.5f);
        locationA->UpdateTime(3.0f);
        SaveArchive(*locationA);
    }
    const auto locationD = FreshLocationD();
    if (Brio::LocationSave::ReadBytes(*locationD, sealed).status == Brio::LocationLoadResult::Read) {
        locationD->UpdateTime(0.5f);
        locationD->UpdateTime(3.0f);
        SaveArchive(*locationD);
    }
    const auto locationB = std::make_shared<Brio::TLocationB>();
    if (Brio::LocationSave::ReadBytes(*locationB, sealed).status == Brio::LocationLoadResult::Read)
        SaveArchive(*locationB);
    const auto locationG = FreshLocationG();
    if (Brio::LocationSave::ReadBytes(*locationG, sealed).status == Brio::LocationLoadResult::Read) {
        locationG->UpdateTime(0.5f);
        locationG->UpdateTime(3.0f);
        SaveArchive(*locationG);
    }
    Brio::TLocationE locationE;
    if (Brio::LocationSave::ReadBytes(locationE, sealed).status == Brio::LocationLoadResult::Read) {
        locationE.UpdateTime(0.5f);
        SaveArchive(locationE);
    }
    const auto locationF = FreshLocationF();
    if (Brio::LocationSave::ReadBytes(*locationF, sealed).status == Brio::LocationLoadResult::Read) {
        locationF->UpdateTime(0.5f);
        locationF->UpdateTime(3.0f);
        SaveArchive(*locationF);
    }
    Brio::TLocationL locationL;
    if (Brio::LocationSave::ReadBytes(locationL, sealed).status == Brio::LocationLoadResult::Read) {
        locationL.UpdateTime(0.5f);
        SaveArchive(locationL);
    }
    const auto locationJ = FreshLocationJ();
    if (Brio::LocationSave::ReadBytes(*locationJ, sealed).status == Brio::LocationLoadResult::Read) {
        locationJ->UpdateTime(0.5f);
        SaveArchive(*locationJ);
    }
    const auto locationH = FreshLocationH();
    if (Brio::LocationSave::ReadBytes(*locationH, sealed).status == Brio::LocationLoadResult::Read) {
        locationH->UpdateTime(0.5f);
        SaveArchive(*locationH);
    }
    Brio::TLocationK locationK;
    if (Brio::LocationSave::ReadBytes(locationK, sealed).status == Brio::LocationLoadResult::Read) {
        locationK.UpdateTime(0.5f);
        locationK.UpdateTime(6.0f);
        SaveArchive(locationK);
    }
    const auto locationI = FreshLocationI();
    if (Brio::LocationSave::ReadBytes(*locationI, sealed).status == Brio::LocationLoadResult::Read) {
        locationI->UpdateTime(0.5f);
        SaveArchive(*locationI);
    }
    for (const sListedMaker& listed : OtherListedLocations()) {
        const auto other = FreshListedLocation(listed);
        if (other && Brio::LocationSave::ReadBytes(*other, sealed).status == Brio::LocationLoadResult::Read) {
            other->UpdateTime(0.5f);
            SaveArchive(*other);
        }
    }
    Brio::GamesBase::TrophyNotices().clear();
    return 0;
}

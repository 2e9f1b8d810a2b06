#include "game/app/GameApp.h"

#include "framework/core/DataText.h"
#include "framework/core/StringUtils.h"
#include "framework/core/ProcessEnd.h"
#include "framework/core/System.h"
#include "framework/input/ZoomManager.h"
#include "framework/files/PakInterface.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/ActiveObject.h"
#include "framework/profiles/PlayerProfile.h"
#include "framework/profiles/ProfileManager.h"
#include "framework/sound/MusicInterface.h"
#include "framework/sound/SoundManager.h"
#include "framework/widgets/WidgetManager.h"
#include "game/LocationList.h"
#include "game/app/PointsTable.h"
#include "game/app/SplashList.h"
#include "game/app/LoadingScreen.h"
#include "game/app/SplashScreen.h"
#include "game/app/WowScreen.h"
#include "game/core/GameGlobals.h"
#include "game/core/GamesBase.h"
#include "game/core/HiddenObjectsList.h"
#include "game/core/HintEffects.h"
#include "game/core/MinigamePointer.h"
#include "game/core/NotebookInfo.h"
#include "game/core/ProfileOperations.h"
#include "game/cutscenes/Cutscene.h"
#include "game/hud/MenuWidget.h"
#include "game/items/Inventory.h"
#include "game/items/Item.h"
#include "game/screens/MenuScreen.h"
#include "game/screens/ScreenOverlays.h"
#include "game/trophies/TrophyBase.h"
#include "game/trophies/Trophies.h"
#include "game/trophies/TrophyTable.h"
#include "platform/Files.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <stdexcept>
#include <utility>

#include <boost/bind/bind.hpp>

namespace Brio {

namespace {

const char* const kProductTitle = "Brio Adventure";
const char* const kPakName = "Game.pak";

// Relative to the executable's folder, in the order they are tried.
const char* const kPakFolders[] = {"", "../Resources/", "../../../"};
const char* const kDataFolders[] = {"../2dGame/data/Game/", "../../../../2dGame/data/Game/"};

const char* const kManifests[] = {
    "properties/MiraVost_res.xml",
    "properties/MiraVost_res_fonts.xml",
    "properties/MiraVost_res_mgBackgr.xml",
    "properties/MiraVost_res_sounds.xml",
};
const char* const kAtlases[] = {
    "properties/atlases/TitleScreen_atlas.xml",
    "properties/atlases/WowScreen_atlas.xml",
    "properties/atlases/Common_atlas_1.xml",
    "properties/atlases/Common_atlas_2.xml",
};
const char* const kLoadingGroups[] = {"WowScreen", "CommonGame1", "CommonGame2"};
// Every group start-up loads: a resource list that lost one is damaged.
const char* const kStartupGroups[] = {"TitleScreen", "WowScreen", "CommonGame1", "CommonGame2"};
const char* const kCommonTable = "properties/localized/Common.xml";
// No points value, count or divisor of the points table comes near this; beyond it, sums of
// points could leave the int range.
constexpr int kLargestPoints = 1000000;
const char* const kTitleGroup = "TitleScreen";

// Fonts the message and hidden-object classes cannot do without.
const char* const kRequiredFonts[] = {"FONT_HINT_FONT", "FONT_HIDDEN_LIST"};
const char* const kLateManifest = "properties/2DGame_res2.xml";
const char* const kSetList = "properties/SetList.xml";
// The scene of a cutscene the command line names.
const char* const kCutsceneScene = "properties\\SceneCutscene.xml";
// The cutscenes' texts, which the menu loads for every other cutscene.
const char* const kCutsceneTexts = "properties\\localized\\Cutscenes.xml";

struct CursorImage {
    int kind;
    const char* id;
};
const CursorImage kCursorImages[] = {
    {0, "IMAGE_GAME_CURSOR"},          {1, "IMAGE_HAND_CURSOR"},      {2, "IMAGE_DRAGGING_CURSOR"},
    {13, "IMAGE_GAME_MAGNIFY_CURSOR"}, {14, "IMAGE_GAME_LEGS_CURSOR"},
};

// The chapters of the notebook and the locations of each.
const char* const kChapters[] = {"1", "2", "3", "4", "5", "6", "7", "8"};
struct ChapterLocations {
    const char* chapter;
    std::vector<const char*> locations;
};
const ChapterLocations kChapterLocations[] = {
    {"1", {"A", "B"}},
    {"2", {"C", "D1", "D2", "D3"}},
    {"3", {"E1", "E2", "E3", "E4", "E5"}},
    {"4", {"F", "G1", "G2"}},
    {"5", {"H1", "H2", "H3"}},
    {"6", {"I1", "I2", "I3"}},
    {"7", {"J", "K1", "K2", "K3"}},
    {"8", {"L"}},
};

// Seconds before a close request that no screen could answer is tried again.
constexpr float kCloseRetryDelay = 2.0f;

std::string DataError(const std::string& what, const std::string& detail)
{
    return "The game data cannot be read: " + what + (detail.empty() ? std::string() : " (" + detail + ")");
}

// The resource lists read at initialisation, for messages about what none of them holds.
std::string ManifestList()
{
    std::string list;
    for (const char* manifest : kManifests)
        list += (list.empty() ? "" : ", ") + std::string(manifest);
    return list;
}

} // namespace

GameApp::GameApp()
{
    mCompanyName = "Orrinvale";
    mProductName = kProductTitle;
    mTitle = GetProductNameW();
    mWidth = 1024;
    mHeight = 768;
    mStartLoadingAtStart = false;

    HiddenObjectsList::SetPanelSize(710.0f, 50.0f);
    Item::SetFloatingParticleId("PARTICLE_ITEM_FLOATING");
    PointingHint::SetImageIds("IMAGE_ARROW", "IMAGE_GUI_POINTING_FRAME", "IMAGE_GUI_MOUSE2", "IMAGE_GUI_MOUSE3",
                              "IMAGE_GUI_MOUSE1");
    SetActiveObjectFlag(true);

    // Profiles read from now on may hold trophies; one read without some gets them.
    RegisterTrophyClasses();
    SetProfileCompletion(&TrophyTable);

    mNotebook = std::make_shared<NotebookInfo>();
    mNotebook->AddRegions(kChapters, static_cast<int>(std::size(kChapters)));
    for (const ChapterLocations& chapter : kChapterLocations)
        mNotebook->AddLocations(chapter.chapter, chapter.locations.data(),
                                static_cast<int>(chapter.locations.size()));
    SetGameApp(this);
}

GameApp::~GameApp()
{
    if (Brio::GetGameApp() == this) {
        SetGameApp(nullptr);
        SetProfileCompletion(nullptr);
    }
}

void GameApp::PreInit()
{
    MountData();
}

void GameApp::Init()
{
    LoadResources();
}

void GameApp::FailStartup(const std::string& text)
{
    ShowMessage(text);
    throw std::runtime_error(text);
}

void GameApp::MountData()
{
    PakInterface* pak = GetPakInterface();
    if (!pak)
        FailStartup("The game data cannot be mounted: no pack interface");
    const std::string exe = GetExeFolder();
    const std::string exeFolder = exe.empty() ? std::string() : exe + "/";

    std::string damaged;
    bool mounted = false;
    for (const char* folder : kPakFolders) {
        const std::string path = exeFolder + folder + kPakName;
        // A link to no file is no archive here: the data is missing, not damaged.
        platform::FileIdentity identity;
        if (!platform::GetFileIdentity(path, identity))
            continue;
        if (pak->MountArchive(path, "")) {
            mounted = true;
            break;
        }
        // SIGTERM while a large directory is read ends the program in order, saying nothing.
        if (TakeTerminationRequest())
            return;
        if (damaged.empty())
            damaged = path;
    }
    if (!mounted && !damaged.empty())
        FailStartup("The game data \"" + damaged + "\" is damaged: it is not a complete game archive.");
    if (!mounted) {
        bool found = false;
        for (const char* folder : kDataFolders)
            found = pak->MountFolder(exeFolder + folder, "") || found;
        if (!found)
            FailStartup(std::string("The game data is missing: \"") + kPakName + "\" is not in " + exeFolder +
                        " and there is no data folder.");
    }

    LoadProperties("properties/localized/TeamNames.xml", true);
    std::wstring title;
    // A reading stopped because the program is ending has nothing to say.
    if (!LoadProperties(kCommonTable, true)) {
        if (!IsStopRequested())
            std::fprintf(stderr, "The window title stays \"%s\".\n", kProductTitle);
    } else if (!LookupString("TITLE_OF_THE_GAME", title))
        std::fprintf(stderr, "The string table %s has no TITLE_OF_THE_GAME: the window title stays \"%s\".\n",
                     kCommonTable, kProductTitle);
    else
        mTitle = title;
}

void GameApp::LoadResources()
{
    BrioAppBase::Init();
    // A second instance hands over to the first and loads nothing.
    if (mQuitRequested)
        return;
    const std::shared_ptr<ResourceManager> resources = System::GetResourceManager();
    if (!resources)
        FailStartup("The game data cannot be loaded: no resource manager");
    // SIGTERM while the lists are read ends the program in order, as the main loop would.
    for (const char* manifest : kManifests) {
        const bool read = resources->ParseResourcesFile(manifest);
        if (TakeTerminationRequest())
            return;
        if (!read)
            FailStartup(DataError(manifest, resources->GetErrorText()));
    }
    for (const char* group : kStartupGroups)
        if (resources->GetNumResources(group) == 0)
            FailStartup("The game data cannot be read: none of the resource lists " + ManifestList() +
                        " holds the group \"" + group + "\".");
    for (const char* atlas : kAtlases) {
        const bool read = resources->LoadAtlasSet(atlas);
        if (TakeTerminationRequest())
            return;
        if (!read)
            FailStartup(DataError(atlas, "not a readable atlas set"));
    }
    LoadProperties("properties/localized/Trophies.xml", false);
    LoadPropertiesScene("PointsMap");
    if (TakeTerminationRequest())
        return;
    CheckIntProperties(PointsTableNames(), 0, kLargestPoints);

    if (gCmdLineCutsceneGiven) {
        // The cutscene alone: no splash, loading screen or loading thread. What those give
        // every other cutscene (its fonts and images, the cutscenes' texts) is loaded here. A
        // script that does not read whole plays the frames read before its error (the cutscene
        // says the error when it reads the script at its set-up), and the exit status says so.
        LoadCutsceneData();
        if (TakeTerminationRequest())
            return;
        const auto cutscene = std::make_shared<Cutscene>(this, gCmdLineCutscene, kCutsceneScene);
        mCutsceneScriptFailed = !cutscene->ReadScriptFile(cutscene->GetScriptPath());
        PushScreen(cutscene, false);
        return;
    }
    PushScreen(std::make_shared<TSplashScreen>(this), false);
}

void GameApp::LoadCutsceneData()
{
    const std::shared_ptr<ResourceManager> resources = System::GetResourceManager();
    for (const char* group : kLoadingGroups) {
        const bool loaded = resources->LoadResources(group);
        if (TakeTerminationRequest())
            return;
        if (!loaded)
            FailStartup(DataError(std::string("group \"") + group + "\"", resources->GetErrorText()));
    }
    const bool read = resources->ParseResourcesFile(kLateManifest);
    if (TakeTerminationRequest())
        return;
    if (!read)
        FailStartup(DataError(kLateManifest, resources->GetErrorText()));
    try {
        SetClassSettings(*resources);
    } catch (const ResourceManagerException& e) {
        FailStartup(DataError("fonts", e.GetText()));
    }
    LoadProperties(kCutsceneTexts, false);
    // A location's cutscene takes its texts from the location's table.
    for (const sListedLocation& location : kLocationList)
        LoadProperties(std::string("properties\\localized\\") + location.letter + ".xml", false);
}

void GameApp::OnSplashesDone()
{
    mSplashesDone = true;
    const std::shared_ptr<ResourceManager> resources = System::GetResourceManager();
    if (!resources || !resources->LoadResources(kTitleGroup))
        FailStartup(DataError(std::string("group \"") + kTitleGroup + "\"",
                              resources ? resources->GetErrorText() : std::string()));
    StartLoading(-1);
    int total = 0;
    for (const char* group : kLoadingGroups)
        total += resources->GetNumResources(group);
    mLoadTotal = total;
    StartLoadingThread();
}

bool GameApp::StartLoading(int form)
{
    if (mLoadingScreen)
        return true;
    mLoadingScreen = std::make_shared<LoadingScreen>(this, form == -1);
    mLoadingScreen->Resize(0.0f, 0.0f, mWidth, mHeight);
    mLoadedCount = 0;
    mLoadTotal = form;
    if (mScreens.size() < 3)
        if (const std::shared_ptr<MusicInterface> music = System::GetMusicInterface())
            music->StopPlayList(true);
    PushScreen(mLoadingScreen, false);
    return true;
}

void GameApp::LoadingThreadProc()
{
    const std::shared_ptr<ResourceManager> resources = System::GetResourceManager();
    if (!resources)
        return;
    for (const char* group : kLoadingGroups) {
        if (!LoadResourceGroup(group, {})) {
            // Stopped by a quit, or failed: only a failure is reported.
            if (!mQuitRequested)
                mLoadingError = DataError(std::string("group \"") + group + "\"", resources->GetErrorText());
            return;
        }
    }
    if (!resources->ParseResourcesFile(kLateManifest)) {
        if (!IsStopRequested())
            mLoadingError = DataError(kLateManifest, resources->GetErrorText());
        return;
    }
    try {
        for (const char* font : kRequiredFonts)
            if (!resources->GetFontThrow(font)) {
                mLoadingError = std::string("The game data cannot be read: the font \"") + font +
                                "\" is in none of the groups that start-up loads from the resource lists " +
                                ManifestList() + ".";
                return;
            }
        SetClassSettings(*resources);
    } catch (const ResourceManagerException& e) {
        mLoadingError = DataError("fonts", e.GetText());
    }
}

void GameApp::SetClassSettings(ResourceManager& resources)
{
    // Nothing reads these before the loading has completed: no game screen exists before the
    // intro.
    Hint::SetFont(resources.GetFontThrow("FONT_HINT_FONT").get());
    Setting("message font");
    HiddenObjectsList::SetListFont(resources.GetFontThrow("FONT_HIDDEN_LIST").get());
    Setting("hidden-object list font");
    Inventory::SetCountFont(resources.GetFont("FONT_ITEM_COUNT").get());
    Setting("inventory count font");
    Inventory::SetCountColor(Color(200, 0, 0, 255));
    Inventory::SetBadgeColor(Color(255, 255, 100, 255));
    Setting("inventory count colours");
    HiddenObjectsList::SetCrushLineImage(resources.GetImage("IMAGE_GUI_CRUSH_LINE"));
    Setting("struck-out entry line");
    Hint::SetBackgroundImage(nullptr);
    Setting("message background image");
    Hint::SetFrameImages("IMAGE_GUI_FRAME_CORNER_UPPER_RIGHT", "IMAGE_GUI_FRAME_BORDER_UPPER");
    Setting("message frame");
    GamesBase::SetMessagePosition(0.0f, 50.0f, 0.0f);
    Setting("message offsets");
    Hint::SetWrapJustification(0);
    Setting("message justification");
    GamesBase::SetTutorialPortrait(resources.GetImage("IMAGE_GUI_MIRA_FULL"));
    Setting("heroine portrait");
    SetMenuSpawner(std::make_shared<TMenuWidgetSpawner>());
    Setting("HUD spawner");
    GamesBase::SetHintSoundId("SND_COMMON_HINT");
    Setting("reveal sound");
    Highlighting::SetSpotImage(resources.GetImage("IMAGE_HIGHTLIGHT"));
    Setting("highlight image");
    TrophyBase::SetRoomImageIds("IMAGE_TROP_OK_SIGN", "IMAGE_TROP_FAIL_SIGN", "IMAGE_TROP_BAR", "IMAGE_TROP_BAR_BKG");
    Setting("trophy signs");
    MinigamePointer::SetOverCursor(13);
    ChangeLocationPtr::SetOverCursor(14);
    Setting("pointer cursors");
    MinigamePointer::SetTooltipId("COMMON_MINIGAME_POINTER_CONTEXT");
    Setting("minigame pointer text");
    SetLocationClassNames(LocationFactory::GetClassNames());
    Setting("location class names");
    GamesBase::SetMessageWrapWidth(600.0f);
    Setting("message wrap width");
    GamesBase::SetMessagePanelImage(nullptr);
    Setting("message panel image");
    // The cursors' images load here; the main thread, which draws them every frame, installs
    // them once the loading has completed.
    for (const CursorImage& cursor : kCursorImages) {
        Image* image = resources.HasImage(cursor.id) ? resources.GetImage(cursor.id) : nullptr;
        if (!image)
            std::fprintf(stderr, "The cursor image %s %s: the system's cursor stands in for it.\n", cursor.id,
                         resources.HasImage(cursor.id) ? "cannot be loaded" : "is in no resource list");
        mLoadedCursors[static_cast<std::size_t>(cursor.kind)] = image;
    }
}

void GameApp::LoadingThreadCompleted()
{
    BrioAppBase::LoadingThreadCompleted();
    if (!mLoadingError.empty())
        FailStartup(mLoadingError);
    // A loading stopped by a termination request is not complete.
    if (mAbortLoading || TakeTerminationRequest())
        return;
    RequestLoadingScreenRemoval();
    // The music player is the main thread's: its play lists are read here.
    if (const std::shared_ptr<MusicInterface> music = System::GetMusicInterface())
        music->LoadPlayLists(kSetList);
    // Custom cursors are on, whatever the settings held: a player's own choice comes back with
    // the player when the menu makes him current.
    SetCustomCursorsEnabled(true);
    for (const CursorImage& cursor : kCursorImages)
        SetCursorImage(cursor.kind, mLoadedCursors[static_cast<std::size_t>(cursor.kind)]);
    Setting("cursor images");
    if (const std::shared_ptr<ResourceManager> resources = System::GetResourceManager())
        resources->DeleteResources(kTitleGroup);
    auto intro = std::make_shared<WowScreen>(this);
    intro->Resize(0.0f, 0.0f, mWidth, mHeight);
    PushScreen(std::move(intro), false);
}

void GameApp::Update(float step)
{
    BrioAppBase::Update(step);
    if (!IsRunning())
        return;
    if (mLoadingProgressed.exchange(false) && mLoadingScreen)
        mLoadingScreen->MarkDirty();
    if (mBatchLoaded.exchange(false))
        RequestLoadingScreenRemoval();
    if (mLoadingScreenRemoval && mLoadingScreen) {
        RemoveScreen(mLoadingScreen.get());
        Retire(std::move(mLoadingScreen));
        mLoadingScreen.reset();
        mLoadingScreenRemoval = false;
    }
    // Operations these queue wait for the next update.
    std::vector<boost::function<void()>> operations;
    operations.swap(mStackOperations);
    for (const boost::function<void()>& operation : operations)
        operation();
    if (mScreens.empty() && mHadScreens)
        RequestQuit();
    mCommands.Update(step);
}

void GameApp::DrawFrame()
{
    BrioAppBase::DrawFrame();
    mRetired.clear();
}

void GameApp::OnClose()
{
    HandleCloseRequest();
}

void GameApp::Shutdown()
{
    // A group load still running stops at its next resource.
    RequestQuit();
    WaitForLoadingThread();
    for (const ScreenPtr& screen : mScreens)
        if (mWidgetManager)
            mWidgetManager->RemoveWidget(screen.get());
    mScreens.clear();
    mStackOperations.clear();
    mLoadingScreen.reset();
    mRetired.clear();
    mCommands.Clear();
    // A run the process ends with leaves the groups to its end, as the registry leaves the
    // records: each release walks every record, millions after a large resource list.
    const std::shared_ptr<ResourceManager> resources = System::GetResourceManager();
    if (resources && !LeavingResourcesToProcessEnd()) {
        resources->DeleteResources("CommonGame1");
        resources->DeleteResources("CommonGame2");
    }
    mNotebook.reset();
    BrioAppBase::Shutdown();
    ReleaseClassSettings();
    ReleaseGameGlobals();
}

void GameApp::ReleaseClassSettings()
{
    // Fonts and images that went with the resource manager.
    Hint::SetFont(nullptr);
    HiddenObjectsList::SetListFont(nullptr);
    HiddenObjectsList::SetCrushLineImage(nullptr);
    Inventory::SetCountFont(nullptr);
    Highlighting::SetSpotImage(nullptr);
    mLoadedCursors = {};
}

// --- the screen stack ---------------------------------------------------------------------

void GameApp::RefreshScreens()
{
    if (mScreens.empty())
        return;
    Widget* top = mScreens.back().get();
    top->SetDisabled(false);
    top->SetVisible(true);
    if (mWidgetManager) {
        mWidgetManager->AddWidget(top);
        // A screen that pushed another as it joined the manager (a loading screen for its
        // group) has been refreshed over already.
        if (mScreens.empty() || mScreens.back().get() != top)
            return;
        mWidgetManager->SetFocus(top);
    }
    top->OnBecameTop();
    // The screen may have left the stack in its hook.
    if (mScreens.empty() || mScreens.back().get() != top)
        return;
    ZoomAreas view;
    top->GetZoomAreas(view);
    if (const std::shared_ptr<IZoomManager> zoom = System::GetZoomManager()) {
        zoom->SetAreas(view);
        zoom->Update();
    }
}

void GameApp::PushScreen(ScreenPtr screen, bool replace)
{
    // An empty screen would leave the stack without a top to show.
    if (!screen)
        return;
    if (!mScreens.empty()) {
        Widget* top = mScreens.back().get();
        top->OnCovered(screen.get());
        if (replace) {
            if (mWidgetManager)
                mWidgetManager->RemoveWidget(top);
        } else {
            top->SetVisible(false);
            top->SetDisabled(true);
        }
    }
    screen->mSelf = screen;
    screen->Resize(0.0f, 0.0f, mWidth, mHeight);
    mScreens.push_back(std::move(screen));
    mHadScreens = true;
    RefreshScreens();
}

void GameApp::RemoveScreen(Widget* screen)
{
    if (mWidgetManager && screen)
        mWidgetManager->RemoveWidget(screen);
    if (mScreens.empty())
        return;
    for (auto it = mScreens.end(); it != mScreens.begin();) {
        --it;
        if (it->get() == screen) {
            Retire(std::move(*it));
            it = mScreens.erase(it);
        }
    }
    RefreshScreens();
}

void GameApp::PopScreen()
{
    if (mScreens.empty())
        return;
    ScreenPtr top = std::move(mScreens.back());
    mScreens.pop_back();
    if (mWidgetManager)
        mWidgetManager->RemoveWidget(top.get());
    Retire(std::move(top));
    RefreshScreens();
}

void GameApp::Defer(boost::function<void()> operation)
{
    mStackOperations.insert(mStackOperations.begin(), std::move(operation));
}

void GameApp::RemoveScreenDeferred(Widget* screen)
{
    Defer([this, screen] { RemoveScreen(screen); });
}

void GameApp::RemoveScreenDeferred(GamesBase& screen)
{
    RemoveScreenDeferred(static_cast<Widget*>(&screen));
}

void GameApp::PopScreenDeferred()
{
    Defer([this] { PopScreen(); });
}

void GameApp::PopToBottomDeferred()
{
    for (std::size_t i = 1; i < mScreens.size(); ++i)
        PopScreenDeferred();
}

void GameApp::PushScreenDeferred(ScreenPtr screen, bool replace)
{
    Defer([this, screen = std::move(screen), replace] { PushScreen(screen, replace); });
}

void GameApp::Retire(ScreenPtr screen)
{
    if (screen)
        mRetired.push_back(std::move(screen));
}

// --- ending ---------------------------------------------------------------------------------

void GameApp::HandleCloseRequest()
{
    if (mScreens.empty()) {
        // Nothing on screen could ask: the game ends.
        RequestQuit();
        return;
    }
    if (auto* menu = dynamic_cast<TMenuScreen*>(mScreens.back().get())) {
        menu->OnCloseRequest();
        return;
    }
    if (auto* game = dynamic_cast<GamesBase*>(mScreens.back().get())) {
        game->OnQuitAsked();
        if (game->ShowQuitQuestion(boost::bind(&GameApp::SaveAndQuit, this)))
            return;
    }
    // One retry waits at a time: more requests meanwhile add nothing.
    const boost::shared_ptr<TCommand> waiting = mCloseRetry.lock();
    if (waiting && !waiting->IsFinished())
        return;
    mCloseRetry = mCommands.AddCommand(boost::bind(&GameApp::HandleCloseRequest, this), 0.0f, kCloseRetryDelay);
}

std::vector<GamesBase*> GameApp::GameScreensBelowTop() const
{
    std::vector<GamesBase*> below;
    if (mScreens.empty())
        return below;
    const Widget* top = mScreens.back().get();
    for (auto it = std::next(mScreens.rbegin()); it != mScreens.rend(); ++it) {
        auto* game = dynamic_cast<GamesBase*>(it->get());
        if (game && game != top && std::find(below.begin(), below.end(), game) == below.end())
            below.push_back(game);
    }
    return below;
}

void GameApp::SaveAndQuit()
{
    if (!mScreens.empty()) {
        if (auto* game = dynamic_cast<GamesBase*>(mScreens.back().get())) {
            game->SetPaused(false);
            if (!game->SaveBeforeLeaving(GameScreensBelowTop()))
                return;
            game->SetQuitting();
        }
    }
    RequestQuit();
}

void GameApp::OnTerminationRequest()
{
    if (!mScreens.empty()) {
        if (auto* game = dynamic_cast<GamesBase*>(mScreens.back().get())) {
            game->SetPaused(false);
            // Nobody is there to be told: standard error has said which file and why, and the
            // exit status says it too.
            if (!game->SaveUnattended(GameScreensBelowTop()))
                mUnattendedSaveFailed = true;
            game->SetQuitting();
        }
    }
    RequestQuit();
}

// --- IGameApp -------------------------------------------------------------------------------

std::shared_ptr<SoundInstance> GameApp::PlaySample(int soundId, int pan, float volume, bool looping)
{
    if (soundId < 0)
        return nullptr;
    return BrioAppBase::PlaySample(static_cast<unsigned int>(soundId), pan, volume, looping);
}

void GameApp::ReleaseSoundInstance(const std::shared_ptr<SoundInstance>& instance)
{
    if (instance)
        instance->Release();
}

std::shared_ptr<IScreensManager> GameApp::CreateScreensManager(GamesBase& screen)
{
    return std::make_shared<cScreensManager>(&screen);
}

std::shared_ptr<IOverlayScreen> GameApp::CreateFadingSceneScreen(GamesBase& /*screen*/)
{
    return std::make_shared<cFadingSceneScreen>();
}

bool GameApp::IsSpecialStartMode()
{
    return gCmdLineCutsceneGiven || gCmdLineHOSceneGiven;
}

void CreateGameApp(std::shared_ptr<IApplication>& app)
{
    app = std::make_shared<GameApp>();
}

} // namespace Brio

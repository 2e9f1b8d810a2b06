/*
 * Runs the main menu. Each entry to the widget manager clears and rebuilds the scene, its buttons,
 * the player chooser and the options, after a fade's wait except the first time.
 * ResolveStartProfile then takes up a player and enables Play, or opens the create-profile frame.
 * Menu buttons are invisible areas over clips, so hit-when-hidden flags both switch clicks and
 * record whether Play, the name frame or the exit question is on. Use the Show methods to change
 * mode, since blockers, keyboard focus and stacking order must change together.
 */
#include "game/screens/MenuScreen.h"

#include "framework/app/BrioAppBase.h"
#include "framework/core/System.h"
#include "framework/graphics/Font.h"
#include "framework/profiles/PlayerProfile.h"
#include "framework/profiles/ProfileManager.h"
#include "framework/resources/ResourceImage.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Fader.h"
#include "framework/scene/RenderableString.h"
#include "framework/scene/Scene.h"
#include "framework/scene/TransModifier.h"
#include "framework/scene/WidgetContent.h"
#include "framework/sound/MusicInterface.h"
#include "framework/widgets/ButtonEx.h"
#include "framework/widgets/WidgetManager.h"
#include "game/core/ProfileOperations.h"
#include "game/cutscenes/Cutscene.h"
#include "game/screens/ChooseProfileWidget.h"
#include "game/screens/SettingsDialog.h"
#include "game/screens/TrophyRoom.h"
#include "game/trophies/TrophyTable.h"

#include <algorithm>
#include <cstdio>

#include <boost/make_shared.hpp>

namespace Brio {

namespace {

const char* const kClickSound = "SND_COMMON_MENUCLICK";
const char* const kOverSound = "SND_COMMON_GUI_OVER";
const char* const kButtonImage = "IMAGE_GUI_IGM_CONTINUE";
const char* const kButtonOverImage = "IMAGE_GUI_IGM_CONTINUE_O";
const char* const kButtonPressedImage = "IMAGE_GUI_IGM_CONTINUE_P";
// Loaded again at every build, ahead of the scene file.
const char* const kStringTables[] = {
    "properties\\localized\\MainMenu.xml",
    "properties\\localized\\Cutscenes.xml",
    "properties\\localized\\CritMoments.xml",
};
const char* const kCreditsGroup = "Credits";
const char* const kCreditsAtlas = "properties/atlases/Credits_atlas.xml";

// The menu's parts, moved out of place and back in at every build.
struct SlideIn {
    const char* clip;
    float dx, dy;  // displacement
    float vx, vy;  // velocity back, units a second
    float time;
};
// Displacement and velocity times time must cancel out, or the part stops out of place: the menu
// starts 350 to the right and moves at -700 for 0.5 seconds, which is -350.
const SlideIn kSlideIns[] = {
    {"_root.Menu", 350.0f, 0.0f, -700.0f, 0.0f, 0.5f},
    {"_root.Bar", 900.0f, 0.0f, -900.0f, 0.0f, 1.0f},
    {"_root.Frame2", 0.0f, -30.0f, 0.0f, 30.0f, 1.0f},
    {"_root.Frame1", -30.0f, 0.0f, 30.0f, 0.0f, 1.0f},
    {"_root.Frame3", 30.0f, 0.0f, -30.0f, 0.0f, 1.0f},
};
// The menu's sideways wobble once it is in.
constexpr float kWobbleAmplitude = -30.0f;
constexpr float kWobbleFrequency = 10.0f;
constexpr float kWobbleDamping = 0.025f;

// The create-profile frame.
const char* const kEditClip = "_root.CreateProfileFrame.EditWidget";
const char* const kCreateOkClip = "_root.CreateProfileFrame.OKButtH";
const char* const kCreateCancelClip = "_root.CreateProfileFrame.FailButtH";
const char* const kPlayerNameFontId = "FONT_PLYER_NAME_TYPE";
const char* const kMenuDefaultFontId = "FONT_DEFAULT";
constexpr int kEditWidth = 360;
constexpr int kEditHeight = 50;
// The buttons' rectangle until their clips centre them.
constexpr int kCreateButtonX = 700;
constexpr int kCreateButtonY = 390;
constexpr int kCreateButtonSize = 80;

// The player-name frame: it comes from this far above its place, for this long, then bobs.
const char* const kChangeProfileClip = "_root.PlayerNameFrame.Button";
constexpr float kNameFrameRise = 200.0f;
// Showing and hiding the frame use a speed of twice the distance, the inverse of this half second.
// A new time here needs a new factor in both methods.
constexpr float kNameFrameSlideTime = 0.5f;
constexpr float kNameBobAmplitude = 50.0f;
constexpr float kNameBobFrequency = 10.0f;
constexpr float kNameBobDamping = 0.025f;

// Blank means space, tab or newline here. An empty text has no character at all and gives false.
bool HasNonBlankCharacter(const std::wstring& text)
{
    return text.find_first_not_of(L" \t\n") != std::wstring::npos;
}

// The text shown by the clip; null when the scene lacks the clip or it shows no text.
boost::shared_ptr<TRenderableString> NameTextOf(const boost::shared_ptr<Scene>& scene, const char* path)
{
    const ClipPtr clip = scene ? scene->GetClip(path) : ClipPtr();
    return clip ? boost::dynamic_pointer_cast<TRenderableString>(clip->GetContent()) : nullptr;
}

// A boost pointer sharing the ownership of a std one (clip contents hold boost pointers).
boost::shared_ptr<Widget> ShareWidget(const std::shared_ptr<Widget>& widget)
{
    if (!widget)
        return boost::shared_ptr<Widget>();
    // The deleter holds the std pointer: when the last boost copy goes, it gives up that share
    // instead of deleting the widget, so the two counts do not free it twice. The lambda is
    // mutable because reset changes its captured pointer.
    return boost::shared_ptr<Widget>(widget.get(), [keep = widget](Widget*) mutable { keep.reset(); });
}

} // namespace

// The match is exact, so "Ann" and "ann" are two names. It looks at the chooser's list as last
// refreshed, and without a chooser no name counts as taken.
bool IsProfileNameTaken(const std::wstring& text, const ChooseProfileWidget* chooser)
{
    if (!chooser)
        return false;
    const std::vector<std::wstring>& names = chooser->GetNames();
    return std::find(names.begin(), names.end(), text) != names.end();
}

TMenuScreen::TMenuScreen(IGameApp* app) : GamesBase(app)
{
    // Bare pointers are taken here, so the fonts must stay loaded in the resource manager for as
    // long as the menu uses them.
    if (const std::shared_ptr<ResourceManager> resources = System::GetResourceManager()) {
        SetFont(resources->GetFont(kMenuDefaultFontId).get());
        mPlayerNameFont = resources->GetFont(kPlayerNameFontId).get();
    }
    // The menu has no HUD.
    mHud.reset();
}

TMenuScreen::~TMenuScreen()
{
    if (const std::shared_ptr<ProfileManager> profiles = System::GetProfileManager())
        profiles->RememberCurrentProfile();
    // Detaches the widgets while the members their callbacks reach through the menu still exist.
    ReleaseWidgets();
}

void TMenuScreen::OnAddedToManager(WidgetManager* manager)
{
    GamesBase::OnAddedToManager(manager);
    BringFaderToFront();
    if (!mBuilt)
        HideOverlay();
    // Called on every entry, so coming back from a pushed screen rebuilds the menu from its file.
    ScheduleBuildScene();
}

void TMenuScreen::Update()
{
    TGameBaseWidget::Update();
    // Polled on each update, so OK comes and goes while the name is being typed.
    CheckTypedName();
}

void TMenuScreen::Draw(Graphics& g)
{
    // There is no scene between ClearScene and a delayed BuildScene.
    if (mMenuScene)
        mMenuScene->Draw(g);
    GamesBase::Draw(g);
}

void TMenuScreen::KeyDown(int key)
{
    // This key leaves without the question that Escape asks.
    if (key == kEKey) {
        PlayClick();
        // Nothing of the player's is lost by the quick way out.
        SaveCurrentProfile();
        Close();
        return;
    }
    // While the create-profile frame is open the key goes on to the base class, because the exit
    // question refuses to open over that frame.
    if (key == kEscapeKey && !mCreateFrameOpen) {
        AskQuit();
        return;
    }
    GamesBase::KeyDown(key);
}

// Opens the options and serves as the Options button's handler. With no create-profile frame open,
// the Escape key does not get here through KeyDown, which asks about quitting instead.
void TMenuScreen::OnEscape()
{
    PlayClick();
    if (mOptions)
        mOptions->SetVisible(true);
}

void TMenuScreen::DoClose()
{
    BeforeClose();
    IGameApp* app = GetGameApp();
    // The call captures the application and not the menu, so it touches no member after the wait.
    // The screen's removal is requested before the application saves and quits.
    AddDelayedCall(
        [app] {
            if (!app)
                return;
            app->PopScreenDeferred();
            app->SaveAndQuit();
        },
        GetFadeTime());
}

void TMenuScreen::ClearScene()
{
    GamesBase::ClearScene();
    // The widgets are detached before the scene is dropped, since its clips hold controllers for
    // them.
    ReleaseWidgets();
    mMenuScene.reset();
}

void TMenuScreen::PlayClick()
{
    PlaySoundNamed(kClickSound, 0, 1.0, false, -1.0f, false);
}

// --- the build ----------------------------------------------------------------------------------

void TMenuScreen::ScheduleBuildScene()
{
    // The first build happens at once. Later ones clear the old scene now and build a fade later,
    // so in between the scene and widget pointers are null and methods that can run then must
    // check them.
    const float delay = mBuilt ? GetFadeTime() : 0.0f;
    ClearScene();
    if (mBuilt)
        AddDelayedCall([this] { BuildScene(); }, delay);
    else
        BuildScene();
    // Set even while a build is still waiting: it tells that a build was started, not that a scene
    // exists.
    mBuilt = true;
}

void TMenuScreen::BuildScene()
{
    // These belong to the scene being replaced. A move kept from it would still refer to the old
    // frame's clip.
    mCreateFrameOpen = false;
    mReopenCreateFrame = false;
    mNameFrameMove.reset();
    if (const std::shared_ptr<MusicInterface> music = System::GetMusicInterface())
        music->SelectPlayList(GetClassName());
    if (IGameApp* app = GetGameApp())
        for (const char* table : kStringTables)
            app->LoadProperties(table);

    mMenuScene = Scene::Create();
    mMenuScene->SetOwner(this);
    mMenuScene->LoadFile(kSceneFile);
    SetScene(mMenuScene);

    mPlayButton = MakeMenuButton("_root.Menu.button1", &TMenuScreen::OnPlay);
    mOptionsButton = MakeMenuButton("_root.Menu.button2", &TMenuScreen::OnEscape);
    mExitButton = MakeMenuButton("_root.Menu.button3", &TMenuScreen::AskQuit);
    mTrophiesButton = MakeMenuButton("_root.Bar.button4", &TMenuScreen::OpenTrophyRoom);
    mCreditsButton = MakeMenuButton("_root.Bar.button5", &TMenuScreen::ShowCredits);

    // Swallows the clicks while it is hit-when-hidden; a click gives the keyboard back to the
    // menu, or to the name box while the create-profile frame is open.
    mInputBlocker = MakeBlocker();
    mInputBlocker->mOnLeftPress = [this] { FocusKeyboard(); };

    BuildCreateProfileFrame();
    BuildExitQuestion();
    // These three are made directly and not through CreateButtonEx, so they are put in the manager
    // here.
    if (WidgetManager* manager = GetManager())
        for (Widget* widget : {static_cast<Widget*>(mNameEdit.get()), static_cast<Widget*>(mCreateOkButton.get()),
                               static_cast<Widget*>(mCreateCancelButton.get())})
            AddWidgetTracked(widget, manager);
    BuildChangeProfileButton();
    SlideMenuIn();

    // The chooser reports back through these callbacks: New opens the create-profile frame, and a
    // chosen player brings the name frame in.
    mChooser = std::make_shared<ChooseProfileWidget>();
    mChooser->SetNewPlayerCallback([this] { ShowCreateProfileFrame(true); });
    mChooser->SetPlayerChosenCallback([this] { ShowPlayerNameFrame(); });
    mChooser->SetClosedCallback([this] { OnChooserClosed(); });
    // The chooser is not in a manager yet and has built nothing, so this call just makes it
    // invisible before it joins.
    mChooser->Show(false, false);
    if (WidgetManager* manager = GetManager())
        AddWidgetTracked(mChooser.get(), manager);

    mOptions = std::make_shared<SettingsDialog>();
    if (WidgetManager* manager = GetManager())
        AddWidgetTracked(mOptions.get(), manager);
    mOptions->SetVisible(false);

    // The player is settled by a delayed call, so the exit question may already be open by then;
    // ResolveStartProfile allows for that.
    AddDelayedCall([this] { ResolveStartProfile(); }, kStartProfileDelay);
    // Back from a location, the trophy room or the credits, the menu comes out of the black.
    RevealBuiltScene();
}

// Without the clip the widget is left unattached but still exists, so the makers can go on using
// it.
void TMenuScreen::AttachToClip(const char* clipPath, const std::shared_ptr<Widget>& widget, bool sceneDraws)
{
    const ClipPtr clip = mMenuScene ? mMenuScene->GetClip(clipPath) : ClipPtr();
    if (!clip)
        return;
    const auto controller = boost::make_shared<TWidgetControler>(ShareWidget(widget));
    // Otherwise the scene draws the pictures, and a shown widget draws itself in the widget
    // manager.
    controller->SetDrawWidget(sceneDraws);
    clip->SetContent(controller);
}

// Invisible but set to take clicks from the start. Play alone is switched off later, by
// ResolveStartProfile, when there is no player. The handler comes as a member pointer and is
// called on this menu, so one maker serves all five menu buttons.
std::shared_ptr<ButtonEx> TMenuScreen::MakeMenuButton(const char* clipPath, void (TMenuScreen::*onClick)())
{
    std::shared_ptr<ButtonEx> button = CreateButtonEx(kButtonImage, kButtonOverImage, kButtonPressedImage, 0);
    AttachToClip(clipPath, button);
    button->SetVisible(false);
    button->SetHitWhenHidden(true);
    button->SetOnMouseEnter([this] { PlaySoundNamed(kOverSound, 0, 1.0, false, -1.0f, false); });
    button->SetOnClick([this, onClick] { (this->*onClick)(); });
    return button;
}

// An invisible button over the application's whole area, or 1024 by 768 without an application. It
// does nothing until its hit-when-hidden flag is set, and the owner switches it through that flag
// alone.
std::shared_ptr<ButtonEx> TMenuScreen::MakeBlocker()
{
    std::shared_ptr<ButtonEx> blocker = CreateButtonEx("", "", "", 0);
    BrioAppBase* app = GetManager() ? GetManager()->GetApp() : gApp;
    blocker->SetBounds(0, 0, app ? app->GetWidth() : 1024, app ? app->GetHeight() : 768);
    blocker->SetVisible(false);
    blocker->SetHitWhenHidden(false);
    blocker->mExclusiveAllowed = true;
    return blocker;
}

// Unlike a menu button, an answer starts with its hit flag off. ShowExitQuestion switches both the
// visibility and the flag.
std::shared_ptr<ButtonEx> TMenuScreen::MakeAnswerButton(const char* clipPath, const char* normal, const char* over,
                                                        const char* pressed, void (TMenuScreen::*onClick)())
{
    std::shared_ptr<ButtonEx> button = CreateButtonEx(normal, over, pressed, 0);
    button->SetVisible(false);
    button->SetHitWhenHidden(false);
    button->mExclusiveAllowed = true;
    button->SetOnClick([this, onClick] { (this->*onClick)(); });
    AttachToClip(clipPath, button);
    button->SetHitMaskImage(nullptr);
    return button;
}

void TMenuScreen::BuildExitQuestion()
{
    mExitBlocker = MakeBlocker();
    mYesButton = MakeAnswerButton("_root.YESNO.YES_CLIP.YesBtn", "IMAGE_MM_OK_SIGN", "IMAGE_MM_OK_SIGN_H",
                                  "IMAGE_MM_OK_SIGN_O", &TMenuScreen::OnExitYes);
    mNoButton = MakeAnswerButton("_root.YESNO.NO_CLIP.NoBtn", "IMAGE_MM_FAIL_SIGN", "IMAGE_MM_FAIL_SIGN_H",
                                 "IMAGE_MM_FAIL_SIGN_O", &TMenuScreen::OnExitNo);
    // Looked up once per build. AskQuit relies on it, so a missing clip does not put the user
    // behind a blocker with no question to be seen.
    mHasQuestion = mMenuScene && mMenuScene->GetClip(kQuestionClip);
    if (!mHasQuestion)
        std::fprintf(stderr, "%s: the clip \"%s\" is missing: Exit ends the game without its question\n",
                     kSceneFile, kQuestionClip);
}

// Needs the scene to be loaded, since the box takes its place from a clip.
void TMenuScreen::BuildCreateProfileFrame()
{
    mNameEdit = std::make_shared<EditWidget>(kNameEditId, this);
    const std::shared_ptr<ResourceManager> resources = System::GetResourceManager();
    Font* font = mPlayerNameFont;
    // The player-name font may be null if it was not found at construction; the default font then
    // takes over.
    if (!font && resources)
        font = resources->GetFont(kMenuDefaultFontId).get();
    mNameEdit->SetFont(font);
    const ClipPtr place = mMenuScene->GetClip(kEditClip);
    // The clip gives just the position, cut to whole units, while the size is fixed. Without the
    // clip the box sits at 0, 0.
    const BrioVector2 at = place ? place->GetAbsolutePosition() : BrioVector2(0.0f, 0.0f);
    mNameEdit->SetBounds(static_cast<int>(at.x), static_cast<int>(at.y), kEditWidth, kEditHeight);
    // The scene draws the frame.
    mNameEdit->mDrawBackground = false;
    mNameEdit->mDrawOutline = false;
    // Light text and caret, as the scene's texts on its dark frames.
    mNameEdit->SetColor(EditWidget::kColorText, Color(255, 255, 255));
    mNameEdit->SetColor(EditWidget::kColorSelection, Color(255, 255, 255));
    mNameEdit->SetColor(EditWidget::kColorSelectedText, Color(0, 0, 0));
    mNameEdit->SetVisible(false);
    mNameEdit->SetMaxChars(kMaxNameChars);

    mCreateOkButton = MakeCreateFrameButton(kCreateOkClip, "IMAGE_OK_SIGN", "IMAGE_OK_SIGN_H",
                                            &TMenuScreen::OnCreateProfileOk);
    mCreateCancelButton = MakeCreateFrameButton(kCreateCancelClip, "IMAGE_FAIL_SIGN", "IMAGE_FAIL_SIGN_H",
                                                &TMenuScreen::OnCreateProfileCancel);
}

// These buttons are switched by their visibility and not by the hit-when-hidden flag: OK by
// CheckTypedName, Cancel by ShowCreateProfileFrame. The pressed picture is the normal one again.
std::shared_ptr<ButtonEx> TMenuScreen::MakeCreateFrameButton(const char* clipPath, const char* normal, const char* over,
                                                             void (TMenuScreen::*onClick)())
{
    auto button = std::make_shared<ButtonEx>(kCreateButtonId, this);
    button->SetBounds(kCreateButtonX, kCreateButtonY, kCreateButtonSize, kCreateButtonSize);
    button->SetFont(GetFont());
    button->SetVisible(false);
    button->SetImages(FindResourceImage(normal), FindResourceImage(over), FindResourceImage(normal));
    button->SetOnClick([this, onClick] { (this->*onClick)(); });
    button->SetOnMouseEnter([this] { PlaySoundNamed(kOverSound, 0, 1.0, false, -1.0f, false); });
    button->SetHitMaskImage(nullptr);
    AttachToClip(clipPath, button);
    return button;
}

void TMenuScreen::BuildChangeProfileButton()
{
    mChangeProfileButton =
        CreateButtonEx("IMAGE_MM_CHANGE_PRF", "IMAGE_MM_CHANGE_PRF_OVER", "IMAGE_MM_CHANGE_PRF_ON", 0);
    mChangeProfileButton->SetOnClick([this] { OnChangeProfile(); });
    // Drawn by the frame's clip, with which it slides in and out.
    AttachToClip(kChangeProfileClip, mChangeProfileButton, true);
    mChangeProfileButton->SetVisible(false);
    mChangeProfileButton->SetHitWhenHidden(false);
    mChangeProfileButton->SetOnMouseEnter([this] { PlaySoundNamed(kOverSound, 0, 1.0, false, -1.0f, false); });

    // The rest position is read before the frame has slid at all in this build, because both
    // slides are worked out from it.
    const ClipPtr frame = mMenuScene->GetClip(kNameFrameClip);
    mNameFrameRest = frame ? frame->GetPosition() : BrioVector2(0.0f, 0.0f);
    for (const char* path : {kNameClip, kNameShadowClip})
        if (!NameTextOf(mMenuScene, path))
            std::fprintf(stderr, "%s: the text clip \"%s\" is missing: the player's name is not shown there\n",
                         kSceneFile, path);
}

// Each part is moved out of place and given a timed move back. A part whose clip is missing is
// skipped.
void TMenuScreen::SlideMenuIn()
{
    for (const SlideIn& slide : kSlideIns) {
        const ClipPtr clip = mMenuScene ? mMenuScene->GetClip(slide.clip) : ClipPtr();
        if (!clip)
            continue;
        clip->Translate(BrioVector2(slide.dx, slide.dy));
        const CommandPtr move = MoveTo(clip, slide.vx, slide.vy, slide.time, 0.0f, true);
        // Just the menu part goes on from here: the end of its slide starts the wobble, and the
        // end of the wobble starts the glow.
        if (clip != mMenuScene->GetClip("_root.Menu"))
            continue;
        const auto waver = boost::make_shared<TWaver>();
        waver->fWaveScaleX = kWobbleAmplitude;
        waver->fWaveSpeedX = kWobbleFrequency;
        waver->SetDamping(kWobbleDamping);
        waver->SetOnStop([this] { StartMenuGlow(); });
        // The reset comes at landing, so the wobble begins from its start then and not from the
        // time of the build.
        move->AddFinishCallback([clip, waver] {
            waver->Reset();
            clip->SetTransModifier(waver);
        });
    }
}

void TMenuScreen::StartMenuGlow()
{
    // The glow rises from nothing once, then pulses in its own range.
    if (const boost::shared_ptr<TFaderInf> glow = mStartFaderA("_root.Menu.menu_glow", 0.0f, false)) {
        // The fader's own minimum is kept aside, replaced by zero for the first rise, and put back
        // after one fade-in.
        const float minAlpha = glow->GetMinAlpha();
        glow->SetMinAlpha(0.0f);
        glow->Restart();
        // The captured pointer keeps the fader alive until its minimum is restored.
        AddDelayedCall([glow, minAlpha] { glow->SetMinAlpha(minAlpha); }, glow->GetFadeInTime());
    }
    for (int i = 1; i <= 5; ++i)
        mStartFaderA("_root.Menu.button" + std::to_string(i) + "_glow", 0.0f, false);
    mFireParticle("_root.Menu.part_above");
}

// The local array holds a second share of each widget, so none is destroyed while it leaves its
// parent or while the members are reset. A repeated call finds null members and does nothing, as
// when the destructor runs after ClearScene.
void TMenuScreen::ReleaseWidgets()
{
    const std::shared_ptr<Widget> widgets[] = {mPlayButton, mOptionsButton, mExitButton, mTrophiesButton,
                                               mCreditsButton, mInputBlocker, mNameEdit, mCreateOkButton,
                                               mCreateCancelButton, mExitBlocker, mYesButton, mNoButton,
                                               mChangeProfileButton, mChooser, mOptions};
    for (const std::shared_ptr<Widget>& widget : widgets) {
        if (!widget)
            continue;
        if (WidgetContainer* parent = widget->GetParent())
            parent->RemoveWidget(widget.get());
        ForgetTrackedWidget(widget.get());
    }
    mPlayButton.reset();
    mOptionsButton.reset();
    mExitButton.reset();
    mTrophiesButton.reset();
    mCreditsButton.reset();
    mInputBlocker.reset();
    mNameEdit.reset();
    mCreateOkButton.reset();
    mCreateCancelButton.reset();
    mChangeProfileButton.reset();
    mExitBlocker.reset();
    mYesButton.reset();
    mNoButton.reset();
    mChooser.reset();
    mOptions.reset();
}

// --- commands -----------------------------------------------------------------------------------

void TMenuScreen::OnPlay()
{
    if (!GetCurrentPlayerProfile())
        return;
    PlayClick();
    // False means the player has no listed location to return to, so the new-game location is
    // tried. A listed location without a screen counts as handled and does not start a new game.
    if (ContinueGame())
        return;
    CreateLocation(kNewGameLocation);
}

bool TMenuScreen::ContinueGame()
{
    const std::shared_ptr<PlayerProfile> profile = GetCurrentPlayerProfile();
    if (!profile)
        return false;
    return CreateLocation(profile->msCurLocation);
}

// The result tells whether the name was listed, not whether a screen was opened. OnPlay depends on
// that difference.
bool TMenuScreen::CreateLocation(const std::string& className)
{
    IGameApp* app = GetGameApp();
    const sLocationMade made = app ? app->MakeLocation(className) : sLocationMade();
    if (!made.listed)
        return false;
    if (!made.screen) {
        // Handled: the menu stays as it is.
        ReportNotInBuild(className);
        return true;
    }
    PushAfterFade(made.screen, true);
    return true;
}

void TMenuScreen::PushAfterFade(std::shared_ptr<Widget> screen, bool block)
{
    // Raised at once, so that no second click lands during the fade. It is not lowered here: the
    // rebuild on return makes a new blocker, which starts switched off.
    if (block && mInputBlocker)
        mInputBlocker->SetHitWhenHidden(true);
    IGameApp* app = GetGameApp();
    // The call holds the screen until it is pushed, and captures the application instead of the
    // menu.
    AddDelayedCall(
        [app, screen] {
            if (app)
                app->PushScreen(screen, true);
        },
        GetFadeTime());
}

void TMenuScreen::OpenTrophyRoom()
{
    PlayClick();
    PushAfterFade(std::make_shared<TTrophyRoom>(GetGameApp()), true);
}

void TMenuScreen::ShowCredits()
{
    PlayClick();
    auto credits = std::make_shared<Cutscene>(GetGameApp(), kCreditsScript, kCreditsScene);
    // Set before the cutscene is handed over, so it has its resources named by the time it is
    // pushed.
    credits->SetResources(kCreditsGroup, kCreditsAtlas);
    credits->SetFadeOutOnEnd(true);
    PushAfterFade(std::move(credits), false);
}

// The profile is saved whichever answer follows, so OnExitYes has nothing left to do but close.
void TMenuScreen::AskQuit()
{
    PlayClick();
    if (!mHasQuestion) {
        SaveCurrentProfile();
        Close();
        return;
    }
    ShowExitQuestion(true);
    SaveCurrentProfile();
}

// The blocker's flag is the one record of the question's state, so there is no second variable to
// keep in step.
bool TMenuScreen::IsExitQuestionShown() const
{
    return mExitBlocker && mExitBlocker->GetHitWhenHidden();
}

void TMenuScreen::ShowExitQuestion(bool show)
{
    // Opening and closing are both refused while the create-profile frame is open. A caller must
    // close that frame first, as OnCloseRequest does.
    if (mCreateFrameOpen)
        return;
    // The other windows make way. Besides keeping the frame hidden, this lowers the input blocker
    // and gives the keyboard to the menu.
    ShowCreateProfileFrame(false);
    if (mOptions)
        mOptions->SetVisible(false);
    // Hidden without its closed callback, as the user did not finish with the chooser.
    if (mChooser)
        mChooser->Show(false, false);
    if (const ClipPtr question = mMenuScene ? mMenuScene->GetClip(kQuestionClip) : ClipPtr())
        question->SetVisible(show);
    if (mExitBlocker)
        mExitBlocker->SetHitWhenHidden(show);
    for (ButtonEx* answer : {mYesButton.get(), mNoButton.get()}) {
        if (!answer)
            continue;
        answer->SetVisible(show);
        answer->SetHitWhenHidden(show);
    }
    WidgetManager* manager = GetManager();
    if (!show || !manager)
        return;
    // The blocker goes first and the answers after it, so Yes and No lie above the widget that
    // swallows the other clicks.
    for (ButtonEx* widget : {mExitBlocker.get(), mYesButton.get(), mNoButton.get()})
        if (widget && widget->GetParent() == manager)
            manager->BringToFront(widget);
}

void TMenuScreen::OnExitYes()
{
    PlayClick();
    Close();
}

void TMenuScreen::OnExitNo()
{
    PlayClick();
    // This must come before the frame is opened again, because ShowExitQuestion does nothing while
    // the frame is open.
    ShowExitQuestion(false);
    if (mReopenCreateFrame) {
        mReopenCreateFrame = false;
        ShowCreateProfileFrame(true);
        return;
    }
    ShowPlayerNameFrame();
}

void TMenuScreen::OnCloseRequest()
{
    if (mCreateFrameOpen) {
        // The question is refused over the frame: the frame makes way and comes back on No.
        ShowCreateProfileFrame(false);
        mReopenCreateFrame = true;
    }
    AskQuit();
}

// --- the player's frames ------------------------------------------------------------------------

void TMenuScreen::ShowCreateProfileFrame(bool show)
{
    if (mNameEdit)
        mNameEdit->SetVisible(show);
    // OK starts hidden even on opening, since the box is emptied below; CheckTypedName shows it
    // once a usable name is typed.
    if (mCreateOkButton)
        mCreateOkButton->SetVisible(false);
    if (mCreateCancelButton) {
        // The first player cannot cancel.
        const std::shared_ptr<ProfileManager> profiles = System::GetProfileManager();
        const bool cancel = show && profiles && profiles->GetProfileCount() > 0;
        mCreateCancelButton->SetVisible(cancel);
        mCreateCancelButton->SetDisabled(!cancel);
    }
    // KeyDown, FocusKeyboard and ShowExitQuestion all go by this flag. The input blocker follows
    // it, to keep clicks from the menu behind the frame.
    mCreateFrameOpen = show;
    if (mInputBlocker)
        mInputBlocker->SetHitWhenHidden(show);
    mEnableImageA(kCreateFrameClip, show);
    WidgetManager* manager = GetManager();
    if (!manager)
        return;
    // The keyboard must leave the name box when it is hidden, so that KeyDown gets the menu's keys
    // again.
    if (!show) {
        manager->SetFocus(this);
        return;
    }
    // The names an OK refuses are those listed now.
    if (mChooser)
        mChooser->RefreshNames();
    // Raised above the input blocker that was just switched on, which could otherwise take their
    // clicks.
    for (ButtonEx* button : {mCreateOkButton.get(), mCreateCancelButton.get()})
        if (button && button->GetParent() == manager)
            manager->BringToFront(button);
    if (mNameEdit) {
        if (mNameEdit->GetParent() == manager)
            manager->SetFocus(mNameEdit.get());
        // Emptied on each opening, so a name from an earlier try does not come back.
        mNameEdit->SetText(std::wstring(), true);
    }
    // The mouse is not kept inside the frame: the platform's input does not confine it.
}

void TMenuScreen::CheckTypedName()
{
    if (!mNameEdit || !mNameEdit->IsVisible() || !mCreateOkButton)
        return;
    // Both ways: a text erased back to blanks hides OK again.
    const std::wstring text = mNameEdit->GetText();
    // Two spaces or a listed name hide OK, and a new name such as "Ann" shows it. AllowKey goes by
    // the button's visibility, so this is the rule for Enter as well.
    mCreateOkButton->SetVisible(HasNonBlankCharacter(text) && !IsProfileNameTaken(text, mChooser.get()));
}

bool TMenuScreen::AllowKey(int /*id*/, int key)
{
    if (key != kEnterKey)
        return true;
    // The text may have changed since the last frame's check.
    CheckTypedName();
    // Enter takes the same path as a click on OK, and false is returned for it whether or not the
    // name was accepted.
    if (mCreateOkButton && mCreateOkButton->IsVisible())
        OnCreateProfileOk();
    return false;
}

// The name box gets the keyboard while its frame is open and the box is in this manager; in other
// cases the menu gets it.
void TMenuScreen::FocusKeyboard()
{
    WidgetManager* manager = GetManager();
    if (!manager)
        return;
    if (mCreateFrameOpen && mNameEdit && mNameEdit->GetParent() == manager)
        manager->SetFocus(mNameEdit.get());
    else
        manager->SetFocus(this);
}

void TMenuScreen::OnCreateProfileOk()
{
    PlayClick();
    // A name refused leaves the frame open, with the keyboard in it.
    FocusKeyboard();
    if (!mNameEdit)
        return;
    const std::wstring name = mNameEdit->GetText();
    if (name.empty())
        return;
    // A new player starts with the settings in effect, not with a profile's defaults.
    IGameApp* app = GetGameApp();
    // The three settings are read before CreatePlayerProfile, which may put the new profile's own
    // in their place, and are written back after it.
    const float music = app ? app->GetMusicVolume() : 1.0f;
    const float sounds = app ? app->GetSfxVolume() : 1.0f;
    const bool cursors = app ? app->GetCustomCursors() : true;
    // On failure the frame stays open with the typed name still in the box.
    if (!CreatePlayerProfile(name))
        return;
    if (app) {
        app->SetMusicVolume(music);
        app->SetSfxVolume(sounds);
        app->SetCustomCursors(cursors);
    }
    ShowCreateProfileFrame(false);
    TrophyTable(GetCurrentPlayerProfile());
    ClearGlobalGameQueue();
    SaveCurrentProfile();
    EnablePlay();
    // Comes after the creation, because without a current player the name frame does not open.
    ShowPlayerNameFrame();
}

void TMenuScreen::OnCreateProfileCancel()
{
    PlayClick();
    FocusKeyboard();
    // A current player is simply kept. Without one the first profile is selected, and if that
    // fails the frame stays open.
    if (GetCurrentPlayerProfile()) {
        ShowCreateProfileFrame(false);
        ShowPlayerNameFrame();
        return;
    }
    const std::shared_ptr<ProfileManager> profiles = System::GetProfileManager();
    if (!profiles)
        return;
    std::wstring first;
    if (profiles->GetProfileName(0, first) && SelectPlayerProfile(first)) {
        ShowCreateProfileFrame(false);
        // Play was switched off when the frame opened for want of a player.
        EnablePlay();
        ShowPlayerNameFrame();
        return;
    }
    if (mCreateCancelButton)
        mCreateCancelButton->SetHitWhenHidden(false);
}

// Settles who plays after a build: the current player if there is one, then the last one the
// profile manager remembers, and otherwise a new one through the create-profile frame.
void TMenuScreen::ResolveStartProfile()
{
    if (GetCurrentPlayerProfile()) {
        // A rebuilt menu takes Play's clicks as the first one did: its mark shows with it.
        EnablePlay();
        ShowPlayerNameFrame();
        return;
    }
    std::wstring last;
    const std::shared_ptr<ProfileManager> profiles = System::GetProfileManager();
    if (profiles && profiles->GetLastProfileName(last) && SelectPlayerProfile(last)) {
        EnablePlay();
        ShowPlayerNameFrame();
        return;
    }
    // Play takes no clicks until EnablePlay runs, after a player has been created or selected.
    if (mPlayButton)
        mPlayButton->SetHitWhenHidden(false);
    if (IsExitQuestionShown()) {
        // Asked before the player was settled: No opens the frame.
        mReopenCreateFrame = true;
        return;
    }
    ShowCreateProfileFrame(true);
}

void TMenuScreen::EnablePlay()
{
    mEnableImageA("_root.Menu.NewGameImg", true);
    if (mPlayButton)
        mPlayButton->SetHitWhenHidden(true);
}

// The Play button is made invisible, so its hit flag and not its visibility gives the answer.
bool TMenuScreen::IsPlayEnabled() const
{
    return mPlayButton && mPlayButton->GetHitWhenHidden();
}

// The flag changes as a slide begins, so the frame counts as shown while still coming in and as
// hidden while still going out.
bool TMenuScreen::IsPlayerNameFrameShown() const
{
    return mChangeProfileButton && mChangeProfileButton->GetHitWhenHidden();
}

// Called before a new slide, so that two moves do not drive the frame together. A leftover outward
// slide would also hide the frame at its end.
void TMenuScreen::StopNameFrameMove()
{
    if (!mNameFrameMove)
        return;
    mNameFrameMove->SetAlive(false);
    GetCommandManager().RemoveCommand(mNameFrameMove);
    mNameFrameMove.reset();
}

void TMenuScreen::ShowPlayerNameFrame()
{
    // Before the first player exists (the exit question's No in the first seconds) there is no
    // name to show.
    const std::shared_ptr<PlayerProfile> player = GetCurrentPlayerProfile();
    // The name is written just when the frame comes in, so a change of player must hide the frame
    // first, as OnChangeProfile does.
    if (!player || IsPlayerNameFrameShown())
        return;
    if (const ClipPtr frame = mMenuScene ? mMenuScene->GetClip(kNameFrameClip) : ClipPtr()) {
        StopNameFrameMove();
        // Adding the rest height makes the start the same wherever the frame rests: with a rest y
        // of 20 the rise is 220, and the start is 20 - 220 = -200.
        const float rise = mNameFrameRest.y + kNameFrameRise;
        // Drops the bob left from an earlier showing, so that it does not disturb the slide.
        frame->SetTransModifier(nullptr);
        frame->SetPosition(mNameFrameRest.x, mNameFrameRest.y - rise);
        frame->SetVisible(true);
        // Twice the rise per second for half a second covers it once: 440 * 0.5 = 220, which
        // brings -200 back to 20.
        mNameFrameMove = MoveTo(frame, 0.0f, 2.0f * rise, kNameFrameSlideTime, 0.0f, true);
        mNameFrameMove->AddFinishCallback([frame] {
            // It bobs as it lands.
            const auto bob = boost::make_shared<TWaver>();
            bob->fWaveScaleY = kNameBobAmplitude;
            bob->fWaveSpeedY = kNameBobFrequency;
            bob->SetYDampingScaleFact(kNameBobDamping);
            bob->Reset();
            frame->SetTransModifier(bob);
        });
    }
    // The name and its shadow are separate clips and need the same text.
    for (const char* path : {kNameClip, kNameShadowClip})
        if (const boost::shared_ptr<TRenderableString> text = NameTextOf(mMenuScene, path))
            text->SetText(player->m_Name);
    // IsPlayerNameFrameShown reads this flag, so it is set even when the scene lacks the frame's
    // clip.
    if (mChangeProfileButton)
        mChangeProfileButton->SetHitWhenHidden(true);
}

void TMenuScreen::HidePlayerNameFrame()
{
    if (!IsPlayerNameFrameShown())
        return;
    if (const ClipPtr frame = mMenuScene ? mMenuScene->GetClip(kNameFrameClip) : ClipPtr()) {
        StopNameFrameMove();
        const float rise = mNameFrameRest.y + kNameFrameRise;
        const BrioVector2 rest = mNameFrameRest;
        // Starts from the rest position even if the slide in was cut short, so the move up ends at
        // the same height each time.
        frame->SetPosition(rest.x, rest.y);
        mNameFrameMove = MoveTo(frame, 0.0f, -2.0f * rise, kNameFrameSlideTime, 0.0f, true);
        // The rest position is captured by value, so the callback does not need the menu. The
        // frame then waits, hidden, in its proper place.
        mNameFrameMove->AddFinishCallback([frame, rest] {
            frame->SetVisible(false);
            frame->SetPosition(rest.x, rest.y);
        });
    }
    if (mChangeProfileButton)
        mChangeProfileButton->SetHitWhenHidden(false);
}

// The name frame goes away while the chooser is open, and a chosen player brings it back through
// the chooser's callback with the new name.
void TMenuScreen::OnChangeProfile()
{
    PlayClick();
    HidePlayerNameFrame();
    if (mChooser)
        mChooser->Show(true, false);
}

} // namespace Brio

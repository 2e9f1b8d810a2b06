/*
 * Shows a player's trophies on two pages: a room with a place for each known trophy and a
 * scrolling list. Entering the manager starts background loading and queues the build, which waits
 * for the loader before it reads the scenes. The build turns on the places of finished trophies
 * and opens the list near the newest one. Slider, wheel and that first scroll all end in one list
 * offset, which the drawing adds to every row. Closing is delayed by the fade time, then removes
 * the screen and restores the cursor.
 */
#include "game/screens/TrophyRoom.h"

#include "framework/app/BrioAppBase.h"
#include "framework/core/System.h"
#include "framework/graphics/Graphics.h"
#include "framework/profiles/PlayerProfile.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/ActiveObject.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Scene.h"
#include "framework/scene/WidgetContent.h"
#include "framework/widgets/ButtonEx.h"
#include "framework/widgets/WidgetManager.h"
#include "game/core/HintEffects.h"
#include "game/core/ProfileOperations.h"
#include "game/trophies/TrophyBase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <boost/bind/bind.hpp>

namespace Brio {

const char* const TTrophyRoom::kRoomSceneFile = "properties\\SceneTrophies1.xml";
const char* const TTrophyRoom::kListSceneFile = "properties\\SceneTrophies2.xml";
const char* const TTrophyRoom::kAtlasFile = "properties/atlases/Trophies_atlas.xml";
const char* const TTrophyRoom::kGroupName = "Trophies";

// Links a trophy id to the base name of its clips in the room scene. Base "Crys" gives the picture
// "_root.Crys" and the names "CrysC" and "CrysD" for its active object. The entry with id -1 ends
// the table, and both loops over it rely on that, so new entries go before it.
const TTrophyRoom::sPlace TTrophyRoom::kPlaces[] = {
    {9, "Crys"},       {16, "Eagle"},   {1, "Arch2"},    {0, "Arch1"},   {2, "Arch3"},
    {10, "Fish"},      {12, "Hunter1"}, {13, "Hunter2"}, {5, "Labirynth"}, {8, "Sounds"},
    {14, "Maya1"},     {15, "Maya2"},   {7, "Riddle"},   {17, "Runner"}, {18, "Sprinter"},
    {4, "Sliders"},    {3, "Trap"},     {6, "Tube"},     {11, "Wheel"},  {-1, nullptr},
};

namespace {

const char* const kGlow = "_root.glow";
const char* const kExitClip = "_root.ExitButton";
const char* const kShowClip = "_root.ShowButton";
const char* const kLineImage = "IMAGE_TROP_LIST_LINE";
const char* const kThumbImage = "IMAGE_TROP_LIST_SLID";
const char* const kButtonImages[3] = {"IMAGE_TROP_CVBUTT", "IMAGE_TROP_CVBUTT_H", "IMAGE_TROP_CVBUTT_O"};
const char* const kHoverSound = "SND_COMMON_GUI_OVER";
const char* const kPageSound = "SND_COMMON_CHANGE_VIEW";
const char* const kCloseSound = "SND_COMMON_MENUCLICK";
const char* const kListFont = "FONT_TROPHY_LIST_FONT";
const char* const kDefaultFont = "FONT_DEFAULT";

// The slider's place on the list page.
constexpr int kSliderX = 897;
constexpr int kSliderY = 190;
constexpr int kSliderWidth = 24;
constexpr int kSliderHeight = 425;
// The line above each row.
constexpr float kLineX = 120.0f;
constexpr int kLineY = 60;
// The part of the screen's height above and below the list band, at a 768-pixel screen.
constexpr int kListMargins = 336;
constexpr int kReferenceHeight = 768;

// The result is cut at 63 characters, so formats and base names must stay short.
std::string Formatted(const char* format, const char* base)
{
    char text[64];
    std::snprintf(text, sizeof text, format, base);
    return text;
}

std::shared_ptr<Font> FontOf(const char* id)
{
    const std::shared_ptr<ResourceManager> resources = System::GetResourceManager();
    return resources ? resources->GetFont(id) : nullptr;
}

// A boost pointer that shares the ownership of a std one.
template <class T, class U>
boost::shared_ptr<T> ShareAsBoost(const std::shared_ptr<U>& pointer)
{
    // The deleter holds a copy of the std pointer and deletes nothing itself. When the last boost
    // owner goes, it releases that copy, so the object lives as long as either side needs it.
    return boost::shared_ptr<T>(pointer.get(), [keep = pointer](T*) mutable { keep.reset(); });
}

// Null for an empty pointer as well as for a trophy of another type.
const TrophyBase* AsTrophy(const std::shared_ptr<Trophy>& trophy)
{
    return dynamic_cast<const TrophyBase*>(trophy.get());
}

} // namespace

const TTrophyRoom::sPlace* TTrophyRoom::FindPlace(int id)
{
    for (const sPlace* place = kPlaces; place->id != -1; ++place) {
        if (place->id == id)
            return place;
    }
    return nullptr;
}

// Turns a slider fraction into the vertical shift of the list. Fraction 0 gives kListTop and
// fraction 1 gives kListTop - kListTravel, so the rows move up as the slider goes down. Truncation
// keeps the shift in whole pixels.
int TTrophyRoom::ListOffset(double fraction)
{
    return kListTop - static_cast<int>(std::trunc(fraction * kListTravel));
}

// Scrolls to the row before the given one, so the newest trophy appears second from the top with
// its predecessor above it. Index 0 would give a negative fraction and is clamped to 0, the same
// as index 1; index 2 scrolls by one row height. Rows near the end are limited to the full travel.
double TTrophyRoom::NewestFraction(int index)
{
    const double fraction = static_cast<double>(kRowHeight * index - kRowHeight) / kListTravel;
    return std::clamp(fraction, 0.0, 1.0);
}

TTrophyRoom::TTrophyRoom(IGameApp* app) : TakeUseGamesBase(app)
{
    SetFont(FontOf(kDefaultFont).get());
    LoadTrophyFonts();
    mRoomPage.scene = Scene::Create();
    mListPage.scene = Scene::Create();
    SetCurrentSubGame(&mRoomPage);
    mListOffset = kListTop;
}

TTrophyRoom::~TTrophyRoom()
{
    // The places' handlers are bound to this room, so the room gives up its objects first. The
    // current page is then cleared, because the two pages are members and are destroyed before the
    // base class part.
    for (boost::shared_ptr<ActiveObject>& place : mPlaceObjects)
        place.reset();
    SetCurrentSubGame(nullptr);
}

// --- the screen ------------------------------------------------------------------------------

void TTrophyRoom::OnAddedToManager(WidgetManager* manager)
{
    TakeUseGamesBase::OnAddedToManager(manager);
    BringFaderToFront();
    // Only queues the build; the loading started below runs in the meantime, and BuildScene waits
    // for it.
    ScheduleBuildScene();
    if (gApp != nullptr)
        mGroup = gApp->GetResourceGroup(kGroupName);
    const std::shared_ptr<ResourceManager> resources = System::GetResourceManager();
    // A failed atlas is only reported, and the room still opens.
    if (resources && !resources->LoadAtlasSet(kAtlasFile))
        std::fprintf(stderr, "Trophy room: the atlas set %s does not load: %s\n", kAtlasFile,
                     resources->GetErrorText().c_str());
    QueueResourceGroup(mGroup);
    StartBackgroundLoading();
}

void TTrophyRoom::Update()
{
    TakeUseGamesBase::Update();
    // The list follows the slider and the wheel every frame.
    MarkDirty();
}

void TTrophyRoom::ScheduleBuildScene()
{
    const float fade = GetFadeTime();
    if (mHud)
        mHud->Build();
    GetCommandManager().AddCommand(boost::bind(&TTrophyRoom::BuildScene, this), 0.0f, fade);
}

void TTrophyRoom::KeyDown(int key)
{
    if (key == kEscapeKey)
        Close();
    TakeUseGamesBase::KeyDown(key);
}

// Scrolls by moving the slider's value, so thumb and list stay together. A positive delta lowers
// the value and brings earlier rows back. The clamp stops at both ends of the range, and nothing
// happens before MakeSlider has run.
void TTrophyRoom::MouseWheel(float delta)
{
    if (!mSlider)
        return;
    const double value =
        std::clamp(mSlider->GetScaledValue() - static_cast<double>(delta) * kWheelStep, 0.0, kSliderRange);
    mSlider->SetScaledValue(value);
    // Set directly, so the list follows the wheel whether or not the slider reports this change
    // through SliderVal.
    mListOffset = ListOffset(value / kSliderRange);
}

void TTrophyRoom::SliderVal(int /*id*/, double fraction, double /*value*/)
{
    mListOffset = ListOffset(fraction);
}

void TTrophyRoom::DoClose()
{
    // A second request during the fade is ignored; otherwise the sound would repeat and
    // FinishClose would be queued twice.
    if (mCloseRequested)
        return;
    mCloseRequested = true;
    BeforeClose();
    PlaySoundNamed(kCloseSound, 0, 1.0, false, -1.0f, false);
    AddDelayedCall(boost::bind(&TTrophyRoom::FinishClose, this), GetFadeTime());
}

void TTrophyRoom::FinishClose()
{
    IGameApp* app = GetGameApp();
    if (app == nullptr)
        return;
    app->RemoveScreenDeferred(*this);
    // A negative value counts as no saved cursor, in which case the current one is left alone.
    if (mSavedCursor >= 0)
        app->SetCursor(mSavedCursor);
}

// Empty for an id outside 0 to kMaxTrophyId - 1, and for a place whose object could not be
// created.
boost::shared_ptr<ActiveObject> TTrophyRoom::GetPlaceObject(int id) const
{
    return id >= 0 && id < kMaxTrophyId ? mPlaceObjects[static_cast<std::size_t>(id)]
                                        : boost::shared_ptr<ActiveObject>();
}

// --- the build -------------------------------------------------------------------------------

void TTrophyRoom::BuildScene()
{
    const std::shared_ptr<ResourceManager> resources = System::GetResourceManager();
    // The group has been loading since the room was added; the scenes take its pictures.
    if (mGroup)
        WaitForLoaderIdle();
    mLineImage = resources && resources->HasImage(kLineImage) ? resources->GetImage(kLineImage) : nullptr;
    for (sSubGame* page : {&mRoomPage, &mListPage}) {
        page->scene->SetOwner(this);
        const char* file = page == &mRoomPage ? kRoomSceneFile : kListSceneFile;
        if (!page->scene->LoadFile(file))
            std::fprintf(stderr, "Trophy room: %s cannot be loaded: %s\n", file,
                         page->scene->GetLoadMessage().c_str());
    }
    // The room page is current while its places are made, since CreateActiveObject is passed no
    // page. The list page becomes the one shown right after.
    SetCurrentSubGame(&mRoomPage);
    MakePlaces();
    ShowEarnedTrophies();
    GoToSubGame(&mListPage);
    mPage = kListPage;
    MakeSlider();
    mCloseButton = MakePageButton(kExitClip, kCloseButtonId, &TTrophyRoom::DoClose);
    mPageButton = MakePageButton(kShowClip, kPageButtonId, &TTrophyRoom::TogglePage);
    if (mHud) {
        mHud->BringButtonsToFront();
        mHud->DisableButtons(true);
        mHud->SetYesNoOnly(true);
    }
    if (IGameApp* app = GetGameApp()) {
        // The old cursor is read before it is replaced, so that FinishClose can put it back.
        mSavedCursor = app->GetCursor();
        app->SetCursor(0);
    }
    mBuilt = true;
    // Its pages would stay under the black overlay it came on with.
    RevealBuiltScene();
}

void TTrophyRoom::MakePlaces()
{
    for (const sPlace* place = kPlaces; place->id != -1; ++place) {
        const boost::shared_ptr<ActiveObject> object =
            CreateActiveObject("_root", Formatted("%sC", place->base), Formatted("%sD", place->base));
        if (place->id >= 0 && place->id < kMaxTrophyId)
            mPlaceObjects[static_cast<std::size_t>(place->id)] = object;
        if (!object)
            continue;
        // Each place starts inactive; ShowEarnedTrophies turns on those of finished trophies.
        object->mSetActive(false);
        const BrioVector2 at = object->GetPosition();
        // The position is bound by value now, so the glow appears where the object stood at build
        // time.
        object->SetLeaveHandler(boost::bind(&TTrophyRoom::ShowGlow, this, false, at.x, at.y));
        object->SetEnterHandler(boost::bind(&TTrophyRoom::ShowGlow, this, true, at.x, at.y));
    }
}

// Updates the room from the current profile and looks for the newest trophy. Without a profile
// nothing is changed and mNewestIndex stays -1, which MakeSlider takes as no scrolling. Empty
// entries and trophies without a place in kPlaces are skipped.
void TTrophyRoom::ShowEarnedTrophies()
{
    mNewestIndex = -1;
    const std::shared_ptr<PlayerProfile> profile = GetCurrentPlayerProfile();
    if (!profile)
        return;
    const std::vector<std::shared_ptr<Trophy>> trophies = profile->mTrophies;
    for (std::size_t k = 0; k < trophies.size(); ++k) {
        if (!trophies[k])
            continue;
        const int id = trophies[k]->GetID();
        const sPlace* place = FindPlace(id);
        if (place == nullptr)
            continue;
        const TrophyBase* trophy = AsTrophy(trophies[k]);
        const bool finished = trophy != nullptr && trophy->bFinished;
        // Called for unfinished trophies too, so their pictures are set to the disabled state
        // explicitly.
        mEnableImageB(Formatted("_root.%s", place->base), mRoomPage.scene, finished);
        if (finished) {
            if (const boost::shared_ptr<ActiveObject>& object = GetPlaceObject(id))
                object->mSetActive(true);
        }
        if (profile->miLastEarnedTrophy == id) {
            // The position in the list is kept, not the id: if the newest trophy has id 5 and is
            // entry 3, the index is 3. Clearing the profile's mark means the list scrolls to it
            // only once.
            mNewestIndex = static_cast<int>(k);
            profile->miLastEarnedTrophy = -1;
        }
    }
}

void TTrophyRoom::MakeSlider()
{
    const std::shared_ptr<ResourceManager> resources = System::GetResourceManager();
    Image* thumb = resources && resources->HasImage(kThumbImage) ? resources->GetImage(kThumbImage) : nullptr;
    mSlider = std::make_shared<Slider>(nullptr, thumb, kSliderId, this);
    mSlider->SetRange(0.0, kSliderRange);
    mSlider->Resize(kSliderX, kSliderY, kSliderWidth, kSliderHeight);
    mSlider->mHorizontal = false;
    if (mNewestIndex >= 0) {
        const double fraction = NewestFraction(mNewestIndex);
        mListOffset = ListOffset(fraction);
        // SetValue takes the fraction, while the wheel handler uses SetScaledValue with a value up
        // to kSliderRange. The list offset is set from the same fraction, so the first frame
        // matches the thumb.
        mSlider->SetValue(fraction);
    }
    if (WidgetManager* manager = GetManager())
        AddWidgetTracked(mSlider.get(), manager);
}

// Makes one button that serves both pages: the clip of the given name in each scene gets the same
// button as content, so changing the page needs no second button. A scene without that clip is
// passed over.
std::shared_ptr<ButtonEx> TTrophyRoom::MakePageButton(const char* clipName, int id, void (TTrophyRoom::*onClick)())
{
    std::shared_ptr<ButtonEx> button = CreateButtonEx(kButtonImages[0], kButtonImages[1], kButtonImages[2], id);
    button->SetOnClick([this, onClick] { (this->*onClick)(); });
    for (const sSubGame* page : {&mRoomPage, &mListPage}) {
        if (const ClipPtr clip = page->scene->GetClip(clipName))
            clip->SetContent(boost::shared_ptr<TClipContent>(new TWidgetControler(ShareAsBoost<Widget>(button))));
    }
    // The widget itself is hidden but still takes clicks; the clips carry it as their content.
    button->SetVisible(false);
    button->SetHitWhenHidden(true);
    const std::shared_ptr<ResourceManager> resources = System::GetResourceManager();
    // The sound id is looked up once and stored in the handler; -1 keeps the hover silent.
    const int hoverSound = resources ? resources->GetSoundId(kHoverSound) : -1;
    button->SetOnMouseEnter([this, hoverSound] {
        if (IGameApp* app = GetGameApp(); app != nullptr && hoverSound >= 0)
            app->PlaySample(hoverSound, 0, 1.0f, false);
    });
    return button;
}

// --- drawing ---------------------------------------------------------------------------------

void TTrophyRoom::Draw(Graphics& g)
{
    const Color saved = g.GetColor();
    Scene* scene = mCurrentSubGame != nullptr ? mCurrentSubGame->scene.get() : nullptr;
    // The list scene is drawn with black and the list font set beforehand, and its rows go on top.
    // The scene needs no null check in this branch because the constructor gives the list page
    // one.
    if (mCurrentSubGame == &mListPage) {
        g.SetColor(Color(0, 0, 0, 255));
        g.SetFont(FontOf(kListFont).get());
        scene->Draw(g);
        DrawList(g);
    } else if (scene != nullptr) {
        scene->Draw(g);
    }
    g.SetFont(FontOf(kDefaultFont).get());
    TakeUseGamesBase::Draw(g);
    DrawOverlays(g);
    // The caller gets its colour back, since both DrawList and the list branch change it.
    g.SetColor(saved);
}

void TTrophyRoom::DrawList(Graphics& g)
{
    // Nobody's trophies before a player is chosen.
    const std::shared_ptr<PlayerProfile> profile = GetCurrentPlayerProfile();
    if (!profile)
        return;
    const FRect savedClip = g.GetClipRect();
    const int width = GetAppWidth();
    const int height = GetAppHeight();
    // Rows scrolled out of the band are still drawn and are cut off by this clip. The height is
    // multiplied before the division so that the integer arithmetic keeps its precision.
    g.SetClipRect(0.0f, static_cast<float>(kListClipTop), static_cast<float>(width),
                  static_cast<float>(height - height * kListMargins / kReferenceHeight));
    const std::vector<std::shared_ptr<Trophy>>& trophies = profile->mTrophies;
    for (std::size_t i = 0; i < trophies.size(); ++i) {
        const auto trophy = std::dynamic_pointer_cast<TrophyBase>(trophies[i]);
        const int row = static_cast<int>(i);
        // Set again for each row, so a colour left by the previous trophy's DrawInRoom does not
        // tint the next line.
        g.SetColor(Color(255, 255, 255, 255));
        if (mLineImage != nullptr)
            g.DrawImage(mLineImage, kLineX, static_cast<float>(kRowHeight * row + kLineY + mListOffset));
        // An entry that is no TrophyBase keeps its line and its space, so row numbers go on
        // matching list positions, as NewestFraction assumes.
        if (trophy)
            trophy->DrawInRoom(row, mListOffset, g);
    }
    g.SetClipRect(savedClip);
}

// --- pages and glow --------------------------------------------------------------------------

void TTrophyRoom::TogglePage()
{
    SetPage(mPage + 1);
}

void TTrophyRoom::SetPage(int page)
{
    PlaySoundNamed(kPageSound, 0, 1.0, false, -1.0f, false);
    // The remainder makes TogglePage alternate between 0 and 1.
    mPage = page % 2;
    if (mPage == kRoomPage) {
        // The slider belongs to the manager and not to the list scene, so it has to be hidden and
        // shown along with the page.
        if (mSlider)
            mSlider->SetVisible(false);
        GoToSubGame(&mRoomPage);
    } else {
        if (mSlider)
            mSlider->SetVisible(true);
        GoToSubGame(&mListPage);
    }
    if (mHud)
        mHud->DisableButtons(true);
}

// One glow clip serves all the places: it is moved to the place the mouse enters and hidden when
// the mouse leaves.
void TTrophyRoom::ShowGlow(bool visible, float x, float y)
{
    const ClipPtr glow = mRoomPage.scene->GetClip(kGlow);
    if (!glow)
        return;
    glow->SetVisible(visible);
    glow->SetPosition(x, y);
}

} // namespace Brio

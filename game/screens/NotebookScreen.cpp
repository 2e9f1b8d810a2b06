#include "game/screens/NotebookScreen.h"

#include "framework/app/BrioAppBase.h"
#include "framework/core/StringUtils.h"
#include "framework/core/System.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/ActiveObject.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Fader.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/RenderableString.h"
#include "framework/scene/Scene.h"
#include "framework/scene/TransModifier.h"
#include "framework/scene/Transform.h"
#include "game/core/HintEffects.h"
#include "game/core/NotebookInfo.h"
#include "game/core/ProfileOperations.h"
#include "game/items/Inventory.h"
#include "game/items/Item.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

namespace Brio {

const char* const NotebookScreen::kSceneFile = "properties\\SceneNotebook.xml";
const char* const NotebookScreen::kStringsFile = "properties\\localized\\Notebook.xml";
const char* const NotebookScreen::kAtlasFile = "properties/atlases/Notebook_atlas.xml";
const char* const NotebookScreen::kGroupName = "Notebook";
const char* const NotebookScreen::kPageSound = "SND_COMMON_NOTEBOOK_PAGE";
const char* const NotebookScreen::kTutorialSeen = "NotebookScreen";

namespace {

const char* const kLettersBookmark = "_root.BookmarkLetters";
const char* const kNotesBookmark = "_root.BookmarkNotes";
const char* const kArrowPaths[2] = {"_root.ArrowLeft.ArrowClip", "_root.ArrowRight.ArrowClip"};
const char* const kSketch = "_root.Sketch";
const char* const kPicked = "_root.Picked";
const char* const kIconPrefix = "ICON_";
const char* const kTextFont = "FONT_NOTEBOOK_TEXT";
const char* const kBookmarkFont = "FONT_NOTEBOOK_BOOKMARKS";

// The page texts' ink.
constexpr int kInkRed = 56;
constexpr int kInkGreen = 43;
constexpr int kInkBlue = 34;
constexpr float kPageTextWidth = 370.0f;

// The bookmark of the current collection stands this far left and up; the mouse lifts one
// further by the hover offsets.
constexpr float kLiftX = -1.0f;
constexpr float kLiftY = -10.0f;
constexpr float kHoverX = -3.0f;
constexpr float kHoverY = -25.0f;

// Where the tutorial's texts point.
constexpr float kMapHintX = 333.0f;
constexpr float kMapHintY = 240.0f;
constexpr float kBookmarkHintX = 700.0f;
constexpr float kBookmarkHintY = 230.0f;
constexpr float kArrowHintX = 601.0f;
constexpr float kArrowHintY = 734.0f;
// The pulse of the current chapter's map part does not fade below this.
constexpr float kGlowFloor = 0.5f;

// A decimal number, the whole text of it; false for an empty text or one with anything else.
bool ParseNumber(const std::string& text, float& out)
{
    if (text.empty())
        return false;
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const float value = std::strtof(begin, &end);
    while (end != nullptr && (*end == ' ' || *end == '\t'))
        ++end;
    if (end == begin || end == nullptr || *end != '\0' || errno == ERANGE || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

Font* NotebookFont(const char* id)
{
    const std::shared_ptr<ResourceManager> resources = System::GetResourceManager();
    Font* font = resources ? resources->GetFont(id).get() : nullptr;
    if (font == nullptr)
        std::fprintf(stderr, "Notebook: the font %s is missing; its texts are not drawn\n", id);
    return font;
}

} // namespace

NotebookScreen::NotebookScreen() : TakeUseGamesBase(Brio::GetGameApp())
{
    IGameApp* app = GetGameApp();
    mNotebook = app != nullptr ? app->GetNotebookInfo() : nullptr;
    if (const std::shared_ptr<ResourceManager> resources = System::GetResourceManager())
        SetFont(resources->GetFont("FONT_DEFAULT").get());
    mSubGame.scene = Scene::Create();
    SetCurrentSubGame(&mSubGame);
    if (mNotebook != nullptr)
        mNotebook->ReloadFromProfile();
    if (mHud) {
        mHud->SetJournalFrozen(true);
        mHud->SetMenuAllowed(false);
    }
}

NotebookScreen::~NotebookScreen()
{
    mMapButtons.clear();
    mLeftArrow.reset();
    mRightArrow.reset();
    mLettersBookmark.reset();
    mNotesBookmark.reset();
    mExits[0].reset();
    mExits[1].reset();
    SetCurrentSubGame(nullptr);
}

// --- the screen ------------------------------------------------------------------------------

void NotebookScreen::OnAddedToManager(WidgetManager* manager)
{
    TakeUseGamesBase::OnAddedToManager(manager);
    BringFaderToFront();
    ScheduleBuildScene();
    if (!mLoadResources)
        return;
    if (gApp != nullptr)
        mGroup = gApp->GetResourceGroup(kGroupName);
    const std::shared_ptr<ResourceManager> resources = System::GetResourceManager();
    if (resources && !resources->LoadAtlasSet(kAtlasFile))
        std::fprintf(stderr, "Notebook: the atlas set %s does not load: %s\n", kAtlasFile,
                     resources->GetErrorText().c_str());
    QueueResourceGroup(mGroup);
    StartBackgroundLoading();
}

void NotebookScreen::Update()
{
    TakeUseGamesBase::Update();
    MarkDirty();
}

void NotebookScreen::UpdateTime(float dt)
{
    TakeUseGamesBase::UpdateTime(dt);
    if (mInventory)
        mInventory->UpdateFlights(dt);
}

void NotebookScreen::Draw(Graphics& g)
{
    if (mCurrentSubGame != nullptr && mCurrentSubGame->scene) {
        const boost::shared_ptr<Scene> scene = mCurrentSubGame->scene;
        scene->SetClipContent(kPicked, mHeldItem);
        scene->Draw(g);
        DrawParticles(g);
        DrawOverlays(g);
        scene->SetClipContent(kPicked, boost::shared_ptr<TClipContent>());
    }
    TakeUseGamesBase::Draw(g);
}

void NotebookScreen::ClearScene()
{
    SetCurrentSubGame(&mSubGame);
    mSubGame.objects.clear();
    mMapButtons.clear();
    mLeftArrow.reset();
    mRightArrow.reset();
    mLettersBookmark.reset();
    mNotesBookmark.reset();
    mExits[0].reset();
    mExits[1].reset();
    mTextString.reset();
    mChapterString.reset();
    mPageNrString.reset();
    mLeftWaver.reset();
    mRightWaver.reset();
    mArrowFades[0].reset();
    mArrowFades[1].reset();
    mBuilt = false;
    // The journal's HUD is never built: built, its buttons would lie unseen over the pages and
    // come alive again with the first closed message, the journal button among them.
    KeepHudOnNextClear();
    TakeUseGamesBase::ClearScene();
    mSubGame.Reset();
}

void NotebookScreen::ScheduleBuildScene()
{
    GetCommandManager().Clear();
    const float fade = GetFadeTime();
    ClearScene();
    GetCommandManager().AddCommand(boost::bind(&NotebookScreen::BuildScene, this), 0.0f, fade);
}

void NotebookScreen::DoClose()
{
    if (mCloseRequested)
        return;
    mCloseRequested = true;
    BeforeClose();
    AddDelayedCall(boost::bind(&NotebookScreen::FinishClose, this), GetFadeTime());
}

void NotebookScreen::FinishClose()
{
    IGameApp* app = GetGameApp();
    if (app == nullptr)
        return;
    app->RemoveScreenDeferred(*this);
    if (mSavedCursor >= 0)
        app->SetCursor(mSavedCursor);
}

void NotebookScreen::OnExitClick()
{
    Close();
}

// --- the build -------------------------------------------------------------------------------

void NotebookScreen::BuildScene()
{
    ClearScene();
    const boost::shared_ptr<Scene> scene = mSubGame.scene;
    scene->SetOwner(this);
    IGameApp* app = GetGameApp();
    if (app != nullptr)
        app->LoadProperties(kStringsFile);
    // The group has been loading since the screen was added; the scene takes its pictures.
    if (mGroup)
        WaitForLoaderIdle();
    if (!scene->LoadFile(kSceneFile)) {
        const std::string& why = scene->GetLoadMessage();
        FailData(std::string(kSceneFile) + " cannot be loaded" + (why.empty() ? std::string() : ": " + why));
        return;
    }
    SetCurrentSubGame(&mSubGame);
    if (!ReadVariables())
        return;
    mLettersRaised = false;
    mNotesRaised = false;

    const char* const exits[2][2] = {{"Exit2", "Exit2Def"}, {"Exit3", "Exit3Def"}};
    for (int i = 0; i < 2; ++i) {
        mExits[i] = CreateActiveObject("_root", exits[i][0], exits[i][1]);
        if (mExits[i])
            mExits[i]->SetClickHandler([this](ActiveObject&) { OnExitClick(); });
    }

    // A copy: the notebook's lists are refilled by its next query.
    const std::vector<std::string> discovered =
        mNotebook != nullptr ? mNotebook->ListDiscoveredLocations() : std::vector<std::string>();
    for (const std::string& location : discovered) {
        const std::string name = kIconPrefix + location;
        const std::string path = "_root." + name;
        const boost::shared_ptr<ActiveObject> icon = CreateActiveObject("_root", name, "MapButtonDef");
        if (!icon)
            continue;
        icon->SetClickHandler([this](ActiveObject& object) { OnMapIconClick(object); });
        icon->SetEnterHandler(boost::bind(&NotebookScreen::OnIconEnter, this, path));
        icon->SetLeaveHandler(boost::bind(&NotebookScreen::OnIconLeave, this, path));
        icon->SetHintText(std::string());
        mMapButtons.push_back(icon);
    }

    boost::shared_ptr<TWaver>* wavers[2] = {&mLeftWaver, &mRightWaver};
    for (int side = 0; side < 2; ++side) {
        const auto waver = boost::make_shared<TWaver>();
        waver->fWaveScaleX = mWaveScale;
        waver->fWaveSpeedX = mWaveSpeed;
        waver->SetDamping(mWaveDamping);
        waver->bEnabled = false;
        *wavers[side] = waver;
        if (const ClipPtr clip = scene->GetClip(kArrowPaths[side]))
            clip->SetTransModifier(waver);
    }

    const char* const arrowParents[2] = {"_root.ArrowLeft", "_root.ArrowRight"};
    boost::shared_ptr<ActiveObject>* arrows[2] = {&mLeftArrow, &mRightArrow};
    for (int side = 0; side < 2; ++side) {
        const std::string path = kArrowPaths[side];
        const boost::shared_ptr<ActiveObject> arrow = CreateActiveObject(arrowParents[side], "ArrowClip", "ArrowButtonDef");
        *arrows[side] = arrow;
        if (!arrow)
            continue;
        if (side == 0)
            arrow->SetClickHandler([this](ActiveObject&) { PrevPage(); });
        else
            arrow->SetClickHandler([this](ActiveObject&) { NextPage(); });
        arrow->SetEnterHandler(boost::bind(&NotebookScreen::OnArrowEnter, this, path));
        arrow->SetLeaveHandler(boost::bind(&NotebookScreen::OnArrowLeave, this, path));
        arrow->mSetActive(false);
    }

    mLettersBookmark = CreateActiveObject("_root", "BookmarkLetters", "BookmarkButtonDef");
    mNotesBookmark = CreateActiveObject("_root", "BookmarkNotes", "BookmarkButtonDef");
    const struct {
        boost::shared_ptr<ActiveObject> object;
        bool letters;
        const char* path;
    } bookmarks[] = {{mLettersBookmark, true, kLettersBookmark}, {mNotesBookmark, false, kNotesBookmark}};
    for (const auto& bookmark : bookmarks) {
        if (!bookmark.object)
            continue;
        if (bookmark.letters)
            bookmark.object->SetClickHandler([this](ActiveObject&) { ShowLetters(); });
        else
            bookmark.object->SetClickHandler([this](ActiveObject&) { ShowNotes(); });
        const std::string path = bookmark.path;
        bookmark.object->SetEnterHandler(boost::bind(&NotebookScreen::RaiseBookmark, this, path));
        bookmark.object->SetLeaveHandler(boost::bind(&NotebookScreen::LowerBookmark, this, path));
    }

    CreateTexts();
    mPage = 0;

    std::string location;
    std::string noteName;
    int type = 0;
    if (mNotebook != nullptr && mNotebook->GetLastNote(location, noteName, type)) {
        mChapter = mNotebook->GetRegionOfLocation(location);
        // A note of a place the chapter table does not know opens the first chapter.
        if (mChapter.empty())
            mChapter = "1";
        mLettersMode = type == NotebookInfo::kStoryNote;
        CollectPages();
        mPage = GetPageCount() - 1;
    } else {
        mChapter = "1";
        mPage = 0;
        mLettersMode = false;
    }
    CollectPages();
    ShowPage();
    SetChapterGlow(mChapter, true);

    SlideBookmark(mLettersMode ? kLettersBookmark : kNotesBookmark, kLiftX, kLiftY);
    if (const boost::shared_ptr<ActiveObject>& lifted = mLettersMode ? mLettersBookmark : mNotesBookmark)
        lifted->mSetActive(false);

    ShowMapDiscoveries();
    AddCommand(boost::bind(&NotebookScreen::TutorialStep, this, 0), 0.0f, kTutorialDelay);
    if (app != nullptr) {
        mSavedCursor = app->GetCursor();
        app->SetCursor(0);
    }
    QuietHud();
    // The fade overlay a HUD gives the screen covers it until revealed.
    RevealFromOverlay();
    mBuilt = true;
}

bool NotebookScreen::ReadVariables()
{
    const Scene& scene = *mSubGame.scene;
    const struct {
        const char* name;
        float* value;
        bool time;
    } variables[] = {
        {"WaverScale", &mWaveScale, false},          {"WaverSpeed", &mWaveSpeed, false},
        {"WaverDamping", &mWaveDamping, false},      {"BookmarkSlideTime", &mBookmarkSlideTime, true},
        {"TextFadingTime", &mTextFadingTime, true}, {"MapFadeTime", &mMapFadeTime, true},
    };
    for (const auto& variable : variables) {
        const std::string text = scene.GetVarString(variable.name, std::string());
        const std::string where = std::string(kSceneFile) + ": the variable " + variable.name;
        if (scene.FindVar(variable.name) == nullptr) {
            FailData(where + " is missing");
            return false;
        }
        float value = 0.0f;
        if (!ParseNumber(text, value)) {
            FailData(where + " is not a number (\"" + text + "\")");
            return false;
        }
        if (variable.time && value <= 0.0f) {
            FailData(where + " must be a time above 0 seconds (\"" + text + "\")");
            return false;
        }
        *variable.value = value;
    }
    return true;
}

void NotebookScreen::FailData(const std::string& problem)
{
    mDataError = problem;
    std::fprintf(stderr, "Notebook: %s; the journal closes\n", problem.c_str());
    Close();
}

void NotebookScreen::CreateTexts()
{
    const float width = static_cast<float>(GetAppWidth());
    mTextString = PlaceText(std::string(), kTextFont, kInkRed, kInkGreen, kInkBlue, kPageTextWidth,
                            TRenderableString::kLeft, "_root.Text", "TextObj");
    mChapterString = PlaceText(std::string(), kTextFont, kInkRed, kInkGreen, kInkBlue, width,
                               TRenderableString::kCenter, "_root.ChapterNameText", "TextObj");
    mPageNrString = PlaceText(std::string(), kTextFont, kInkRed, kInkGreen, kInkBlue, width,
                              TRenderableString::kCenter, "_root.PageNrText", "TextObj");
    PlaceText("NOTE_LETTERS", kBookmarkFont, 255, 255, 255, width, TRenderableString::kCenter,
              "_root.BookmarkLetters.text", "string");
    PlaceText("NOTE_NOTES", kBookmarkFont, 255, 255, 255, width, TRenderableString::kCenter,
              "_root.BookmarkNotes.text", "string");
    PlaceText("NOTE_MAP_CONTEXT", kBookmarkFont, 255, 255, 255, width, TRenderableString::kCenter,
              "_root.BookmarkMap.text", "string");
}

boost::shared_ptr<TRenderableString> NotebookScreen::PlaceText(const std::string& textId, const char* fontId,
                                                               int red, int green, int blue, float boxWidth,
                                                               int justification, const std::string& parentPath,
                                                               const std::string& childName)
{
    const auto text = boost::make_shared<TRenderableString>(std::string(), NotebookFont(fontId));
    text->SetBoxWidth(boxWidth);
    // Looked up through the game's application, whose tables the journal loaded.
    if (!textId.empty()) {
        IGameApp* app = GetGameApp();
        text->SetText(app != nullptr ? app->GetString(textId) : StringToWString(textId));
    }
    text->SetColor(red, green, blue, 255);
    text->SetAlign(0);
    text->SetJustification(justification);
    const ClipPtr parent = mSubGame.scene->GetClip(parentPath);
    if (!parent) {
        std::fprintf(stderr, "Notebook: %s has no clip %s; its text is not shown\n", kSceneFile, parentPath.c_str());
        return text;
    }
    parent->RemoveChild(childName);
    parent->CreateChild(text, childName);
    return text;
}

// --- pages -----------------------------------------------------------------------------------

void NotebookScreen::CollectPages()
{
    mPageContents.clear();
    mPageNames.clear();
    if (mNotebook != nullptr)
        mPageContents = mNotebook->CollectNotes(mChapter, mLettersMode ? kLettersMask : kNotesMask, mPageNames);
}

void NotebookScreen::PreparePage()
{
    const int count = GetPageCount();
    mPageText.clear();
    if (mPage >= 0 && mPage < count)
        mPageText = mPageContents[static_cast<std::size_t>(mPage)];
    if (mRightArrow)
        mRightArrow->mSetActive(mPage < count - 1);
    if (mLeftArrow)
        mLeftArrow->mSetActive(mPage > 0);
    IGameApp* app = GetGameApp();
    const auto localized = [app](const std::string& id) {
        return app != nullptr ? app->GetString(id) : StringToWString(id);
    };
    if (mPageText.empty()) {
        if (mRightArrow)
            mRightArrow->mSetActive(false);
        if (mLeftArrow)
            mLeftArrow->mSetActive(false);
        mPageText = localized("NOTE_EMPTY_PAGE");
        if (mPageText.empty())
            mPageText = L" ";
    }
    mChapterTitle = localized("NOTE_CHAPTER_NAME_" + mChapter);
    mPageNumber = count != 0 ? StringToWString(std::to_string(mPage + 1) + "/" + std::to_string(count))
                             : std::wstring(L" ");
}

void NotebookScreen::ShowPage()
{
    PreparePage();
    FadeOutPage();
    AddCommand(boost::bind(&NotebookScreen::ShowNewPage, this), 0.0f, mTextFadingTime);
}

void NotebookScreen::FadeOutPage()
{
    TCommandManager& commands = GetCommandManager();
    for (const boost::shared_ptr<TRenderableString>& text : {mTextString, mChapterString, mPageNrString}) {
        if (text)
            StartFadeInOut(text->GetFader(), commands, false, mTextFadingTime, 0.0f);
    }
    FadeArrow(0, false);
    FadeArrow(1, false);
    if (const auto sketch = mSubGame.scene->GetContentAs<TImageExRenderable>(std::string(kSketch) + ".image"))
        StartFadeInOut(sketch->GetFader(), commands, false, mTextFadingTime, 0.0f);
}

void NotebookScreen::FadeArrow(int side, bool in)
{
    const auto image = mSubGame.scene->GetContentAs<TImageExRenderable>(std::string(kArrowPaths[side]) + ".image");
    if (!image)
        return;
    CommandPtr& fade = mArrowFades[side];
    if (fade)
        fade->FinishNow();
    fade = StartFadeInOut(image->GetFader(), GetCommandManager(), in, mTextFadingTime, 0.0f);
}

void NotebookScreen::ShowNewPage()
{
    TCommandManager& commands = GetCommandManager();
    const struct {
        const boost::shared_ptr<TRenderableString>& string;
        const std::wstring& text;
    } texts[] = {{mTextString, mPageText}, {mChapterString, mChapterTitle}, {mPageNrString, mPageNumber}};
    for (const auto& text : texts) {
        if (!text.string)
            continue;
        text.string->SetText(text.text);
        StartFadeInOut(text.string->GetFader(), commands, true, mTextFadingTime, 0.0f);
    }
    if (mLeftArrow && mLeftArrow->IsActive())
        FadeArrow(0, true);
    if (mRightArrow && mRightArrow->IsActive())
        FadeArrow(1, true);

    if (mPage < 0 || mPage >= static_cast<int>(mPageNames.size()))
        return;
    const std::string imageId = "IMAGE_NOTE_SKETCH_" + mPageNames[static_cast<std::size_t>(mPage)];
    const std::shared_ptr<ResourceManager> resources = System::GetResourceManager();
    const ClipPtr sketch = mSubGame.scene->GetClip(kSketch);
    if (!resources || !resources->HasImage(imageId) || !sketch)
        return;
    const auto picture = boost::make_shared<TImageExRenderable>(imageId);
    sketch->RemoveAllChildren();
    sketch->CreateChild(picture, "image");
    StartFadeInOut(picture->GetFader(), commands, true, mTextFadingTime, 0.0f);
}

void NotebookScreen::NextPage()
{
    if (mPage + 1 >= GetPageCount())
        return;
    ++mPage;
    ShowPage();
    PlaySoundNamed(kPageSound, 0, 1.0, false, -1.0f, false);
}

void NotebookScreen::PrevPage()
{
    if (mPage <= 0)
        return;
    --mPage;
    ShowPage();
    PlaySoundNamed(kPageSound, 0, 1.0, false, -1.0f, false);
}

// --- bookmarks -------------------------------------------------------------------------------

void NotebookScreen::ShowLetters()
{
    mLettersMode = true;
    mPage = 0;
    CollectPages();
    ShowPage();
    SlideBookmark(kLettersBookmark, kLiftX, kLiftY);
    SlideBookmark(kNotesBookmark, -kLiftX, -kLiftY);
    if (mLettersBookmark)
        mLettersBookmark->mSetActive(false);
    if (mNotesBookmark)
        mNotesBookmark->mSetActive(true);
}

void NotebookScreen::ShowNotes()
{
    mLettersMode = false;
    mPage = 0;
    CollectPages();
    ShowPage();
    SlideBookmark(kNotesBookmark, kLiftX, kLiftY);
    SlideBookmark(kLettersBookmark, -kLiftX, -kLiftY);
    if (mNotesBookmark)
        mNotesBookmark->mSetActive(false);
    if (mLettersBookmark)
        mLettersBookmark->mSetActive(true);
}

void NotebookScreen::RaiseBookmark(const std::string& clipPath)
{
    bool& raised = clipPath.find("Letters") != std::string::npos ? mLettersRaised : mNotesRaised;
    if (raised)
        return;
    raised = true;
    SlideBookmark(clipPath, kHoverX, kHoverY);
}

void NotebookScreen::LowerBookmark(const std::string& clipPath)
{
    bool& raised = clipPath.find("Letters") != std::string::npos ? mLettersRaised : mNotesRaised;
    if (!raised)
        return;
    raised = false;
    SlideBookmark(clipPath, -kHoverX, -kHoverY);
}

void NotebookScreen::SlideBookmark(const std::string& clipPath, float dx, float dy)
{
    const float time = mBookmarkSlideTime;
    if (time <= 0.0f || !mSubGame.scene->GetClip(clipPath))
        return;
    MoveTo(mSubGame.scene->GetTransform(clipPath), dx / time, dy / time, time, 0.0f, false);
}

// --- hover -----------------------------------------------------------------------------------

void NotebookScreen::OnArrowEnter(const std::string& clipPath)
{
    if (!mLeftWaver || !mRightWaver)
        return;
    mEnableImageA(clipPath + ".glow", true);
    if (const ClipPtr clip = mSubGame.scene->GetClip(clipPath)) {
        if (const auto waver = boost::dynamic_pointer_cast<TWaver>(clip->GetTransModifier()))
            waver->bEnabled = true;
    }
}

void NotebookScreen::OnArrowLeave(const std::string& clipPath)
{
    if (!mLeftWaver || !mRightWaver)
        return;
    mEnableImageA(clipPath + ".glow", false);
    if (const ClipPtr clip = mSubGame.scene->GetClip(clipPath)) {
        if (const auto waver = boost::dynamic_pointer_cast<TWaver>(clip->GetTransModifier()))
            waver->bEnabled = false;
    }
}

void NotebookScreen::OnIconEnter(const std::string& clipPath)
{
    mEnableImageA(clipPath + ".glow", true);
}

void NotebookScreen::OnIconLeave(const std::string& clipPath)
{
    mEnableImageA(clipPath + ".glow", false);
}

// --- map -------------------------------------------------------------------------------------

void NotebookScreen::ShowMapDiscoveries()
{
    if (mNotebook == nullptr)
        return;
    const std::vector<std::string> chapters = mNotebook->ListDiscoveredRegions();
    for (const std::string& chapter : chapters)
        ShowMapPart(chapter);
    const std::vector<std::string> locations = mNotebook->ListDiscoveredLocations();
    for (const std::string& location : locations)
        ShowLocationIcon(location);
}

void NotebookScreen::ShowMapPart(const std::string& chapter)
{
    FadeInImage("_root.MAP_" + chapter, mMapFadeTime);
}

void NotebookScreen::ShowLocationIcon(const std::string& location)
{
    FadeInImage("_root." + std::string(kIconPrefix) + location + ".icon", mMapFadeTime);
}

void NotebookScreen::FadeInImage(const std::string& clipPath, float seconds)
{
    const auto image = mSubGame.scene->GetContentAs<TImageExRenderable>(clipPath);
    if (!image)
        return;
    image->SetVisible(true);
    const boost::shared_ptr<TFader> fader = image->GetFader();
    fader->SetAlpha(0.0f);
    StartFadeInOut(fader, GetCommandManager(), true, seconds, 0.0f);
}

void NotebookScreen::SetChapterGlow(const std::string& chapter, bool on)
{
    const std::string path = "_root.MAP_" + chapter + "_GLOW";
    const auto glow = mSubGame.scene->GetContentAs<TFader>(path);
    if (!glow)
        return;
    if (on) {
        glow->SetMinAlpha(kGlowFloor);
        mStartFaderA(path, 0.0f, true);
    } else {
        glow->SetMinAlpha(0.0f);
        mFinishFader(path, false, true);
    }
}

void NotebookScreen::OnMapIconClick(ActiveObject& icon)
{
    const std::string& name = icon.GetName();
    const std::size_t prefix = std::char_traits<char>::length(kIconPrefix);
    if (mNotebook == nullptr || name.size() <= prefix)
        return;
    const std::string chapter = mNotebook->GetRegionOfLocation(name.substr(prefix));
    if (chapter.empty() || chapter == mChapter)
        return;
    SetChapterGlow(mChapter, false);
    mChapter = chapter;
    SetChapterGlow(mChapter, true);
    CollectPages();
    const int count = GetPageCount();
    mPage = count != 0 ? count - 1 : 0;
    ShowPage();
}

// --- tutorial --------------------------------------------------------------------------------

void NotebookScreen::TutorialStep(int step)
{
    if (IsGameCompleted(kTutorialSeen))
        return;
    const auto next = boost::bind(&NotebookScreen::TutorialStep, this, step + 1);
    Widget* firstIcon = !mMapButtons.empty() ? mMapButtons.front()->GetButton().get() : nullptr;
    switch (step) {
    case 0:
        ShowTutorialMessage("TUT_HINT_1", next, true);
        break;
    case 1:
        if (firstIcon != nullptr) {
            ShowTutorialMessage("TUT_HINT_2", next, true);
            ZoomOnWidget(firstIcon, boost::function<void()>(), -1, 1.0f);
        } else {
            ShowTutorialMessageAt("TUT_HINT_2", kMapHintX, kMapHintY, next, true, false);
        }
        break;
    case 2:
        if (firstIcon != nullptr)
            EndZoomOnWidget(firstIcon);
        ShowTutorialMessageAt("TUT_HINT_3", kBookmarkHintX, kBookmarkHintY, next, true, false);
        break;
    case 3:
        ShowTutorialMessageAt("TUT_HINT_4", kArrowHintX, kArrowHintY, next, true, false);
        break;
    default:
        EndZoomOnWidget(nullptr);
        AddCompletedGame(kTutorialSeen);
        QuietHud();
        break;
    }
}

// --- the HUD ---------------------------------------------------------------------------------

void NotebookScreen::QuietHud()
{
    if (!mHud)
        return;
    mHud->BringButtonsToFront();
    mHud->DisableButtons(true);
    mHud->SetYesNoOnly(true);
}

} // namespace Brio

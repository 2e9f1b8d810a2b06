/*
 * Plays a chain of riddles whose answers are spelled on a chest's teeth: clicking a tooth turns
 * its column of letters until the front row, mLetters[0], reads as the answer. BuildScene loads
 * the scene once the fade is over, and PrepareRiddle deals the letters and shows them. Clicks and
 * delayed hints both alter the front row, redraw through ShowAnswer and end in RiddleSolved once
 * the answer is spelled. RiddleSolved advances miRiddle and queues NewRiddle, or calls Win after
 * the last one, which opens the chest and queues the close. mbInputLocked holds off clicks and
 * hints from a solved riddle until the next is dealt.
 */
#include "game/minigames/riddle/RiddleGame.h"

#include "framework/app/BrioAppBase.h"
#include "framework/core/System.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Renderer.h"
#include "framework/input/ZoomManager.h"
#include "framework/profiles/PlayerProfile.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Fader.h"
#include "framework/scene/ParticleContent.h"
#include "framework/scene/Path.h"
#include "framework/scene/RenderableString.h"
#include "framework/scene/Scene.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/core/ProfileOperations.h"
#include "game/hud/MenuWidget.h"
#include "game/minigames/common/MinigameRandom.h"

#include <algorithm>
#include <cstdio>

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

namespace Brio {

const char* const TRiddleGame::kGroupName = "RiddleMinigame";
const char* const TRiddleGame::kCommonStringsFile = "properties\\localized\\Riddle_Common.xml";
const char* const TRiddleGame::kHelpFile = "properties/QuestionHints/Riddle.xml";
const char* const TRiddleGame::kToothImage = "IMAGE_DUNGEON_RIDDLE_TOOTH_01";
const char* const TRiddleGame::kAnswerFont = "FONT_DUNGEON_RIDDLE_ANSWER";
const char* const TRiddleGame::kQuestionFont = "FONT_DUNGEON_RIDDLE_QUESTION";
// Key in the completed games: it ends the tutorial for good and also lets the skip countdown
// start.
const char* const TRiddleGame::kTutorialSeen = "AncientChest";
// Filler for DealLetters, tried from A onwards when an answer has fewer different letters than a
// column has rows.
const wchar_t* const TRiddleGame::kSpareLetters = L"ABCDEFGHIJKLMNOPQRSTUVWXYZ";

namespace {

const char* const kSwitchSound = "SOUND_ANCIENT_CHEST_SWITCH_LETTER";
const char* const kLevelSound = "SOUND_ANCIENT_CHEST_LEVEL_FINISHED";
const char* const kNewRiddleSound = "SOUND_ANCIENT_CHEST_NEW_RIDDLE";
const char* const kTeethSound = "SOUND_ANCIENT_CHEST_TEETH_MOVE";
const char* const kRiddleStartSound = "SND_COMMON_MG_START";
const char* const kRiddleFinishSound = "SND_COMMON_MG_FINISH";
const char* const kHintParticle = "PARTICLE_ANCIENT_CHEST_HINT";
const char* const kLetterParticles[] = {"PARTICLE_ANCIENT_CHEST_A", "PARTICLE_ANCIENT_CHEST_X",
                                        "PARTICLE_ANCIENT_CHEST_Z"};
constexpr float kSoundDelay = 0.5f;
// The item's fades wait for this time too, so they begin as the teeth stop.
constexpr float kTeethTime = 4.5f;
constexpr float kTeethStep = 47.0f;
// Wait between opening the chest and closing the screen. The teeth take 4.5 s and the item's
// fade-in 1 s more, so the item stands fully visible for the last 0.5 s.
constexpr float kChestTime = 6.0f;
constexpr float kItemFadeIn = 1.0f;
constexpr float kItemFadeOut = 0.5f;
constexpr float kItemScale = 0.3f;
constexpr float kQuestionBoxWidth = 511.0f;
constexpr float kAnswerLeft = 32.0f;
constexpr float kZoomBackTime = 0.5f;
const Color kFixedColor(254, 254, 98, 255);
const Color kWhite(255, 255, 255, 255);
const Color kBlack(0, 0, 0, 255);

void PlayRiddleOnce(GamesBase& game, const char* id)
{
    game.PlaySoundNamed(id, 0, 1.0, false, 0.0f, false);
}

// Shuffles as the C library's shuffle does, on the minigames' generator.
template <class T>
void Shuffle(std::vector<T>& values)
{
    // Each pass swaps the last of the first i values with a random one among them, itself
    // included. Lists of none or one are left alone and draw no random number.
    for (std::size_t i = values.size(); i > 1; --i)
        std::swap(values[i - 1], values[static_cast<std::size_t>(MinigameRand()) % i]);
}

// The first image of the clip or, depth first, of its children.
boost::shared_ptr<TFader> FindImageContent(const ClipPtr& clip)
{
    // A null clip ends the recursion, so callers may pass the result of a failed lookup.
    if (!clip)
        return {};
    if (auto fader = boost::dynamic_pointer_cast<TFader>(clip->GetContent()))
        return fader;
    for (int i = 0; i < clip->GetChildCount(); ++i) {
        if (auto fader = FindImageContent(clip->GetChild(i)))
            return fader;
    }
    return {};
}

// Null without a resource manager or without such a font. The plain pointer carries no ownership.
Font* FindFont(const char* id)
{
    const std::shared_ptr<ResourceManager> resources = System::GetResourceManager();
    return resources ? resources->GetFont(id).get() : nullptr;
}

} // namespace

// --- construction ------------------------------------------------------------------------------

TRiddleGame::TRiddleGame(const std::string& setName, const std::string& textTable, IGameApp* app,
                         bool ownResources)
    : TakeUseGamesBase(app), mbOwnResources(ownResources), msSetName(setName), msTextTable(textTable)
{
    // The resource group is fetched only when this screen is to load its own; otherwise
    // mResourceGroup stays empty, and BuildScene does not wait for the loader.
    if (mbOwnResources && gApp != nullptr)
        mResourceGroup = gApp->GetResourceGroup(kGroupName);
    mScene = Scene::Create();
    mSubGame.scene = mScene;
    if (app != nullptr) {
        app->LoadProperties(StringsFile());
        app->LoadProperties(kCommonStringsFile);
    }
    // The text keys count from 1 while miRiddle counts from 0: with the set name "X", riddle 0
    // uses ANSWER_X_1 and QUEST_X_1.
    for (int n = 1; n <= kRiddles; ++n) {
        const std::string suffix = msSetName + "_" + std::to_string(n);
        mRiddles.emplace_back("ANSWER_" + suffix, "QUEST_" + suffix);
    }
    // A player can edit the profile.
    if (const std::shared_ptr<PlayerProfile> profile = GetCurrentPlayerProfile())
        miRiddle = std::clamp(profile->GetInt(ProgressKey(), 0), 0, kRiddles - 1);
}

// mSubGame is a member that BuildScene hands to the base class by address, so the base must let go
// of it before the members are destroyed.
TRiddleGame::~TRiddleGame()
{
    for (auto& tooth : mTeeth)
        tooth.reset();
    SetCurrentSubGame(nullptr);
}

// --- the screen --------------------------------------------------------------------------------

void TRiddleGame::OnAddedToManager(WidgetManager* manager)
{
    // The base class comes first, so the manager is known by the time buttons are made. Clearing
    // the close request lets the same object be shown and closed again.
    TakeUseGamesBase::OnAddedToManager(manager);
    mbCloseRequested = false;
    StartScreen();
    if (mbOwnResources && QueueResourceGroup(mResourceGroup))
        StartBackgroundLoading();
}

// After the last riddle miRiddle equals kRiddles, one past the end, so the last index is stored
// instead. The stored value thus keeps to the range the constructor clamps to.
void TRiddleGame::KeepProgress() const
{
    if (const std::shared_ptr<PlayerProfile> profile = GetCurrentPlayerProfile())
        profile->SetInt(ProgressKey(), std::min(miRiddle, kRiddles - 1));
}

// Progress has to go into the profile before the profile is written, or the save would hold the
// previous riddle.
void TRiddleGame::RequestSave()
{
    KeepProgress();
    WriteCurrentProfile();
}

void TRiddleGame::OnRemovedFromManager(WidgetManager* manager)
{
    // Leaving the screen only updates the profile in memory; RequestSave is what also writes it.
    KeepProgress();
    mToothButtons.clear();
    TakeUseGamesBase::OnRemovedFromManager(manager);
}

void TRiddleGame::StartScreen()
{
    // The build waits out the fade time, so until then the scene is still the one from before.
    GetCommandManager().AddCommand(boost::bind(&TRiddleGame::BuildScene, this), 0.0f, GetFadeTime());
}

void TRiddleGame::Update()
{
    TakeUseGamesBase::Update();
    MarkDirty();
}

void TRiddleGame::Draw(Graphics& g)
{
    // The order is the stacking: particles cover the scene, overlays cover the particles, and what
    // the base class draws comes on top.
    if (mScene) {
        mScene->Draw(g);
        DrawParticles(g);
        DrawOverlays(g);
    }
    TakeUseGamesBase::Draw(g);
}

// The spacing unit for letters, buttons and hint sparks. It is 0 when the image is missing, which
// puts all letters at one place.
float TRiddleGame::ToothWidth() const
{
    const std::shared_ptr<ResourceManager> resources = System::GetResourceManager();
    const Image* image = resources ? resources->GetImage(kToothImage) : nullptr;
    return image != nullptr ? image->GetCelWidth() : 0.0f;
}

float TRiddleGame::AnswerFontHeight() const
{
    const Font* font = FindFont(kAnswerFont);
    return font != nullptr ? font->GetHeight() : 0.0f;
}

// --- the set-up --------------------------------------------------------------------------------

void TRiddleGame::BuildScene()
{
    ClearScene();
    mbInputLocked = false;
    mScene->SetOwner(this);
    mScene->Clear();
    // OnAddedToManager may have started loading the group in the background; the scene file is
    // read only after the loader has gone idle.
    if (mbOwnResources && mResourceGroup)
        WaitForLoaderIdle();
    // A failed load is reported and the set-up goes on, so the clips looked up below can be null
    // and are tested before use.
    if (!mScene->LoadFile(SceneFile())) {
        const std::string& why = mScene->GetLoadMessage();
        std::fprintf(stderr, "The riddle chest cannot start: %s does not load%s%s\n", SceneFile().c_str(),
                     why.empty() ? "" : ": ", why.c_str());
    }
    mSubGame.scene = mScene;
    SetCurrentSubGame(&mSubGame);

    // Riddles solved in an earlier session have their signs lit at once, without the effects
    // LightSign plays.
    for (int i = 0; i < std::min(miRiddle, kRiddles); ++i)
        LightSolvedSign(i);
    // The answer's clips as the file places them; each new answer is shifted from there.
    for (const bool shadow : {false, true}) {
        const ClipPtr clip = mScene->GetClip(shadow ? "_root.AnswerShadow" : "_root.Answer");
        (shadow ? mShadowAt : mAnswerAt) = clip ? clip->GetTransformPtr()->GetPosition() : BrioVector2();
        if (!shadow)
            mAnswerAbsolute = clip ? clip->GetAbsolutePosition() : BrioVector2();
    }
    // The scene numbers the teeth from 1, the array from 0. Missing clips stay null and OpenChest
    // passes over them.
    for (int k = 0; k < kTeeth; ++k)
        mTeeth[k] = mScene->GetClip("_root.Teeth.t" + std::to_string(k + 1));
    if (mHud) {
        mScene->ReplaceClipContent("_root.Menu", mHud, "Menu", false);
        if (!mHud->GetScene())
            mHud->Build();
    }
    // mbTextsBuilt is false only on the first build. A later build keeps the question texts and
    // the letters already dealt, and PrepareRiddle just shows them again.
    if (!mbTextsBuilt)
        BuildQuestionTexts();
    // The letters first: the buttons follow the answer's length.
    PrepareRiddle(!mbTextsBuilt);
    BuildToothButtons();

    if (mHud) {
        mHud->SetPanelMode(0);
        // For a player who has finished the tutorial the countdown starts from this callback; for
        // the others it does nothing, and the tutorial's last step starts it.
        mHud->ChangePanelMode(2, boost::bind(&TRiddleGame::StartSkipCountdownIfSeen, this));
    }
    OnSceneReady(false);
    TMenuWidget* hud = dynamic_cast<TMenuWidget*>(mHud.get());
    if (hud != nullptr)
        hud->EnableMinigameExit(true);
    TutorialStep(0);
    // The help scene is loaded only if the HUD has none yet, so a rebuild does not load it twice.
    if (hud != nullptr && !hud->GetQuestionScene()) {
        const boost::shared_ptr<Scene> help = Scene::Create();
        if (help->LoadFile(kHelpFile))
            hud->SetQuestionScene(0, help);
    }
    // Set last, because both the question texts and the deal above depend on its old value.
    mbTextsBuilt = true;
    PlayRiddleOnce(*this, kRiddleStartSound);
}

// Puts the sign's fader straight into its finished, fully opaque state, where LightSign restarts
// it.
void TRiddleGame::LightSolvedSign(int riddle)
{
    const auto fader = mScene->GetContentAs<TFaderInf>("_root.Sign" + std::to_string(riddle + 1));
    if (!fader)
        return;
    fader->SetRunning(true);
    fader->SetFinished(true);
    fader->SetAlpha(1.0f);
}

void TRiddleGame::BuildToothButtons()
{
    // Buttons of an earlier build are taken from the manager while the list still holds them;
    // clearing the list first would lose the pointers needed for that.
    for (const std::shared_ptr<ButtonWidget>& button : mToothButtons) {
        if (WidgetManager* manager = GetManager())
            manager->RemoveWidget(button.get());
    }
    mToothButtons.clear();
    if (GetManager() == nullptr)
        return;
    // The position was stored before ShowAnswer moved the clip, so it marks the first tooth and
    // not the first letter of a shifted answer.
    const BrioVector2 at = mAnswerAbsolute;
    const float w = ToothWidth();
    const float h = AnswerFontHeight();
    // There is a button for every tooth, whatever the answer's length. OnToothClick subtracts the
    // answer's offset to find the letter, so the buttons need no rebuild between riddles.
    for (int k = 0; k < kTeeth; ++k) {
        const std::shared_ptr<ButtonWidget> button = CreateButton(nullptr, L"", nullptr, kFirstToothButton + k);
        if (!button)
            continue;
        // Taking 4 off the width leaves a gap between neighbours, so a click there falls on
        // neither tooth.
        button->SetBounds(static_cast<int>(at.x + k * w), static_cast<int>(at.y),
                       static_cast<int>(w - 4.0f), static_cast<int>(h));
        // The scene already draws the teeth, so the buttons stay invisible and only take the
        // clicks.
        button->SetVisible(false);
        button->SetHitWhenHidden(true);
        mToothButtons.push_back(button);
    }
}

void TRiddleGame::BuildQuestionTexts()
{
    mQuestionTexts.clear();
    Font* font = FindFont(kQuestionFont);
    for (const auto& riddle : mRiddles) {
        // White then black makes two texts for each riddle: riddle r has its face at 2r and its
        // shadow at 2r + 1. ShowQuestion relies on this order.
        for (const Color& color : {kWhite, kBlack}) {
            const auto text = boost::make_shared<TRenderableString>(riddle.second, font);
            text->SetColor(color);
            text->SetBoxWidth(kQuestionBoxWidth);
            text->SetJustification(TRenderableString::kCenter);
            text->Relayout();
            mQuestionTexts.push_back(text);
        }
    }
}

// Shows the riddle miRiddle points at, dealing fresh letters first if asked. The marks for hinted
// letters are cleared either way.
void TRiddleGame::PrepareRiddle(bool deal)
{
    ReportMinigameLeft();
    if (miRiddle >= kRiddles)
        return;
    // A deal that happens to spell the answer is dealt again, so the player has something to
    // solve. The cap ends the loop for a one-letter answer, whose only column is given and so is
    // spelled in every deal.
    if (deal) {
        DealLetters();
        for (int i = 1; i < kMaxDeals && IsAnswerSpelled(); ++i)
            DealLetters();
    }
    mbLetterFixed.fill(false);
    ShowAnswer();
    ShowQuestion();
}

void TRiddleGame::DealLetters()
{
    if (miRiddle < 0 || miRiddle >= static_cast<int>(mRiddles.size()))
        return;
    const std::string& id = mRiddles[miRiddle].first;
    IGameApp* app = GetGameApp();
    // Without an application there is no text table, and the key itself serves as the answer.
    msAnswer = app != nullptr ? app->GetString(id) : std::wstring(id.begin(), id.end());
    if (msAnswer.empty())
        std::fprintf(stderr, "The riddle answer %s is empty: the riddle can only be skipped\n", id.c_str());
    if (msAnswer.size() > static_cast<std::size_t>(kTeeth)) {
        std::fprintf(stderr, "The riddle answer %s has %zu letters: only its first %d are played\n", id.c_str(),
                     msAnswer.size(), kTeeth);
        msAnswer.resize(kTeeth);
    }
    // Taken after the cut to kTeeth letters, so every index below the length has a tooth. Columns
    // beyond it keep the blanks filled in next.
    miAnswerLength = static_cast<int>(msAnswer.size());
    for (auto& row : mLetters)
        row.fill(L' ');

    // Columns are drawn from the answer's own letters, each listed once, so that wrong letters
    // look plausible and no column shows a letter twice.
    std::vector<wchar_t> distinct;
    for (const wchar_t letter : msAnswer) {
        if (std::find(distinct.begin(), distinct.end(), letter) == distinct.end())
            distinct.push_back(letter);
    }
    for (int i = 0; i < miAnswerLength; ++i) {
        const wchar_t right = msAnswer[i];
        Shuffle(distinct);
        // With three rows and the answer ABBA the different letters are A and B. The column for an
        // A starts with those two in random order, then the filler passes over A and B and adds C.
        std::vector<wchar_t> column(distinct.begin(), distinct.begin() + std::min<std::size_t>(kRows, distinct.size()));
        // Too few letters of its own: spare letters that are not the right one fill the rest.
        for (const wchar_t* spare = kSpareLetters; column.size() < static_cast<std::size_t>(kRows); ++spare) {
            if (*spare != right && std::find(column.begin(), column.end(), *spare) == column.end())
                column.push_back(*spare);
        }
        for (int r = 0; r < kRows; ++r)
            mLetters[r][i] = column[r];
        // With more different letters than rows the draw can miss the right one. It then replaces
        // a random row, and since it was absent the column still has no repeats.
        if (std::find(column.begin(), column.end(), right) == column.end())
            mLetters[MinigameRand() % kRows][i] = right;
    }
    // The first letter is a gift: each row of its column gets the right letter, replacing what was
    // dealt, so it is correct from the start.
    if (miAnswerLength > 0) {
        for (int r = 0; r < kRows; ++r)
            mLetters[r][0] = msAnswer[0];
    }
}

void TRiddleGame::ShowQuestion()
{
    // Riddle 3 uses texts 6 and 7. The test on first + 1 makes sure the shadow exists as well and
    // drops out when the texts are not built.
    const std::size_t first = static_cast<std::size_t>(miRiddle) * 2;
    if (miRiddle < 0 || first + 1 >= mQuestionTexts.size())
        return;
    mScene->ReplaceClipContent("_root.Question", boost::make_shared<TTransformTree>(mQuestionTexts[first]), "Question",
                               true);
    mScene->ReplaceClipContent("_root.QuestionShadow", boost::make_shared<TTransformTree>(mQuestionTexts[first + 1]),
                               "QuestionShadow", true);
}

// Builds a new node tree from the front row, one child per letter in order. OpenChest counts on
// child i being letter i.
boost::shared_ptr<TTransformTree> TRiddleGame::AnswerTree(bool shadow) const
{
    Font* font = FindFont(kAnswerFont);
    const float w = ToothWidth();
    const auto tree = boost::make_shared<TTransformTree>();
    for (int i = 0; i < miAnswerLength; ++i) {
        const auto letter = boost::make_shared<TRenderableString>();
        letter->SetFont(font);
        letter->SetText(std::wstring(1, mLetters[0][i]));
        // The given first letter and those set by a hint are coloured as fixed, matching the teeth
        // OnToothClick refuses to turn.
        letter->SetColor(shadow ? kBlack : (i == 0 || mbLetterFixed[i] ? kFixedColor : kWhite));
        letter->SetBoxWidth(w);
        letter->SetJustification(TRenderableString::kCenter);
        const auto node = boost::make_shared<TTransformTree>(letter);
        node->SetPosition(w * static_cast<float>(i) + kAnswerLeft, 0.0f);
        tree->AddChild(node);
    }
    return tree;
}

void TRiddleGame::ShowAnswer()
{
    // The shift is added to the places stored by BuildScene and not to the clip's current one, so
    // repeated calls do not push the answer further along.
    const float shift = ToothWidth() * static_cast<float>(AnswerOffset());
    for (const bool shadow : {false, true}) {
        const char* path = shadow ? "_root.AnswerShadow" : "_root.Answer";
        const ClipPtr clip = mScene->ReplaceClipContent(path, AnswerTree(shadow), shadow ? "AnswerShadow" : "Answer", true);
        if (clip) {
            const BrioVector2 at = shadow ? mShadowAt : mAnswerAt;
            clip->GetTransformPtr()->SetPosition(at.x + shift, at.y);
        }
    }
}

// --- play --------------------------------------------------------------------------------------

void TRiddleGame::ButtonDepress(int id, int button)
{
    TakeUseGamesBase::ButtonDepress(id, button);
    OnToothClick(id);
    // The tutorial's close-up on a tooth ends with that tooth's click.
    const int closeUp = AnswerOffset() + 1;
    if (!mOnCloseUpEnd.empty() && id == kFirstToothButton + closeUp &&
        closeUp < static_cast<int>(mToothButtons.size()))
        EndZoomOnWidget(mToothButtons[static_cast<std::size_t>(closeUp)].get());
}

void TRiddleGame::OnToothClick(int id)
{
    // Every button press of the screen arrives here, so ids outside the teeth are turned away
    // along with clicks made while input is locked.
    if (id < kFirstToothButton || id >= kFirstToothButton + kTeeth || mbInputLocked)
        return;
    // If the answer starts at tooth 2, a click on tooth 4 gives k = 2, the third letter. Zero is
    // the given letter, and values below it or past the length are teeth without a letter.
    const int k = id - kFirstToothButton - AnswerOffset();
    if (k <= 0 || k >= miAnswerLength || mbLetterFixed[k])
        return;
    // Turns the column by one: each row moves a step towards the front and the front letter goes
    // to the back. As many clicks as there are rows bring the first letter round again.
    const wchar_t first = mLetters[0][k];
    for (int r = 0; r + 1 < kRows; ++r)
        mLetters[r][k] = mLetters[r + 1][k];
    mLetters[kRows - 1][k] = first;
    ShowAnswer();
    PlayRiddleOnce(*this, kSwitchSound);
    if (IsAnswerSpelled())
        RiddleSolved();
}

bool TRiddleGame::IsAnswerSpelled() const
{
    // An empty answer is never spelled: such a riddle can only be skipped.
    if (miAnswerLength <= 0)
        return false;
    for (int i = 0; i < miAnswerLength; ++i) {
        if (mLetters[0][i] != msAnswer[i])
            return false;
    }
    return true;
}

// The front letters that differ from the answer, left to right. A letter wrong on two teeth
// appears twice, which ShowHint counts as two.
std::wstring TRiddleGame::GetWrongLetters() const
{
    std::wstring wrong;
    for (int i = 0; i < miAnswerLength; ++i) {
        if (mLetters[0][i] != msAnswer[i])
            wrong += mLetters[0][i];
    }
    return wrong;
}

void TRiddleGame::SetToothLetter(wchar_t letter, int tooth)
{
    if (tooth < 0 || tooth >= miAnswerLength)
        return;
    // The new letter trades places with the old one, so the column keeps its set of letters:
    // setting C on a column B, A, C gives C, A, B.
    const wchar_t old = mLetters[0][tooth];
    mLetters[0][tooth] = letter;
    for (int r = 1; r < kRows; ++r) {
        if (mLetters[r][tooth] == letter) {
            mLetters[r][tooth] = old;
            break;
        }
    }
    // From here on clicks no longer turn this tooth and ShowHint passes over it, until
    // PrepareRiddle clears the mark.
    mbLetterFixed[tooth] = true;
    ShowAnswer();
    PlayRiddleOnce(*this, kSwitchSound);
    if (IsAnswerSpelled())
        RiddleSolved();
}

void TRiddleGame::RiddleSolved()
{
    // The sign belongs to the riddle just solved, so its index is kept before miRiddle moves on.
    // Moving on also makes ApplyHintLetter drop hints still on their way for the old riddle.
    const int solved = miRiddle;
    ++miRiddle;
    mbInputLocked = true;
    LightSign(solved);
    if (miRiddle >= kRiddles) {
        PlaySoundNamedLater(kSoundDelay, kRiddleFinishSound, 0, 1.0, false, 0.0f, false);
        Win(true);
        return;
    }
    PlaySoundNamedLater(kSoundDelay, kLevelSound, 0, 1.0, false, 0.0f, false);
    ReportMinigameSolved(true);
    // Input stays locked through this delay, since only UnlockInput, queued by NewRiddle, releases
    // it.
    AddCommand(boost::bind(&TRiddleGame::NewRiddle, this), 0.0f, kNextRiddleDelay);
    // Back to the normal view, should a close-up still be on.
    if (const std::shared_ptr<IZoomManager> zoom = System::GetZoomManager())
        zoom->AnimateZoomTo(1.0f, kZoomBackTime);
}

void TRiddleGame::LightSign(int riddle)
{
    if (riddle < 0 || riddle >= kRiddles)
        return;
    const std::string number = std::to_string(riddle + 1);
    if (const auto fader = mScene->GetContentAs<TFaderInf>("_root.Sign" + number))
        fader->Restart();
    if (const ClipPtr spot = mScene->GetClip("_root.SignParticle" + number)) {
        const BrioVector2 at = spot->GetAbsolutePosition();
        SpawnParticles("PARTICLE_ANCIENT_CHEST_SIGN" + number + "_WIN", at.x, at.y, true);
    }
}

void TRiddleGame::NewRiddle()
{
    if (const ClipPtr letters = mScene->GetClip("_root.ParticleLetters")) {
        const BrioVector2 at = letters->GetAbsolutePosition();
        for (const char* particle : kLetterParticles)
            SpawnParticles(particle, at.x, at.y, true);
    }
    // The new letters are queued ahead of the unlock, so that a click does not turn the old
    // riddle's teeth.
    AddCommand(boost::bind(&TRiddleGame::PrepareRiddle, this, true), 0.0f, 0.0f);
    AddCommand(boost::bind(&TRiddleGame::UnlockInput, this), 0.0f, 0.0f);
    PlayRiddleOnce(*this, kNewRiddleSound);
}

void TRiddleGame::SkipMinigame()
{
    Win(false);
}

// Ends the game once, whether solved or skipped; mbWon turns later calls away, so a skip during
// the closing animation sends no second result.
void TRiddleGame::Win(bool solved)
{
    mbInputLocked = true;
    if (mbWon)
        return;
    mbWon = true;
    SendResult(solved ? sMinigameResult::FINISHED : sMinigameResult::SKIPPED);
    if (TMenuWidget* hud = dynamic_cast<TMenuWidget*>(mHud.get()))
        hud->HideMinigameEndButton();
    if (mHud) {
        mHud->PushBusy();
        // Remembers that this screen holds a busy count on the HUD, so that FinishClose gives back
        // exactly one, and none if the player simply left.
        mbHudHeld = true;
    }
    const float wait = OpenChest();
    mbSolved = solved;
    AddCommand(boost::bind(&GamesBase::Close, this), 0.0f, wait);
}

float TRiddleGame::OpenChest()
{
    for (int j = 0; j < kTeeth; ++j) {
        if (!mTeeth[j])
            continue;
        // Teeth move in mirrored pairs, further towards the middle: the outermost on each side
        // count 1, their neighbours 2. Dividing by the time gives a speed, so over 4.5 s these
        // cover 47 and 94 units.
        const int pair = std::min(j, kTeeth - 1 - j) + 1;
        MoveTo(mTeeth[j]->GetTransformPtr(), 0.0f, pair * kTeethStep / kTeethTime, kTeethTime, 0.0f, false);
    }
    // The letters ride down on their teeth.
    for (const char* path : {"_root.Answer", "_root.AnswerShadow"}) {
        const auto letters = mScene->GetContentAs<TTransformTree>(path);
        if (!letters)
            continue;
        for (int i = 0; i < letters->GetChildCount(); ++i) {
            // A letter takes the pair number of the tooth beneath it, which gives it the same
            // speed and keeps the two together.
            const int j = AnswerOffset() + i;
            const int pair = std::min(j, kTeeth - 1 - j) + 1;
            if (j < kTeeth)
                MoveTo(letters->GetChild(i), 0.0f, pair * kTeethStep / kTeethTime, kTeethTime, 0.0f, false);
        }
    }
    PlayRiddleOnce(*this, kTeethSound);
    mScene->RemoveClip("_root.Question");
    mScene->RemoveClip("_root.QuestionShadow");
    if (const ClipPtr item = mScene->GetClip("_root.ItemClip")) {
        // Renamed before it joins "_root", which takes no second child of a name.
        const ClipPtr renamed = item->Clone();
        renamed->SetName("ItemClipCopy");
        // The copy fades in as the original fades out, both after the teeth have stopped. The
        // scale changes by -0.7 per second for 1 s, from full size down to 0.3.
        if (const ClipPtr copy = mScene->AddClipCopy("_root", renamed)) {
            if (const boost::shared_ptr<TFader> image = FindImageContent(copy)) {
                image->SetAlpha(0.0f);
                StartFadeInOut(image, GetCommandManager(), true, kItemFadeIn, kTeethTime);
                ScaleTo(copy->GetTransformPtr(), (kItemScale - 1.0f) / kItemFadeIn, kItemFadeIn, kTeethTime, false);
            }
        }
        if (const boost::shared_ptr<TFader> image = FindImageContent(item)) {
            image->SetAlpha(1.0f);
            StartFadeInOut(image, GetCommandManager(), false, kItemFadeOut, kTeethTime);
        }
    }
    return kChestTime;
}

void TRiddleGame::DoClose()
{
    if (mbCloseRequested)
        return;
    // Further close requests are ignored until the screen is shown again; without this a second
    // one would queue FinishClose twice.
    mbCloseRequested = true;
    // Win has already sent its own result, so only a screen closed before that reports the player
    // as having left.
    if (!mbWon)
        SendResult(sMinigameResult::LEFT);
    BeforeClose();
    AddDelayedCall(boost::bind(&TRiddleGame::FinishClose, this), GetFadeTime());
}

void TRiddleGame::FinishClose()
{
    // The HUD outlives the screen: its busy count goes back.
    if (mbHudHeld && mHud) {
        mHud->PopBusy();
        mbHudHeld = false;
    }
    // mbSolved is set by Win alone, so a game that was left or skipped is reported as not solved.
    ReportMinigameSolved(mbSolved);
    ReportMinigameFinished(mbSolved);
    CloseScreen();
}

// --- the hint ----------------------------------------------------------------------------------

bool TRiddleGame::ShowHint()
{
    if (mbInputLocked)
        return false;
    std::wstring wrong = GetWrongLetters();
    // The hint grows with the mistakes: up to two wrong letters give one hint, three or four give
    // two, five or more give three.
    const std::size_t n = wrong.size() <= 2 ? 1 : wrong.size() <= 4 ? 2 : 3;
    std::vector<wchar_t> shuffled(wrong.begin(), wrong.end());
    Shuffle(shuffled);
    const std::size_t chosen = std::min(n, shuffled.size());
    // Walking from a random end varies which tooth gets the hint when the same wrong letter shows
    // on several.
    const bool upward = MinigameRand() % 2 == 0;
    std::size_t hinted = 0;
    // The chosen values are letters, not teeth, so more teeth than n can match them; the count of
    // hinted teeth stops the walk.
    for (int step = 0; step < miAnswerLength && hinted < n; ++step) {
        const int i = upward ? step : miAnswerLength - 1 - step;
        const wchar_t shown = mLetters[0][i];
        if (shown == msAnswer[i] || mbLetterFixed[i])
            continue;
        if (std::find(shuffled.begin(), shuffled.begin() + static_cast<std::ptrdiff_t>(chosen), shown) ==
            shuffled.begin() + static_cast<std::ptrdiff_t>(chosen))
            continue;
        HintTooth(i);
        ++hinted;
    }
    return true;
}

void TRiddleGame::HintTooth(int tooth)
{
    // Queued before the sparks are made, so the letter still arrives when a clip or the particles
    // are missing. The riddle's number travels with it for ApplyHintLetter to compare.
    AddCommand(boost::bind(&TRiddleGame::ApplyHintLetter, this, miRiddle, tooth), 0.0f, kHintLetterDelay);
    const ClipPtr root = mScene->GetClip("_root");
    if (!root)
        return;
    const BrioVector2 at = mAnswerAbsolute;
    const float x = at.x + ToothWidth() * static_cast<float>(AnswerOffset() + tooth) + 30.0f;
    // Spawned at the origin because the clip made below carries the position and the walker moves
    // that clip.
    const std::shared_ptr<noxParticleSystem> sparks = SpawnParticles(kHintParticle, 0.0f, 0.0f, false);
    if (!sparks)
        return;
    const ClipPtr clip = root->CreateChild(boost::make_shared<TParticleControler>(sparks, false), "");
    if (!clip)
        return;
    clip->mTTransformSetTranslationAbsolute(x, at.y + 27.0f);
    const auto walker = boost::make_shared<PathWalker>(clip);
    // The radius shrinks from 25 to 10 while the start angle alternates between 0 and 180, so the
    // half circles join into a narrowing spiral.
    walker->AddCirclePath(CirclePath(25.0f, 0.0f, 180.0f, 40.0f));
    walker->AddCirclePath(CirclePath(25.0f, 180.0f, 180.0f, 40.0f));
    walker->AddCirclePath(CirclePath(20.0f, 0.0f, 180.0f, 40.0f));
    walker->AddCirclePath(CirclePath(15.0f, 180.0f, 180.0f, 40.0f));
    walker->AddCirclePath(CirclePath(10.0f, 0.0f, 180.0f, 40.0f));
    PathWalker::Start(walker, GetCommandManager(), 0.0f)->SetPersistent(false);
}

void TRiddleGame::ApplyHintLetter(int riddle, int tooth)
{
    // A letter meant for a riddle already solved or skipped is dropped.
    if (riddle != miRiddle || mbInputLocked || tooth < 0 || tooth >= miAnswerLength)
        return;
    // If the player has found the letter in the meantime, the front row stays as it is and the
    // tooth only becomes fixed.
    SetToothLetter(msAnswer[tooth], tooth);
}

// --- the tutorial ------------------------------------------------------------------------------

void TRiddleGame::TutorialStep(int step)
{
    // A player who has seen the tutorial gets none of its steps.
    if (step <= 2 && IsGameCompleted(kTutorialSeen))
        return;
    switch (step) {
    case 0:
        ShowTutorialPanel("ANCIENT_CHEST_TUTORIAL_1", boost::bind(&TRiddleGame::TutorialStep, this, 1), true, true);
        break;
    case 1: {
        ShowTutorialMessage("ANCIENT_CHEST_TUTORIAL_2", boost::function<void()>(), false);
        const std::size_t button = static_cast<std::size_t>(AnswerOffset() + 1);
        Widget* widget = button < mToothButtons.size() ? mToothButtons[button].get() : nullptr;
        // Step 2 follows when the close-up ends, which ButtonDepress brings about on the tooth's
        // click. With no such button there is nothing to click, so the step is taken at once.
        if (widget != nullptr)
            ZoomOnWidget(widget, boost::bind(&TRiddleGame::TutorialStep, this, 2), 0, 1.0f);
        else
            TutorialStep(2);
        break;
    }
    case 2:
        CloseMessage();
        // Recorded before the countdown call below, which does nothing until the tutorial counts
        // as seen.
        AddCompletedGame(kTutorialSeen);
        StartSkipCountdownIfSeen();
        break;
    default:
        break;
    }
}

void TRiddleGame::StartSkipCountdownIfSeen()
{
    if (IsGameCompleted(kTutorialSeen) && mHud)
        mHud->StartCountdown(kSkipCountdown, boost::function<void()>());
}

} // namespace Brio

/*
 * Runs the player chooser. Entering a widget manager loads the scene, makes ten row buttons plus
 * New, Delete, Ok and Exit where their clips exist, and reads the names from the profile manager.
 * Row clicks set mSelectedRow, an index into mNames and not a profile number, from which Ok,
 * Delete and Draw work. The buttons stay invisible, so Show and ShowDeleteQuestion decide through
 * hit-when-hidden flags what takes clicks. Ok and Exit change meaning while mDeleteQuestion is
 * set.
 */
#include "game/screens/ChooseProfileWidget.h"

#include "framework/app/BrioAppBase.h"
#include "framework/core/System.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/profiles/PlayerProfile.h"
#include "framework/profiles/ProfileManager.h"
#include "framework/resources/ResourceImage.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Scene.h"
#include "framework/scene/WidgetContent.h"
#include "framework/widgets/WidgetManager.h"
#include "game/core/GamesBase.h"
#include "game/core/ProfileOperations.h"

#include <algorithm>
#include <cstdio>

#include <boost/make_shared.hpp>

namespace Brio {

namespace {

const char* const kChooserOverSound = "SND_COMMON_GUI_OVER";
const char* const kChooserClickSound = "SND_COMMON_MENUCLICK";
const char* const kNameFont = "FONT_PLAYER_NAME_CHOOSE";
const char* const kQuestionClip = "_root.YESNO";
const char* const kNewDeleteClip = "_root.BUTTONS";

const Color kShadowColor(128, 128, 128);
const Color kSelectedColor(255, 64, 64);
const Color kHoveredColor(192, 192, 255);
const Color kNameColor(255, 255, 255);

// Tells stderr what is lost and lets the build go on, since the code that shows these clips checks
// for them first.
void ReportMissingClip(const char* clip, const char* consequence)
{
    std::fprintf(stderr, "%s: the clip \"%s\" is missing: %s\n", ChooseProfileWidget::kSceneFile, clip, consequence);
}

} // namespace

// The scene is created empty here and its file is loaded on entry to a manager. The list picture
// serves just to decide whether the widget takes the application's size, or 1024 by 768 without an
// application.
ChooseProfileWidget::ChooseProfileWidget()
    : mProfiles(System::GetProfileManager()),
      mScene(Scene::Create()),
      mListImage(FindResourceImage("IMAGE_MM_PROFILES_LIST"))
{
    if (mListImage != nullptr)
        Resize(0.0f, 0.0f, gApp ? gApp->GetWidth() : 1024, gApp ? gApp->GetHeight() : 768);
}

ChooseProfileWidget::~ChooseProfileWidget()
{
    // Leaves the manager while the buttons it tracks are still whole.
    RemoveFromParent();
}

void ChooseProfileWidget::PlaySound(const char* id)
{
    if (BrioAppBase* app = GetApp())
        app->PlaySample(std::string(id));
}

// The manager is handed a bare pointer, so the caller must keep the returned one for as long as
// the button is tracked.
boost::shared_ptr<ButtonEx> ChooseProfileWidget::MakeButton(const std::string& clipPath, const char* normal,
                                                            const char* over, const char* pressed,
                                                            ButtonEx::Callback onClick)
{
    const ClipPtr clip = mScene->GetClip(clipPath);
    if (!clip)
        return nullptr;
    auto button = boost::make_shared<ButtonEx>(kButtonId, this);
    Image* normalImage = FindResourceImage(normal);
    button->SetImages(normalImage, FindResourceImage(over), FindResourceImage(pressed));
    if (normalImage != nullptr)
        button->SetBounds(0, 0, normalImage->GetWidth(), normalImage->GetHeight());
    // The button takes no clicks until Show sets its hit flag, and it stays invisible even then.
    button->SetVisible(false);
    button->SetHitWhenHidden(false);
    // A default that the rows replace with HoverRow, which is silent over a row without a name.
    button->SetOnMouseEnter([this] { PlaySound(kChooserOverSound); });
    button->SetOnClick(std::move(onClick));
    clip->SetContent(boost::make_shared<TWidgetControler>(button));
    if (WidgetManager* manager = GetManager())
        AddWidgetTracked(button.get(), manager);
    return button;
}

// Runs on each entry, so the scene is loaded and the buttons are made anew every time.
void ChooseProfileWidget::OnAddedToManager(WidgetManager* manager)
{
    Widget::OnAddedToManager(manager);
    mScene->LoadFile(kSceneFile);
    if (!mScene->GetClip(kQuestionClip))
        ReportMissingClip(kQuestionClip, "no player can be deleted");
    if (!mScene->GetClip(kNewDeleteClip))
        ReportMissingClip(kNewDeleteClip, "there is no New or Delete button");

    // The child clip is added before MakeButton is called, because MakeButton looks it up by path
    // and gives null without it.
    for (int i = 0; i < kRowCount; ++i) {
        const std::string name = "Button_" + std::to_string(i);
        mRowClips[static_cast<std::size_t>(i)] = mScene->AddClipCopy("_root.ProfileButtons", Clip::Create(name));
        boost::shared_ptr<ButtonEx>& button = mRowButtons[static_cast<std::size_t>(i)];
        button = MakeButton("_root.ProfileButtons." + name, "IMAGE_MM_PROFILES_BUTT", "IMAGE_MM_PROFILES_BUTT",
                            "IMAGE_MM_PROFILES_BUTT", [this, i] { SelectRow(i); });
        if (button) {
            button->SetOnMouseEnter([this, i] { HoverRow(i, true); });
            button->SetOnMouseLeave([this, i] { HoverRow(i, false); });
        }
        if (const ClipPtr& clip = mRowClips[static_cast<std::size_t>(i)]) {
            // Row 3 moves down 3 * 45 = 135 units, the step Draw also uses, so a row's highlight
            // keeps pace with its name. The clip stays hidden until SelectRow shows it.
            clip->Translate(BrioVector2(0.0f, kRowStep * static_cast<float>(i)));
            clip->SetVisible(false);
        }
    }
    mNewButton = MakeButton("_root.BUTTONS.New", "IMAGE_MM_PLAYER_BUTT", "IMAGE_MM_PLAYER_BUTT_H",
                            "IMAGE_MM_PLAYER_BUTT_O", [this] { OnNew(); });
    mDeleteButton = MakeButton("_root.BUTTONS.Delete", "IMAGE_MM_PLAYER_BUTT", "IMAGE_MM_PLAYER_BUTT_H",
                               "IMAGE_MM_PLAYER_BUTT_O", [this] { OnDelete(); });
    mOkButton = MakeButton("_root.Ok", "IMAGE_MM_OK_SIGN", "IMAGE_MM_OK_SIGN_H", "IMAGE_MM_OK_SIGN_O",
                           [this] { OnOk(); });
    mExitButton = MakeButton("_root.Exit", "IMAGE_MM_FAIL_SIGN", "IMAGE_MM_FAIL_SIGN_H", "IMAGE_MM_FAIL_SIGN_O",
                             [this] { OnExit(); });

    // Swallows every click but those of Ok and Exit while the delete question is open.
    mQuestionBlocker = boost::make_shared<ButtonEx>(kBlockerId, this);
    BrioAppBase* app = manager != nullptr ? manager->GetApp() : nullptr;
    mQuestionBlocker->SetBounds(0, 0, app ? app->GetWidth() : mWidth, app ? app->GetHeight() : mHeight);
    mQuestionBlocker->SetVisible(false);
    mQuestionBlocker->SetHitWhenHidden(false);
    mQuestionBlocker->mExclusiveAllowed = true;
    if (manager != nullptr)
        AddWidgetTracked(mQuestionBlocker.get(), manager);

    // Set once the buttons and the blocker exist; before this, Show changes nothing but the
    // visibility.
    mBuilt = true;
    RefreshNames();
}

void ChooseProfileWidget::OnRemovedFromManager(WidgetManager* manager)
{
    WidgetContainer::OnRemovedFromManager(manager);
    // The next entry builds new buttons.
    ForgetTrackedWidgets();
    mBuilt = false;
}

// Names that cannot be read are skipped, so the rows stay packed: if the second of three profiles
// fails, row 1 holds the third. The selected row is left alone and may now lie past the end, which
// is why code that indexes mNames with it checks or clamps it.
void ChooseProfileWidget::RefreshNames()
{
    mNames.clear();
    if (!mProfiles)
        return;
    const int count = mProfiles->GetProfileCount();
    for (int i = 0; i < count; ++i) {
        std::wstring name;
        if (mProfiles->GetProfileName(i, name))
            mNames.push_back(std::move(name));
    }
}

// The question blocker is left out because ShowDeleteQuestion switches it separately.
std::vector<ButtonEx*> ChooseProfileWidget::BrowsingButtons() const
{
    std::vector<ButtonEx*> buttons;
    for (const boost::shared_ptr<ButtonEx>& row : mRowButtons)
        buttons.push_back(row.get());
    for (ButtonEx* button : {mNewButton.get(), mDeleteButton.get(), mOkButton.get(), mExitButton.get()})
        buttons.push_back(button);
    // Buttons whose clip was missing are null and are dropped here, so callers need no check.
    buttons.erase(std::remove(buttons.begin(), buttons.end(), nullptr), buttons.end());
    return buttons;
}

void ChooseProfileWidget::Show(bool show, bool runClosedCallback)
{
    Widget::SetVisible(show);
    if (!mBuilt)
        return;
    ShowDeleteQuestion(false);
    if (show) {
        RefreshNames();
    } else if (runClosedCallback && !mOnClosed.empty()) {
        // Runs from a copy, so a callback that sets another closed callback does not destroy the
        // one being run. The chooser must outlive the call, as the loop below still uses its
        // buttons.
        const boost::function<void()> onClosed = mOnClosed;
        onClosed();
    }
    for (ButtonEx* button : BrowsingButtons())
        button->SetHitWhenHidden(show);
}

ButtonEx* ChooseProfileWidget::GetRowButton(int row) const
{
    return row >= 0 && row < kRowCount ? mRowButtons[static_cast<std::size_t>(row)].get() : nullptr;
}

// A row without a name is recorded too, but it makes no sound and Draw has nothing to colour for
// it.
void ChooseProfileWidget::HoverRow(int row, bool entering)
{
    if (!entering) {
        mHoveredRow = -1;
        return;
    }
    mHoveredRow = row;
    if (row >= 0 && static_cast<std::size_t>(row) < mNames.size())
        PlaySound(kChooserOverSound);
}

// The row is stored even when it has no name: with three names, a click on row 7 is kept as 7, no
// highlight shows, and OnOk later clamps it to 2.
void ChooseProfileWidget::SelectRow(int row)
{
    if (row >= 0)
        PlaySound(kChooserClickSound);
    mSelectedRow = row;
    // Every highlight goes out first, so at most one is lit afterwards.
    for (const ClipPtr& clip : mRowClips) {
        if (clip)
            clip->SetVisible(false);
    }
    if (row >= 0 && row < kRowCount && static_cast<std::size_t>(row) < mNames.size()) {
        if (const ClipPtr& clip = mRowClips[static_cast<std::size_t>(row)])
            clip->SetVisible(true);
    }
}

void ChooseProfileWidget::OnOk()
{
    PlaySound(kChooserClickSound);
    if (mDeleteQuestion) {
        ConfirmDelete();
        return;
    }
    // Clamped from both ends: with three names, 7 becomes 2 and -1 becomes 0. With no names the
    // row ends as 0, which fails the test below, and the chooser just closes.
    const int count = static_cast<int>(mNames.size());
    if (mSelectedRow >= count)
        mSelectedRow = count - 1;
    if (mSelectedRow < 0)
        mSelectedRow = 0;
    if (mSelectedRow < count) {
        // The player being left is saved first.
        SaveCurrentProfile();
        // A failed selection leaves the chooser open, and neither callback runs.
        if (!SelectPlayerProfile(mNames[static_cast<std::size_t>(mSelectedRow)]))
            return;
        if (!mOnPlayerChosen.empty()) {
            const boost::function<void()> onChosen = mOnPlayerChosen;
            onChosen();
        }
    }
    Show(false, true);
}

void ChooseProfileWidget::OnExit()
{
    PlaySound(kChooserClickSound);
    if (mDeleteQuestion) {
        ShowDeleteQuestion(false);
        return;
    }
    // Closing needs a current player. Without one the manager's first profile is tried, and if
    // that fails too the chooser stays open.
    if (!GetCurrentPlayerProfile()) {
        std::wstring first;
        if (mProfiles && mProfiles->GetProfileName(0, first))
            SelectPlayerProfile(first);
        if (!GetCurrentPlayerProfile())
            return;
    }
    const std::wstring current = GetCurrentPlayerProfile()->m_Name;
    // A current player who is not in the list is not kept: OnOk takes the selected row, or the
    // first when none is selected. The question is closed at this point, so OnOk cannot turn into
    // a delete.
    if (std::find(mNames.begin(), mNames.end(), current) != mNames.end())
        Show(false, true);
    else
        OnOk();
}

void ChooseProfileWidget::OnNew()
{
    // Ten names fill the rows, so an eleventh player is refused without a sound.
    if (mNames.size() >= static_cast<std::size_t>(kRowCount))
        return;
    PlaySound(kChooserClickSound);
    // Hides without the closed callback, because the new-player callback takes over from here.
    Show(false, false);
    if (!mOnNewPlayer.empty()) {
        const boost::function<void()> onNew = mOnNewPlayer;
        onNew();
    }
}

void ChooseProfileWidget::OnDelete()
{
    PlaySound(kChooserClickSound);
    // The last player cannot be deleted.
    if (mNames.size() >= 2 && mSelectedRow >= 0 && static_cast<std::size_t>(mSelectedRow) < mNames.size())
        ShowDeleteQuestion(true);
}

// Flag, clip, blocker and the New and Delete clip change together here. Closing is allowed at any
// time, also when no question is open.
void ChooseProfileWidget::ShowDeleteQuestion(bool ask)
{
    const ClipPtr question = mScene->GetClip(kQuestionClip);
    // Without its clip the question cannot be shown, so it never opens.
    if (ask && !question)
        return;
    mDeleteQuestion = ask;
    if (question)
        question->SetVisible(ask);
    if (mQuestionBlocker)
        mQuestionBlocker->SetHitWhenHidden(ask);
    if (const ClipPtr newDelete = mScene->GetClip(kNewDeleteClip))
        newDelete->SetVisible(!ask);
    if (!ask)
        return;
    // Ok answers yes and Exit answers no; nothing else takes a click.
    if (WidgetManager* manager = GetManager()) {
        // The order counts: the blocker comes up over the rows first, then Exit and Ok go above it
        // and can still be clicked.
        for (ButtonEx* button : {mQuestionBlocker.get(), mExitButton.get(), mOkButton.get()}) {
            if (button != nullptr && button->GetParent() == manager)
                manager->BringToFront(button);
        }
    }
}

// The name is used before RefreshNames rebuilds the list and SelectRow(-1) drops the row;
// afterwards the index would mean another player or none.
void ChooseProfileWidget::ConfirmDelete()
{
    ShowDeleteQuestion(false);
    if (mSelectedRow >= 0 && static_cast<std::size_t>(mSelectedRow) < mNames.size())
        GamesBase::DeleteProfileLocationSave(mNames[static_cast<std::size_t>(mSelectedRow)]);
    RefreshNames();
    SelectRow(-1);
    if (mNames.empty())
        OnNew();
}

void ChooseProfileWidget::Draw(Graphics& g)
{
    // The scene goes down first and the names over it; without the font the names are left out.
    mScene->Draw(g);
    const std::shared_ptr<ResourceManager> resources = System::GetResourceManager();
    const std::shared_ptr<Font> font = resources ? resources->GetFont(kNameFont) : nullptr;
    if (!font)
        return;
    // Graphics is given a bare pointer to a font held by a local, so the earlier font and colour
    // are put back at the end.
    const Color savedColor = g.GetColor();
    Font* savedFont = g.GetFont();
    g.SetFont(font.get());
    const float x = static_cast<float>(mWidth) / 2.0f;
    for (std::size_t row = 0; row < mNames.size(); ++row) {
        // Tops run from 165 for row 0 to 570 for row 9. Row 10 would start at 165 + 450 = 615,
        // which is the list's bottom, and ends the loop.
        const float top = kFirstRowTop + kRowStep * static_cast<float>(row);
        if (top >= kListBottom)
            break;
        const float y = top + font->GetAscent();
        g.SetColor(kShadowColor);
        // The shadow lies one unit up and to the left and is drawn first, so the name goes over
        // it.
        g.DrawString(mNames[row], x - 1.0f, y - 1.0f, 0, nullptr);
        const int r = static_cast<int>(row);
        // Selected wins over hovered when both fall on the same row.
        g.SetColor(r == mSelectedRow ? kSelectedColor : r == mHoveredRow ? kHoveredColor : kNameColor);
        g.DrawString(mNames[row], x, y, 0, nullptr);
    }
    g.SetFont(savedFont);
    g.SetColor(savedColor);
}

} // namespace Brio

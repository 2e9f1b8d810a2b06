#pragma once
// The player's journal, opened from the HUD above the running location: for one chapter at a
// time, the notes gathered there, one note per page, in two collections under two bookmarks
// (the letters, and the notes: traces and observations), beside a map on which every chapter
// with a discovered place shows its part and every discovered place its icon; clicking an icon
// turns to that place's chapter. Pages turn with two arrows, texts and pictures fade out and
// in, bookmarks slide, and a four-step tutorial explains the screen once per profile.
//
// Everything it shows comes from the application's notebook, which it reloads from the
// current profile when it is made and never changes.

#include "framework/resources/ResourceGroup.h"
#include "game/core/TakeUseGamesBase.h"

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

namespace Brio {

class ActiveObject;
class NotebookInfo;
class TRenderableString;
class TWaver;

class NotebookScreen : public TakeUseGamesBase {
public:
    static const char* const kSceneFile;
    static const char* const kStringsFile;
    static const char* const kAtlasFile;
    static const char* const kGroupName;
    static const char* const kPageSound;
    // The profile's completed-games entry that records the tutorial as seen.
    static const char* const kTutorialSeen;
    // Type masks of the two collections.
    static constexpr int kLettersMask = 1;
    static constexpr int kNotesMask = 6;
    // Seconds after the build before the tutorial's first step.
    static constexpr float kTutorialDelay = 0.3f;

    // For the current application; the notebook is reloaded from the current profile. The
    // scene is built once the screen has joined the widget manager.
    NotebookScreen();
    ~NotebookScreen() override;

    // Statistics and trophies know the journal by the base's name.
    const char* GetClassName() const override { return "GamesBase"; }

    // --- widget and screen operations ---
    // Schedules the build and queues the group "Notebook" with its atlas set.
    void OnAddedToManager(WidgetManager* manager) override;
    void Update() override;
    void UpdateTime(float dt) override;
    void Draw(Graphics& g) override;
    void ClearScene() override;
    // The start button's operation: the scene is built again.
    void StartScreen() override { ScheduleBuildScene(); }
    // Once: after the fade time the screen leaves the stack and the cursor it found is back.
    void DoClose() override;

    // The build after the fade time, on a cleared screen.
    void ScheduleBuildScene();
    // Reads the scene and its tuning variables, makes the objects, texts, starting page, map,
    // tutorial and cursor. A scene that does not load or a variable that is not usable is
    // reported (GetDataError) and the journal closes itself.
    void BuildScene();

    // --- pages ---
    // The notes of the current chapter and collection, in the order they were added.
    void CollectPages();
    // The texts of the current page and the arrows' states.
    void PreparePage();
    // The page's texts and pictures fade out, then the new page fades in.
    void ShowPage();
    void ShowNewPage();
    // One page on or back, with the page sound; nothing at the last or first page.
    void NextPage();
    void PrevPage();

    // --- bookmarks ---
    // The collection from its first page; its bookmark lifts, the other one sinks.
    void ShowLetters();
    void ShowNotes();
    // The mouse-over lift of the bookmark whose clip path is given ("Letters" in it: the
    // letters one); applied and taken back once each.
    void RaiseBookmark(const std::string& clipPath);
    void LowerBookmark(const std::string& clipPath);

    // --- hover ---
    // The arrow's glow and sway, only once both arrows have their wavers.
    void OnArrowEnter(const std::string& clipPath);
    void OnArrowLeave(const std::string& clipPath);
    void OnIconEnter(const std::string& clipPath);
    void OnIconLeave(const std::string& clipPath);

    // --- map ---
    // Fades in the map part of every chapter with a discovered place, then every discovered
    // place's icon.
    void ShowMapDiscoveries();
    // The pulse of the chapter's map part: started, or faded out and stopped.
    void SetChapterGlow(const std::string& chapter, bool on);
    // Turns to the chapter of the icon's place ("ICON_" + place) at its last page.
    void OnMapIconClick(ActiveObject& icon);

    // --- tutorial and leaving ---
    // Steps 0 to 3 show the tutorial texts, each closing into the next; step 4 records the
    // tutorial as seen. Nothing once the profile has seen it.
    void TutorialStep(int step);
    void OnExitClick();

    // --- what the screen shows ---
    const std::string& GetChapter() const { return mChapter; }
    bool IsLettersMode() const { return mLettersMode; }
    int GetPage() const { return mPage; }
    int GetPageCount() const { return static_cast<int>(mPageContents.size()); }
    const std::vector<std::string>& GetPageNames() const { return mPageNames; }
    const std::wstring& GetPageText() const { return mPageText; }
    const std::wstring& GetChapterTitle() const { return mChapterTitle; }
    const std::wstring& GetPageNumber() const { return mPageNumber; }
    bool IsBookmarkRaised(bool letters) const { return letters ? mLettersRaised : mNotesRaised; }
    const std::vector<boost::shared_ptr<ActiveObject>>& GetMapButtons() const { return mMapButtons; }
    const boost::shared_ptr<ActiveObject>& GetLeftArrow() const { return mLeftArrow; }
    const boost::shared_ptr<ActiveObject>& GetRightArrow() const { return mRightArrow; }
    const boost::shared_ptr<ActiveObject>& GetLettersBookmark() const { return mLettersBookmark; }
    const boost::shared_ptr<ActiveObject>& GetNotesBookmark() const { return mNotesBookmark; }
    const boost::shared_ptr<ActiveObject>& GetExit(int index) const { return mExits[index & 1]; }
    const boost::shared_ptr<TRenderableString>& GetPageTextString() const { return mTextString; }
    const boost::shared_ptr<TRenderableString>& GetChapterString() const { return mChapterString; }
    const boost::shared_ptr<TRenderableString>& GetPageNumberString() const { return mPageNrString; }
    bool IsBuilt() const { return mBuilt; }
    // What was wrong with the journal's data, with the file; empty when nothing was.
    const std::string& GetDataError() const { return mDataError; }
    sSubGame& GetSubGame() { return mSubGame; }

private:
    // The six tuning variables; false, with the error kept and reported, when one is missing,
    // not a number, or a time that is not above 0.
    bool ReadVariables();
    // Keeps and reports the problem, then closes the journal.
    void FailData(const std::string& problem);
    void CreateTexts();
    // A text of the font under a new child clip of the parent clip; kept only when stored.
    boost::shared_ptr<TRenderableString> PlaceText(const std::string& textId, const char* fontId, int red, int green,
                                                   int blue, float boxWidth, int justification,
                                                   const std::string& parentPath, const std::string& childName);
    void FadeOutPage();
    // Fades the arrow's picture (0 left, 1 right) to 0 or 1, ending its previous fade first.
    void FadeArrow(int side, bool in);
    // The bookmark's clip moves by (dx, dy) over the slide time.
    void SlideBookmark(const std::string& clipPath, float dx, float dy);
    void ShowMapPart(const std::string& chapter);
    void ShowLocationIcon(const std::string& location);
    void FadeInImage(const std::string& clipPath, float seconds);
    // The HUD of the journal has no scene of its own: its buttons are only kept quiet.
    void QuietHud();
    // The removal after the fade time.
    void FinishClose();

    sSubGame mSubGame;
    ResourceGroupRef mGroup;
    bool mLoadResources = true;
    NotebookInfo* mNotebook = nullptr;
    // The current chapter's notes of the current collection: contents and names in step.
    std::vector<std::wstring> mPageContents;
    std::vector<std::string> mPageNames;
    std::wstring mPageText;
    std::wstring mChapterTitle;
    std::wstring mPageNumber;
    std::vector<boost::shared_ptr<ActiveObject>> mMapButtons;
    boost::shared_ptr<ActiveObject> mLeftArrow;
    boost::shared_ptr<ActiveObject> mRightArrow;
    boost::shared_ptr<ActiveObject> mLettersBookmark;
    boost::shared_ptr<ActiveObject> mNotesBookmark;
    boost::shared_ptr<TRenderableString> mTextString;
    boost::shared_ptr<TRenderableString> mChapterString;
    boost::shared_ptr<TRenderableString> mPageNrString;
    boost::shared_ptr<TWaver> mLeftWaver;
    boost::shared_ptr<TWaver> mRightWaver;
    // The last fade started on each arrow's picture, left and right.
    CommandPtr mArrowFades[2];
    std::string mChapter;
    bool mLettersMode = false;
    // -1 only when the newest note's chapter holds no note of its collection.
    int mPage = 0;
    bool mLettersRaised = false;
    bool mNotesRaised = false;
    float mWaveScale = 0.0f;
    float mWaveSpeed = 0.0f;
    float mWaveDamping = 0.0f;
    float mBookmarkSlideTime = 0.0f;
    float mTextFadingTime = 0.0f;
    float mMapFadeTime = 0.0f;
    boost::shared_ptr<ActiveObject> mExits[2];
    // The application's cursor when the journal was built; -1 until then.
    int mSavedCursor = -1;
    bool mBuilt = false;
    bool mCloseRequested = false;
    std::string mDataError;
};

} // namespace Brio

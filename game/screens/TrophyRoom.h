#pragma once
// The trophy room: the nineteen trophies of the current player on two pages. The room (page 1)
// has a place for every trophy, where an earned one shows its picture and glows under the
// mouse; the list (page 2) draws one row per trophy, each row drawn by the trophy itself, and
// scrolls with a slider and the mouse wheel. A close button and a page button sit on both
// pages. The room opens on the list, scrolled so that the trophy earned since it was last
// opened is in view; it reads the player's trophies and clears the player's last earned trophy,
// and changes nothing else.

#include "framework/resources/ResourceGroup.h"
#include "framework/widgets/Slider.h"
#include "game/core/TakeUseGamesBase.h"

#include <array>
#include <memory>
#include <string>

#include <boost/shared_ptr.hpp>

namespace Brio {

class ActiveObject;
class ButtonEx;
class Image;

class TTrophyRoom : public TakeUseGamesBase, public SliderListener {
public:
    static const char* const kRoomSceneFile;
    static const char* const kListSceneFile;
    static const char* const kAtlasFile;
    static const char* const kGroupName;

    static constexpr int kSliderId = 5432;
    static constexpr int kCloseButtonId = 5433;
    static constexpr int kPageButtonId = 5434;
    // Page numbers: the room, the list.
    static constexpr int kRoomPage = 0;
    static constexpr int kListPage = 1;
    // The list's origin at the top, the way it scrolls, and the height of a row.
    static constexpr int kListTop = 135;
    static constexpr int kListTravel = 2430;
    static constexpr int kRowHeight = 150;
    // The list is drawn inside this band of the screen (its height at a 768-pixel screen).
    static constexpr int kListClipTop = 184;
    // The slider's value runs over this range; the mouse wheel moves it this much a notch.
    static constexpr double kSliderRange = 100.0;
    static constexpr double kWheelStep = 0.3;
    // Trophy ids the places may name.
    static constexpr int kMaxTrophyId = 64;

    // A trophy's place in the room: its id and the base of the names of its object ("%sC"), the
    // object's description ("%sD") and its picture ("_root.%s").
    struct sPlace {
        int id;
        const char* base;
    };
    // The nineteen places, ended by an entry with id -1.
    static const sPlace kPlaces[];
    // The place of the trophy id; null when the table has none.
    static const sPlace* FindPlace(int id);

    // The list's origin for a slider fraction 0..1.
    static int ListOffset(double fraction);
    // The slider fraction that brings the row of the index into view, 0..1.
    static double NewestFraction(int index);

    // The room of the application (not owned, may be null); its scenes are read once it has
    // joined the widget manager.
    explicit TTrophyRoom(IGameApp* app);
    ~TTrophyRoom() override;

    const char* GetClassName() const override { return "TTrophyRoom"; }

    // --- widget and screen operations ---
    // Schedules the build and queues the group "Trophies" with its atlas set.
    void OnAddedToManager(WidgetManager* manager) override;
    void Update() override;
    void Draw(Graphics& g) override;
    // Escape closes the room; every key then goes to the screen as usual.
    void KeyDown(int key) override;
    // Notches of the wheel; a notch away from the player scrolls towards the top.
    void MouseWheel(float delta) override;
    // The button-10001 operation: the build, after the fade time.
    void StartScreen() override { ScheduleBuildScene(); }
    // Once: the click sound, then after the fade time the room leaves the stack and the cursor
    // it found is back.
    void DoClose() override;

    // --- SliderListener ---
    void SliderVal(int id, double fraction, double value) override;

    // The HUD's build, then the room's build after the fade time.
    void ScheduleBuildScene();
    // Reads both scenes, makes the places, shows the earned trophies, turns to the list scrolled
    // to the newest trophy, and makes the slider, the two buttons and the cursor.
    void BuildScene();

    // --- pages ---
    // The page after the current one.
    void TogglePage();
    // Page n modulo 2 with the change-view sound; the slider shows on the list only.
    void SetPage(int page);
    // The glow at (x, y), shown or hidden: the mouse over an earned trophy's place.
    void ShowGlow(bool visible, float x, float y);

    // --- what the room shows ---
    int GetPage() const { return mPage; }
    int GetListOffset() const { return mListOffset; }
    // The index in the player's list of the trophy the room was opened for; -1 when none.
    int GetNewestIndex() const { return mNewestIndex; }
    bool IsBuilt() const { return mBuilt; }
    const std::shared_ptr<Slider>& GetSlider() const { return mSlider; }
    const std::shared_ptr<ButtonEx>& GetCloseButton() const { return mCloseButton; }
    const std::shared_ptr<ButtonEx>& GetPageButton() const { return mPageButton; }
    // The place object of the trophy id; empty when there is none.
    boost::shared_ptr<ActiveObject> GetPlaceObject(int id) const;
    sSubGame& GetRoomPage() { return mRoomPage; }
    sSubGame& GetListPage() { return mListPage; }

private:
    // A button over the clip of both pages, hidden and taking the mouse, with the hover sound.
    std::shared_ptr<ButtonEx> MakePageButton(const char* clipName, int id, void (TTrophyRoom::*onClick)());
    // The places: inactive objects whose hover moves the glow.
    void MakePlaces();
    // The earned trophies' pictures and places; the newest trophy is taken from the player.
    void ShowEarnedTrophies();
    void MakeSlider();
    // The list rows of the player's trophies, clipped to the list band.
    void DrawList(Graphics& g);
    // The removal after the fade time.
    void FinishClose();

    sSubGame mRoomPage;
    sSubGame mListPage;
    int mPage = kListPage;
    int mListOffset = kListTop;
    std::shared_ptr<Slider> mSlider;
    std::shared_ptr<ButtonEx> mCloseButton;
    std::shared_ptr<ButtonEx> mPageButton;
    Image* mLineImage = nullptr;
    // The application's cursor when the room was built; -1 until then.
    int mSavedCursor = -1;
    ResourceGroupRef mGroup;
    std::array<boost::shared_ptr<ActiveObject>, kMaxTrophyId> mPlaceObjects;
    int mNewestIndex = -1;
    bool mBuilt = false;
    bool mCloseRequested = false;
};

} // namespace Brio

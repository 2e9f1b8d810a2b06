#pragma once
// A list of things to find in a hidden-object scene: the names in columns over a panel. A
// found item pulses where it was found, flies to its line, and the line is counted and struck
// out; when the last one has arrived the list finishes with its callback, a sound and the
// time it took in the statistics. A burst of wild clicks throws the cursor aside.
//
// Its game screen keeps weak links to its lists, updates them every frame, offers them its
// mouse clicks and the items the player picks up.

#include "framework/graphics/BrioMath.h"
#include "framework/graphics/Color.h"
#include "framework/scene/ClipContent.h"
#include "game/items/ItemRecords.h"

#include <string>
#include <utility>
#include <vector>

#include <boost/function.hpp>
#include <boost/serialization/export.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

namespace boost::archive {
class binary_oarchive;
} // namespace boost::archive

namespace Brio {

class BaseObject;
class BoundedIArchive;
class Font;
class Image;
class Item;
class Scene;
class TakeUseHost;

// One line of the list.
struct sHiddenType {
    std::wstring text;
    std::string type;
    int total = 0;
    int found = 0;
    std::wstring shownText; // rebuilt at every draw

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);
};

class HiddenObjectsList : public TRenderable {
public:
    // What loading makes: no name, no owner.
    HiddenObjectsList() = default;
    explicit HiddenObjectsList(std::string name) : mName(std::move(name)) {}
    // Finishes an active list (not completed) and leaves a live owner.
    ~HiddenObjectsList() override;

    // The list registered with the screen; empty without a screen.
    static boost::shared_ptr<HiddenObjectsList> Create(const boost::shared_ptr<TakeUseHost>& owner,
                                                       const std::string& name);

    TClipContent* Clone() const override { return nullptr; }
    void Draw(Graphics& g, const BrioTransform2D& matrix) override;
    // Pulses and flies the found items; nothing while the owner is paused.
    void Update(float dt) override;
    // A mouse-up anywhere on the owning screen: counts wild clicks.
    virtual void OnScreenClick();

    // A line of the localized text with count objects.
    void AddElement(const std::string& textId, const std::string& type, int count);
    // One object more; lines with the same displayed text are merged.
    void AddItem(const std::string& textId, const std::string& type);
    // Places the columns in the panel; after the lines are added.
    void Layout();
    // Nothing once finished; starts the list's timer.
    void Activate();
    void Finish(bool completed);
    // Lets the list go without ending it: no longer active and without an owner, it reports
    // nothing, stops no timer and plays nothing when it goes. For a load that replaces the
    // screen's state: the loaded lists carry the timers on.
    void Disown();
    // Takes a picked item of one of the lines while active; the caller's pointer is emptied.
    bool CollectItem(boost::shared_ptr<Item>& item);
    // One more found of the first line of the type, without a flight.
    bool CountFound(const std::string& type);

    // At least one line per column.
    void SetMaxVisible(int linesPerColumn);
    void SetColumnSpacing(int spacing) { mColumnSpacing = spacing; }
    void SetMargins(float left, float top) { mMargins = BrioVector2(left, top); }
    void SetMargin(float margin) { SetMargins(margin, margin); }
    void SetPanelFlag(bool panel) { mPanel = panel; }
    void SetShowCounters(bool show) { mShowCounters = show; }
    void SetStrikeFound(bool strike) { mStrikeFound = strike; }
    void SetColourFound(bool colour) { mColourFound = colour; }
    void SetFoundColor(const Color& color) { mFoundColor = color; }
    void SetNormalColor(const Color& color) { mNormalColor = color; }
    void SetOnFinished(boost::function<void()> callback)
    {
        mOnFinished = std::move(callback);
        mOnFinishedBoundAfterLoad = false;
    }
    // A callback its owner binds again after every load: the save leaves it out.
    void SetUnsavedOnFinished(boost::function<void()> callback)
    {
        mOnFinished = std::move(callback);
        mOnFinishedBoundAfterLoad = true;
    }
    void ResetClickCount() { mClickCount = 0; }
    // Shows or hides the list (registered: the HUD shows a list once its panel is in place).
    void mSetActive(bool shown) { mShown = shown; }

    int GetColumnCount() const;
    float GetColumnWidth(int column) const;
    float GetColumnsWidth() const;
    int GetEntryCount() const { return static_cast<int>(mLines.size()); }
    const sHiddenType& GetEntry(int index) const { return mLines.at(static_cast<std::size_t>(index)); }
    const std::string& GetName() const { return mName; }
    int GetRemaining() const { return mRemaining; }
    int GetClickCount() const { return mClickCount; }
    int GetColumnSpacing() const { return mColumnSpacing; }
    int GetMaxVisible() const { return mLinesPerColumn; }
    const BrioVector2& GetMargins() const { return mMargins; }
    const BrioVector2& GetPosition() const { return mPosition; }
    bool IsShown() const { return mShown; }
    bool IsActive() const { return mActive; }
    bool IsFinished() const { return mFinished; }
    const std::vector<sSizingItem>& GetSizingItems() const { return mSizing; }
    const std::vector<sFloatingItem>& GetFloatingItems() const { return mFloating; }
    boost::weak_ptr<Scene> GetScene() const { return mScene; }
    // The displayed text of a line: its text, and " found/total" with counters and total > 1.
    std::wstring MakeShownText(const sHiddenType& line, int found) const;

    // Process-wide: the list font, the crush-line image (neither owned) and the panel size.
    static void SetListFont(Font* font);
    static void SetCrushLineImage(Image* image);
    static void SetPanelSize(float width, float height);

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);
    void save(boost::archive::binary_oarchive& ar, const unsigned int version) const;
    void load(BoundedIArchive& ar, const unsigned int version);

private:
    // x of the column's left edge relative to the list, without the left margin.
    float ColumnOffset(int column) const;
    int RowCount() const;
    void RegisterWithOwner();
    void UpdateSizing(float dt);
    void UpdateFloating(float dt);
    void Penalty();

    BrioVector2 mPosition;
    BrioVector2 mMargins{16.0f, 16.0f};
    std::vector<sHiddenType> mLines;
    std::vector<sFloatingItem> mFloating;
    std::vector<sSizingItem> mSizing;
    int mRemaining = 0;
    int mClickCount = 0;
    int mLinesPerColumn = 99;
    int mColumnSpacing = 0;
    bool mStrikeFound = false;
    bool mColourFound = false;
    bool mShown = true;
    bool mActive = false;
    bool mFinished = false;
    bool mShowCounters = true;
    bool mPanel = true;
    boost::function<void()> mOnFinished;
    bool mOnFinishedBoundAfterLoad = false;
    std::string mReserved;
    Color mNormalColor{0, 0, 0, 255};
    Color mFoundColor{255, 255, 255, 255};
    std::string mName;
    boost::weak_ptr<TakeUseHost> mOwner;
    boost::weak_ptr<HiddenObjectsList> mSelf;
    float mTimeSinceClick = 0.0f;
    boost::weak_ptr<Scene> mScene;
};

} // namespace Brio

BOOST_CLASS_EXPORT_KEY2(Brio::HiddenObjectsList, "HiddenObjectsList")

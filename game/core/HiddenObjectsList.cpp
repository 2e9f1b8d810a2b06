/*
 * Keeps the lines of a hidden-object list, animates found items into it and draws it. Lines are
 * added and then laid out in columns; Activate starts the owner's timer. CollectItem takes a found
 * item into mSizing, Update lets it pulse and then fly through mFloating to its line, and the line
 * is counted on arrival. When mRemaining reaches 0 there, Finish calls the callback, which may
 * drop the last share of the list. Draw also records the list's position, which the flight needs.
 * Font, strike image and panel size are shared by all lists.
 */
#include "game/core/HiddenObjectsList.h"

#include "framework/core/StringUtils.h"
#include "framework/functioninfo/BoundedIArchive.h"
#include "framework/functioninfo/FunctionByName.h"
#include "framework/functioninfo/FunctionInfoTable.h"
#include "framework/functioninfo/StoredPtr.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Renderer.h"
#include "framework/scene/BaseObject.h"
#include "framework/scene/Path.h"
#include "framework/scene/Scene.h"
#include "framework/scene/Transform.h"
#include "game/core/ProfileOperations.h"
#include "game/core/SceneControlHelper.h"
#include "game/core/TakeUseHost.h"
#include "game/items/Item.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <boost/archive/binary_oarchive.hpp>
#include <boost/make_shared.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>
#include <boost/serialization/weak_ptr.hpp>

// Registers the class with Boost.Serialization, so that it can be saved and loaded through a
// pointer to a base class.
BOOST_CLASS_EXPORT_IMPLEMENT(Brio::HiddenObjectsList)

namespace Brio {

namespace {

// HOSubgame binds mSetActive into a HUD callback; the name registered here lets such a callback be
// written to a save and found again.
const nsFunctionInfo::FunctionInfoTable gHiddenObjectsListFunctions("HiddenObjectsList", {
    {"mSetActive", &HiddenObjectsList::mSetActive},
});

constexpr float kPulseTime = 2.0f;
// In seconds: a longer pause between two clicks starts the count of hasty clicks afresh.
constexpr float kClickBurstGap = 2.0f;
constexpr int kClicksBeforePenalty = 4;
constexpr float kLargeItemDiagonal = 150.0f;
// Far wider than any screen, well inside an int.
constexpr float kMaxColumnSpacing = 1.0e6f;
// Far more objects than a scene holds: counts from a save beyond it are refused, so that
// counting on never leaves an int.
constexpr int kMaxCount = 1 << 20;

Font* gListFont = nullptr;
Image* gCrushLineImage = nullptr;
float gPanelWidth = 710.0f;
float gPanelHeight = 50.0f;

float Distance(const BrioVector2& a, const BrioVector2& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The text of an id in the player's language; the id itself without an application.
std::wstring Localized(const std::string& textId)
{
    IGameApp* app = GetGameApp();
    return app ? app->GetString(textId) : StringToWString(textId);
}

// A control point in the box spanned by a and b, at least 20 pixels from every point given.
BrioVector2 ControlPoint(const BrioVector2& a, const BrioVector2& b, std::initializer_list<BrioVector2> avoid)
{
    const float minX = std::min(a.x, b.x);
    const float minY = std::min(a.y, b.y);
    const float width = std::fabs(a.x - b.x);
    const float height = std::fabs(a.y - b.y);
    BrioVector2 point;
    bool clear = false;
    // Draws random points in steps of a hundredth of the box until one is far enough from all the
    // others. There is no limit on the tries, so the box must have room; Penalty gives it sides of
    // at least 220 pixels.
    while (!clear) {
        point.x = minX + static_cast<float>(std::rand() % 100) * width / 100.0f;
        point.y = minY + static_cast<float>(std::rand() % 100) * height / 100.0f;
        clear = std::all_of(avoid.begin(), avoid.end(),
                            [&point](const BrioVector2& other) { return Distance(point, other) >= 20.0f; });
    }
    return point;
}

} // namespace

void HiddenObjectsList::SetListFont(Font* font)
{
    gListFont = font;
}

void HiddenObjectsList::SetCrushLineImage(Image* image)
{
    gCrushLineImage = image;
}

void HiddenObjectsList::SetPanelSize(float width, float height)
{
    gPanelWidth = width;
    gPanelHeight = height;
}

HiddenObjectsList::~HiddenObjectsList()
{
    // Ending an active list stops the owner's timer and reports 0 for not completed. The callback
    // is not run, as Finish calls it for a completed list.
    if (mActive)
        Finish(false);
    // A plain pointer is passed, since no share of the list can be obtained any more during
    // destruction.
    if (const boost::shared_ptr<TakeUseHost> owner = mOwner.lock())
        owner->UnregisterHiddenObjectsList(this);
}

boost::shared_ptr<HiddenObjectsList> HiddenObjectsList::Create(const boost::shared_ptr<TakeUseHost>& owner,
                                                               const std::string& name)
{
    if (!owner)
        return boost::shared_ptr<HiddenObjectsList>();
    auto list = boost::make_shared<HiddenObjectsList>(name);
    list->mOwner = owner;
    // A weak link to itself, because a shared one would keep the list alive for good. It is set
    // before registering, and both RegisterWithOwner and Finish lock it.
    list->mSelf = list;
    owner->RegisterHiddenObjectsList(list);
    return list;
}

void HiddenObjectsList::SetMaxVisible(int linesPerColumn)
{
    // At least 1, because column and row are found by dividing by this number.
    mLinesPerColumn = std::max(linesPerColumn, 1);
}

void HiddenObjectsList::RegisterWithOwner()
{
    const boost::shared_ptr<TakeUseHost> owner = mOwner.lock();
    const boost::shared_ptr<HiddenObjectsList> self = mSelf.lock();
    if (owner && self)
        owner->RegisterHiddenObjectsList(self);
}

// Adds a new line for a known number of objects and does not look for an equal one, unlike
// AddItem.
void HiddenObjectsList::AddElement(const std::string& textId, const std::string& type, int count)
{
    sHiddenType line;
    line.text = Localized(textId);
    line.type = type;
    line.total = count;
    mLines.push_back(std::move(line));
    mRemaining += count;
    RegisterWithOwner();
}

void HiddenObjectsList::AddItem(const std::string& textId, const std::string& type)
{
    const std::wstring text = Localized(textId);
    // Lines are matched by the text the player sees, so two ids with the same translation share
    // one line with a total of 2.
    const auto same = std::find_if(mLines.begin(), mLines.end(),
                                   [&text](const sHiddenType& line) { return line.text == text; });
    if (same != mLines.end()) {
        ++same->total;
    } else {
        sHiddenType line;
        line.text = text;
        line.type = type;
        line.total = 1;
        mLines.push_back(std::move(line));
    }
    // Counts objects, not lines, so it grows even when the object joins an existing line.
    ++mRemaining;
    RegisterWithOwner();
}

std::wstring HiddenObjectsList::MakeShownText(const sHiddenType& line, int found) const
{
    // Lines for a single object show no counter; a line with 1 of 3 found gets " 1/3" added.
    if (!mShowCounters || line.total <= 1)
        return line.text;
    return line.text + StringToWString(StrFormat(" %d/%d", found, line.total));
}

int HiddenObjectsList::GetColumnCount() const
{
    if (mLines.empty())
        return 0;
    // Division rounded up: 7 entries at 3 per column give (7 - 1) / 3 + 1 = 3 columns.
    return (GetEntryCount() - 1) / mLinesPerColumn + 1;
}

float HiddenObjectsList::GetColumnWidth(int column) const
{
    if (!gListFont || column < 0 || column >= GetColumnCount())
        return 0.0f;
    float widest = 0.0f;
    // The column exists, so its first line does; the last one is no further than the list's.
    const int first = column * mLinesPerColumn;
    // With 7 entries at 3 per column, column 2 starts at 6 and ends at 6 + min(3, 1) = 7. Taking
    // the minimum first also keeps a very large column length from overflowing the sum.
    const int end = first + std::min(mLinesPerColumn, GetEntryCount() - first);
    for (int i = first; i < end; ++i) {
        // A counted line is measured with the placeholder counter " 0/0".
        const sHiddenType& line = mLines[static_cast<std::size_t>(i)];
        // The fixed placeholder keeps the column width, and with it the layout, from changing as
        // objects are found.
        const std::wstring text = mShowCounters && line.total > 1 ? line.text + L" 0/0" : line.text;
        float width = 0.0f;
        for (wchar_t c : text)
            width += gListFont->CharWidth(c);
        widest = std::max(widest, width);
    }
    return widest;
}

float HiddenObjectsList::GetColumnsWidth() const
{
    float width = 0.0f;
    for (int c = 0; c < GetColumnCount(); ++c)
        width += GetColumnWidth(c);
    return width;
}

// The left edge of a column, measured from the first one. With widths of 100 and 80 and a spacing
// of 20, column 2 starts at 220.
float HiddenObjectsList::ColumnOffset(int column) const
{
    float x = 0.0f;
    const int before = std::min(column, GetColumnCount());
    for (int c = 0; c < before; ++c)
        x += GetColumnWidth(c) + static_cast<float>(mColumnSpacing);
    return x;
}

int HiddenObjectsList::RowCount() const
{
    return std::min(GetEntryCount(), mLinesPerColumn);
}

// Must run after the lines, the column length and the margins are set. It replaces any column
// spacing set earlier, and the upper margin too, unless the list is empty, when just the margin
// changes.
void HiddenObjectsList::Layout()
{
    const int columns = GetColumnCount();
    if (columns == 1) {
        mColumnSpacing = 0;
        // A single column is centred: 200 wide in a panel of 710 gives a margin of 255.
        mMargins.x = (gPanelWidth - GetColumnWidth(0)) / 2.0f;
    } else if (columns > 1) {
        // With side margins of 15 and three columns 430 wide together, 710 - 30 - 430 leaves 250,
        // so each of the two gaps gets 125. Below 5 the gap is held at 5, and the columns may then
        // run past the panel.
        const float spare = gPanelWidth - 2.0f * mMargins.x - GetColumnsWidth();
        const float spacing = std::floor(spare / static_cast<float>(columns - 1));
        // Also a margin from a save that leaves no number, or more room than an int holds.
        mColumnSpacing = spacing >= 5.0f ? static_cast<int>(std::min(spacing, kMaxColumnSpacing)) : 5;
    }
    const float fontHeight = gListFont ? gListFont->GetHeight() : 0.0f;
    mMargins.y = (gPanelHeight - fontHeight * static_cast<float>(RowCount())) / 2.0f;
}

void HiddenObjectsList::Activate()
{
    if (mFinished)
        return;
    const boost::shared_ptr<TakeUseHost> owner = mOwner.lock();
    // The list ties itself to the scene of the current sub-view, against which OnScreenClick later
    // checks the screen. A scene that is still alive is kept.
    if (mScene.expired() && owner && owner->GetCurrentSubGame())
        mScene = owner->GetCurrentSubGame()->scene;
    mActive = true;
    if (owner) {
        owner->PlaySoundNamed("SND_COMMON_HO_FINISH", 0, 1.0, false, 0.0f, false);
        owner->StartTimer(mName);
    }
}

void HiddenObjectsList::Finish(bool completed)
{
    // The callback or the owner may drop the last link to this list.
    const boost::shared_ptr<HiddenObjectsList> keep = mSelf.lock();
    mActive = false;
    // A list ended without completion stays unfinished, so Activate can start it again.
    mFinished = completed;
    mScene.reset();
    if (completed && mOnFinished) {
        if (const boost::shared_ptr<TakeUseHost> owner = mOwner.lock())
            owner->SetHasHiddenObjectsList(false);
        // A copy is called, so the function stays whole while it runs even if it replaces or
        // clears the list's own.
        const boost::function<void()> callback = mOnFinished;
        callback();
    }
    // Locked afresh, since the callback may have released the owner.
    if (const boost::shared_ptr<TakeUseHost> owner = mOwner.lock()) {
        if (completed)
            owner->PlaySoundNamed("SND_COMMON_HO_START", 0, 1.0, false, 0.0f, false);
        owner->ReportHiddenObjectsTime(completed ? 1 : 0, owner->StopTimer(mName));
    }
}

// With no owner and not active, the list neither reports a time nor unregisters when it is
// destroyed.
void HiddenObjectsList::Disown()
{
    mActive = false;
    mOwner.reset();
}

// Takes the item over from the caller when a line has its type; on true the caller's pointer is
// empty, on false it is unchanged. The line is counted later, when the item has flown to it.
bool HiddenObjectsList::CollectItem(boost::shared_ptr<Item>& item)
{
    if (!mActive || !item)
        return false;
    const std::string& type = item->GetType();
    const auto line =
        std::find_if(mLines.begin(), mLines.end(), [&type](const sHiddenType& l) { return l.type == type; });
    if (line == mLines.end())
        return false;
    sSizingItem sizing;
    sizing.item = item;
    // The line is kept as an index, which stays good when the vector moves its elements and can be
    // saved.
    sizing.index = static_cast<std::int32_t>(line - mLines.begin());
    mSizing.push_back(sizing);
    item->ApplyStateImage(Item::kSlotOnGui, true);
    item->PlayPickSound();
    item->SetInputLocked(true);
    // From here on nothing but the list draws the item, which Draw does after the text.
    item->SetDrawnByOwner(true);
    item.reset();
    // A correct find wipes out the hasty clicks counted so far.
    mClickCount = 0;
    return true;
}

// Counts an object at once, without pulse or flight. At 0 it calls the callback directly and not
// through Finish, so mActive and mFinished stay as they are. Nothing of the list is touched after
// the callback.
bool HiddenObjectsList::CountFound(const std::string& type)
{
    const auto line =
        std::find_if(mLines.begin(), mLines.end(), [&type](const sHiddenType& l) { return l.type == type; });
    if (line == mLines.end())
        return false;
    ++line->found;
    --mRemaining;
    if (mRemaining == 0 && mOnFinished) {
        const boost::function<void()> callback = mOnFinished;
        callback();
    }
    return true;
}

void HiddenObjectsList::Update(float dt)
{
    const boost::shared_ptr<TakeUseHost> owner = mOwner.lock();
    // While the owner is paused the animations stand still, and so does the time since the last
    // click.
    if (owner && owner->IsPaused())
        return;
    // Holds the list through the update, because UpdateFloating may finish it and the callback may
    // drop the last other share.
    const boost::shared_ptr<HiddenObjectsList> keep = mSelf.lock();
    mTimeSinceClick += dt;
    // Sizing goes first, so an item whose pulse ends starts its flight in the same update.
    UpdateSizing(dt);
    UpdateFloating(dt);
}

void HiddenObjectsList::UpdateSizing(float dt)
{
    const float fontHeight = gListFont ? gListFont->GetHeight() : 0.0f;
    const float baseline =
        gListFont ? std::floor(gListFont->GetAscent() + mMargins.y - gListFont->GetAscentPadding())
                  : std::floor(mMargins.y);
    for (std::size_t i = 0; i < mSizing.size();) {
        sSizingItem& sizing = mSizing[i];
        sizing.time += dt;
        Item* item = sizing.item.get();
        const float t = std::min(sizing.time, kPulseTime);
        // Half a sine wave over two seconds: the scale rises from 1.0 to about 1.3 after one
        // second and is back near 1.0 at the end, so the flight starts at normal size.
        if (item)
            item->SetAnimationScale(1.0f + 0.3f * std::sin(t * 0.5f * 3.14f));
        if (sizing.time < kPulseTime) {
            ++i;
            continue;
        }
        if (item) {
            item->ApplyStateImage(Item::kHeld, true);
            item->StartFloatingParticle();
        }
        // Columns are filled from top to bottom: index 7 with 3 lines per column is column 2, row
        // 1.
        const int column = sizing.index / mLinesPerColumn;
        const int row = sizing.index % mLinesPerColumn;
        sFloatingItem floating;
        floating.item = sizing.item;
        // The target is relative to the list; UpdateFloating adds mPosition, so a list that moves
        // takes the target with it.
        floating.target = BrioVector2(mMargins.x + ColumnOffset(column) + 10.0f,
                                      fontHeight * static_cast<float>(row) + baseline);
        mFloating.push_back(floating);
        // The index is not advanced, as the next item has moved into this place. The reference to
        // the erased entry must not be used after this.
        mSizing.erase(mSizing.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void HiddenObjectsList::UpdateFloating(float dt)
{
    for (std::size_t i = 0; i < mFloating.size();) {
        sFloatingItem& floating = mFloating[i];
        const BrioVector2 target(floating.target.x + mPosition.x, floating.target.y + mPosition.y);
        // This is 800 pixels a second, for example 12.8 pixels for an update of 0.016 seconds.
        float step = dt / 0.01f * 8.0f;
        Item* object = floating.item.get();
        if (!object) {
            mFloating.erase(mFloating.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        const BrioVector2 at = GetWorldPosition(*object);
        const float d = Distance(at, target);
        const float diagonal = std::hypot(static_cast<float>(object->GetWidth()), static_cast<float>(object->GetHeight()));
        // Items with a diagonal above 150 shrink by 0.02 per update, whatever dt is. One of 300
        // shrinks until its scale is no longer above 0.5.
        if (diagonal > kLargeItemDiagonal && kLargeItemDiagonal / diagonal < floating.scale) {
            floating.scale -= 0.02f;
            object->SetAnimationScale(floating.scale);
        }
        if (d < 100.0f)
            step = std::max(step * d / 100.0f, 1.0f);
        // A distance below the step means arrival. Since the step is at least 1 within 100 pixels,
        // the divisions by d never meet a zero.
        if (d >= step) {
            object->MoveTo(at.x + (target.x - at.x) / d * step, at.y + (target.y - at.y) / d * step);
            ++i;
            continue;
        }
        object->StopFloatingParticle();
        const std::string type = object->GetType();
        for (sHiddenType& line : mLines) {
            if (line.type == type) {
                ++line.found;
                --mRemaining;
            }
        }
        mFloating.erase(mFloating.begin() + static_cast<std::ptrdiff_t>(i));
        if (mRemaining == 0) {
            Finish(true);
            // Leaves the loop at once, because the finish callback may have changed the list's
            // contents.
            return;
        }
    }
}

void HiddenObjectsList::OnScreenClick()
{
    if (!mActive || !mShown)
        return;
    const boost::shared_ptr<TakeUseHost> owner = mOwner.lock();
    // Clicks count when the owner shows the very scene this list was activated for.
    if (!owner || !owner->GetScene() || mScene.lock().get() != owner->GetScene())
        return;
    const float t = mTimeSinceClick;
    mTimeSinceClick = 0.0f;
    // A click after a long pause resets the count and is not counted itself. With clicks one
    // second apart after such a pause, the counts are 0, 1, 2, 3 and 4, so the fifth click brings
    // the penalty.
    if (t > kClickBurstGap) {
        mClickCount = 0;
        return;
    }
    if (++mClickCount < kClicksBeforePenalty)
        return;
    mClickCount = 0;
    Penalty();
}

// Sweeps the cursor away along a random Bezier curve for a burst of hasty clicks. It needs a live
// owner, which OnScreenClick has checked.
void HiddenObjectsList::Penalty()
{
    const boost::shared_ptr<TakeUseHost> owner = mOwner.lock();
    const BrioVector2 start = GetCursorPosition();
    BrioVector2 end = start;
    const float dx = 220.0f + 10.0f * static_cast<float>(std::rand() % 8);
    // The end lies 220 to 290 pixels away on each axis, towards the farther side. From (300, 500)
    // it falls between x 520 and 590 and between y 210 and 280.
    end.x += start.x < 512.0f ? dx : -dx;
    const float dy = 220.0f + 10.0f * static_cast<float>(std::rand() % 8);
    end.y += start.y < 384.0f ? dy : -dy;
    const BrioVector2 first = ControlPoint(start, end, {start, end});
    const BrioVector2 second = ControlPoint(start, end, {start, end, first});
    auto path = boost::make_shared<cBezierPath>();
    path->AddPoint(start);
    path->AddPoint(first);
    path->AddPoint(second);
    path->AddPoint(end);
    owner->MoveCursorAlongPath(path, 1.0f);
    owner->PlaySoundNamed("SOUND_PENALTY", 0, 1.0, false, 0.0f, false);
}

void HiddenObjectsList::Draw(Graphics& g, const BrioTransform2D& matrix)
{
    if (mShown && mActive && gListFont) {
        GuiGraphics& gui = GetGuiGraphics(g);
        // The shown texts are made anew for each drawing, so the counters follow the finds.
        for (sHiddenType& line : mLines)
            line.shownText = MakeShownText(line, line.found);
        // Tint, colour and font are kept here and put back at the end, so later drawing is not
        // affected.
        const bool tint = gui.GetTintImages();
        const Color colour = gui.GetColor();
        Font* font = gui.GetFont();
        gui.SetTintImages(true);
        gui.SetColor(Color(0, 0, 0, 96));
        gui.SetFont(gListFont);
        // Remembered for UpdateFloating, which has no matrix of its own to turn line targets into
        // screen positions.
        mPosition = matrix.GetTranslation();
        const int columns = GetColumnCount();
        const float fontHeight = gListFont->GetHeight();
        if (mPanel) {
            const float width = GetColumnsWidth() + static_cast<float>(columns - 1) * static_cast<float>(mColumnSpacing) +
                                 2.0f * mMargins.x;
            const float height = fontHeight * static_cast<float>(RowCount()) + 2.0f * mMargins.y;
            gui.FillRect(mPosition.x, mPosition.y, width, height);
        }
        const float x0 = mPosition.x + mMargins.x;
        const float y0 = mPosition.y + gListFont->GetAscent() + mMargins.y - gListFont->GetAscentPadding();
        for (int i = 0; i < GetEntryCount(); ++i) {
            const sHiddenType& line = mLines[static_cast<std::size_t>(i)];
            const int column = i / mLinesPerColumn;
            const int row = i % mLinesPerColumn;
            const float x = x0 + ColumnOffset(column);
            const float y = y0 + fontHeight * static_cast<float>(row);
            const bool complete = line.found == line.total;
            gui.SetColor(complete && mColourFound ? mFoundColor : mNormalColor);
            gui.DrawString(line.shownText, x, y, -1, nullptr);
            if (complete && mStrikeFound && gCrushLineImage) {
                // White leaves the strike image in its own colours; the next line sets its text
                // colour again.
                gui.SetColor(Color(255, 255, 255, 255));
                gui.DrawImageStretched(gCrushLineImage, x, y - 12.0f, gListFont->StringWidth(line.shownText),
                                       static_cast<float>(gCrushLineImage->GetHeight()));
            }
        }
        gui.SetTintImages(tint);
        gui.SetColor(colour);
        gui.SetFont(font);
    }
    // Outside the condition above: collected items are drawn by the list alone, so they must
    // appear even when it is hidden or has no font.
    for (const sSizingItem& sizing : mSizing) {
        if (sizing.item)
            sizing.item->DrawByOwner(g);
    }
    for (const sFloatingItem& floating : mFloating) {
        if (floating.item)
            floating.item->DrawByOwner(g);
    }
}

// --- Archive forms -------------------------------------------------------------------------

template <class Archive>
void sHiddenType::serialize(Archive& ar, const unsigned int /*version*/)
{
    // The order of the fields is part of the save format for both writing and reading.
    ar & text;
    ar & type;
    ar & total;
    ar & found;
    ar & shownText;
}

template <class Archive>
void HiddenObjectsList::serialize(Archive& ar, const unsigned int version)
{
    // Sends a saving archive to save and a loading one to load, whose field orders must match.
    boost::serialization::split_member(ar, *this, version);
}

void HiddenObjectsList::save(boost::archive::binary_oarchive& ar, const unsigned int /*version*/) const
{
    ar << boost::serialization::base_object<TRenderable>(*this);
    ar << mPosition << mMargins << mLines << mFloating << mSizing;
    ar << mRemaining << mClickCount << mLinesPerColumn << mColumnSpacing;
    ar << mStrikeFound << mColourFound << mShown << mActive << mFinished << mShowCounters << mPanel;
    // A callback that its owner binds after loading is saved as an empty one. HOSubgame::LoadState
    // is such an owner.
    SaveBoostFunction(ar, mOnFinishedBoundAfterLoad ? boost::function<void()>() : mOnFinished);
    ar << mReserved << mNormalColor << mFoundColor << mName << mOwner << mSelf << mTimeSinceClick << mScene;
}

void HiddenObjectsList::load(BoundedIArchive& ar, const unsigned int /*version*/)
{
    ar >> boost::serialization::base_object<TRenderable>(*this);
    ar >> mPosition >> mMargins >> mLines >> mFloating >> mSizing;
    for (const sSizingItem& sizing : mSizing) {
        // Refused here because the index is later divided into column and row to find the line the
        // item flies to; it can be checked now, as the lines are read before it.
        if (sizing.index < 0 || static_cast<std::size_t>(sizing.index) >= mLines.size())
            ar.Refuse("a found item for line " + std::to_string(sizing.index) + " of " +
                      std::to_string(mLines.size()));
    }
    ar >> mRemaining >> mClickCount >> mLinesPerColumn >> mColumnSpacing;
    for (const sHiddenType& line : mLines) {
        if (line.total < 0 || line.total > kMaxCount || line.found < 0 || line.found > kMaxCount)
            ar.Refuse("a line of " + std::to_string(line.found) + " found of " + std::to_string(line.total));
    }
    // Below 0 only by items that arrive after the list is complete.
    if (mRemaining < -kMaxCount || mRemaining > kMaxCount)
        ar.Refuse(std::to_string(mRemaining) + " objects still to find");
    // Puts the number just read through the lower limit of 1, as the saved value may be 0 or
    // negative and is used as a divisor.
    SetMaxVisible(mLinesPerColumn);
    ar >> mStrikeFound >> mColourFound >> mShown >> mActive >> mFinished >> mShowCounters >> mPanel;
    LoadBoostFunction(ar, mOnFinished);
    ar >> mReserved >> mNormalColor >> mFoundColor >> mName;
    LoadStoredWPtr<TakeUseHost>(ar, mOwner);
    ar >> mSelf >> mTimeSinceClick >> mScene;
}

// The template bodies are in this source file, so the versions for both archive types have to be
// generated here for other sources to link against.
template void HiddenObjectsList::serialize(boost::archive::binary_oarchive&, const unsigned int);
template void HiddenObjectsList::serialize(BoundedIArchive&, const unsigned int);

} // namespace Brio

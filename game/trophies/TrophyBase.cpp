/*
 * Holds the state changes of a trophy and draws its row in the trophy room. The counting methods
 * of the three derived kinds feed a total and end in Succeed or Fail, which set the flags that
 * IsDone reads; from then on the counters ignore further calls. Succeed also queues the notice and
 * pays the points to the current profile. DrawInRoom of each kind picks the title and bar values
 * and leaves the drawing to DrawRow, which shares the fonts and image ids kept at file level.
 * LoadTrophyFonts has to run before rows are drawn, as DrawRow takes its fonts from there.
 */
#include "game/trophies/TrophyBase.h"

#include "framework/core/System.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/profiles/PlayerProfile.h"
#include "framework/resources/ResourceManager.h"
#include "game/core/GamesBase.h"
#include "game/core/HintEffects.h"
#include "game/core/ProfileOperations.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace Brio {

namespace {

// The fonts LoadTrophyFonts found; they stay the resource manager's.
std::weak_ptr<Font> gTrophyListFont;
std::weak_ptr<Font> gTrophyLargeFont;

// The signs and the progress bar of the rows.
struct RoomImageIds {
    std::string ok = "IMAGE_TROP_OK_SIGN";
    std::string fail = "IMAGE_TROP_FAIL_SIGN";
    std::string bar = "IMAGE_TROP_BAR";
    std::string barBackground = "IMAGE_TROP_BAR_BKG";
};
RoomImageIds gRoomImages;

// A null font from the first lookup is what selects the default one.
std::shared_ptr<Font> TrophyFontOrDefault(ResourceManager& resources, const char* id)
{
    std::shared_ptr<Font> font = resources.GetFont(id);
    return font ? font : resources.GetFont("FONT_DEFAULT");
}

// The image of the id; null for an id the resource manager does not define.
Image* OptionalTrophyImage(const std::string& id)
{
    const std::shared_ptr<ResourceManager> resources = System::GetResourceManager();
    return resources && !id.empty() && resources->HasImage(id) ? resources->GetImage(id) : nullptr;
}

// The localized text, or the fallback's prefix and the id.
std::wstring TrophyText(const std::string& id, const wchar_t* missing)
{
    std::wstring text;
    return LookupLocalizedString(id, text) ? text : missing + StringToWString(id);
}

// The part of the bar's width that total / required reaches, from 0 to the whole width; a
// count to reach below 1 shows the bar full.
int TrophyBarWidth(int imageWidth, int total, int required)
{
    if (required <= 0)
        return imageWidth;
    // Widened to 64 bits before the multiplication, since width times total can pass the int
    // range. A 200 pixel bar at 3 of 7 gives 600 / 7 = 85.
    const std::int64_t width = static_cast<std::int64_t>(imageWidth) * total / required;
    // A total past the required count stays at the full width, and a negative total, which an
    // archive can hold, gives 0.
    return static_cast<int>(std::clamp<std::int64_t>(width, 0, imageWidth));
}

const Color kTrophyWhite(255, 255, 255, 255);
const Color kTrophyBlack(0, 0, 0, 255);

} // namespace

void LoadTrophyFonts()
{
    // Cleared first, so that without a resource manager no font of an earlier load stays in use.
    gTrophyListFont.reset();
    gTrophyLargeFont.reset();
    const std::shared_ptr<ResourceManager> resources = System::GetResourceManager();
    if (!resources)
        return;
    gTrophyListFont = TrophyFontOrDefault(*resources, "FONT_TROPHY_LIST_FONT");
    gTrophyLargeFont = TrophyFontOrDefault(*resources, "FONT_TROPHY_LARGE_FONT");
}

// --- TrophyBase -------------------------------------------------------------------------------

TrophyBase::TrophyBase(int points, std::string name) : iPoints(points), sName(std::move(name)) {}

void TrophyBase::OnEarned()
{
    PushTrophyNotice(GetName(), iID);
}

std::wstring TrophyBase::GetName() const
{
    return TrophyText(sName, L"NO TEXT:");
}

std::wstring TrophyBase::GetDescription() const
{
    return TrophyText(sDesc, L"NO DESC:");
}

// Sets the flag and nothing else: a failed trophy queues no notice and pays no points.
void TrophyBase::Fail()
{
    if (IsDone())
        return;
    bFailed = true;
}

void TrophyBase::Succeed()
{
    if (IsDone())
        return;
    // Set before OnEarned, so whatever the notice leads to already sees the trophy as done and
    // cannot earn it twice.
    bFinished = true;
    OnEarned();
    // Without a current profile the trophy is still finished, but its points are added nowhere.
    if (const std::shared_ptr<PlayerProfile> profile = GetCurrentPlayerProfile())
        profile->miPoints += iPoints;
}

void TrophyBase::SetRoomImageIds(const std::string& ok, const std::string& fail, const std::string& bar,
                                 const std::string& barBackground)
{
    gRoomImages = RoomImageIds{ok, fail, bar, barBackground};
}

void TrophyBase::DrawRow(int row, int y, Graphics& g, const std::wstring& title, bool withBar, int total,
                         int required) const
{
    // The colour is put back at the end; the font is not, so the list font remains set on return.
    const Color saved = g.GetColor();
    const std::shared_ptr<Font> listFont = gTrophyListFont.lock();
    const std::shared_ptr<Font> largeFont = gTrophyLargeFont.lock();
    // Rows are 150 apart: row 2 with y = 40 starts at 340.
    const float top = 150.0f * static_cast<float>(row) + static_cast<float>(y);

    g.SetFont(listFont.get());
    g.SetColor(kTrophyWhite);
    // Centred on the point (200, top + 130): an icon 100 wide and 80 high is drawn at (150, top +
    // 90). An id without an image just leaves the icon out.
    if (Image* icon = OptionalTrophyImage(sIcoName))
        g.DrawImage(icon, 200.0f - static_cast<float>(icon->GetWidth()) / 2.0f,
                    top + 130.0f - static_cast<float>(icon->GetHeight()) / 2.0f);

    g.SetColor(kTrophyBlack);
    g.DrawString(title, 285.0f, top + 90.0f, -1, nullptr);
    g.DrawStringWordWrapped(GetDescription(), 285.0f, top + 120.0f, 450.0f, -1, nullptr);

    g.SetFont(largeFont.get());
    g.DrawString(std::to_wstring(iPoints), 785.0f, top + 135.0f, -1, nullptr);

    g.SetFont(listFont.get());
    g.SetColor(kTrophyWhite);
    if (withBar) {
        if (Image* background = OptionalTrophyImage(gRoomImages.barBackground))
            g.DrawImage(background, 285.0f, top + 160.0f);
        if (Image* bar = OptionalTrophyImage(gRoomImages.bar)) {
            // The bar is cut to this width, not squeezed into it, and a width of 0 skips the
            // drawing.
            const int width = TrophyBarWidth(bar->GetWidth(), total, required);
            if (width > 0)
                g.DrawImage(bar, 279.0f, top + 155.0f,
                            FRect(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(bar->GetHeight())));
        }
    }
    // Both signs use the same place; Fail and Succeed each refuse a done trophy, so they never set
    // both flags.
    if (bFailed) {
        if (Image* sign = OptionalTrophyImage(gRoomImages.fail))
            g.DrawImage(sign, 650.0f, top + 120.0f);
    }
    if (bFinished) {
        if (Image* sign = OptionalTrophyImage(gRoomImages.ok))
            g.DrawImage(sign, 650.0f, top + 120.0f);
    }
    g.SetColor(saved);
}

// --- ProgressTrophy ---------------------------------------------------------------------------

ProgressTrophy::ProgressTrophy(int points, std::string name, int required)
    : TrophyBase(points, std::move(name)), iRequired(required)
{
}

void ProgressTrophy::DrawInRoom(int row, int y, Graphics& g)
{
    const std::wstring title =
        GetName() + L" : " + std::to_wstring(iTotal) + L"/" + std::to_wstring(iRequired);
    DrawRow(row, y, g, title, true, iTotal, iRequired);
}

// A done trophy keeps its total, which the title and bar go on showing.
void ProgressTrophy::Reset()
{
    if (!IsDone())
        iTotal = 0;
}

void ProgressTrophy::CountOne()
{
    if (IsDone())
        return;
    AddOne(iTotal);
    if (iTotal >= iRequired)
        Succeed();
}

// --- TimeSumTrophy ----------------------------------------------------------------------------

TimeSumTrophy::TimeSumTrophy(int points, std::string name, float requiredSeconds, int required)
    : TrophyBase(points, std::move(name)), fRequired(requiredSeconds), iRequired(required)
{
}

void TimeSumTrophy::DrawInRoom(int row, int y, Graphics& g)
{
    DrawRow(row, y, g, GetName(), false, 0, 0);
}

void TimeSumTrophy::Fail()
{
    // Checked here as well as in the base: the base would return quietly, and the totals of a done
    // trophy would then be overwritten below.
    if (IsDone())
        return;
    TrophyBase::Fail();
    fTotal = fRequired;
    iTotal = 0;
}

void TimeSumTrophy::Reset()
{
    if (IsDone())
        return;
    iTotal = 0;
    fTotal = 0.0f;
}

// The time limit is tested before the count, so a game that completes the count but spends the
// time does not earn the trophy. With a limit of 120 and 2 games, 50 + 60 = 110 succeeds, while 50
// + 70 = 120 fails or resets. After a reset the game that broke the limit is not part of the new
// count.
void TimeSumTrophy::AddTime(float seconds, bool hard)
{
    if (IsDone())
        return;
    AddOne(iTotal);
    fTotal += seconds;
    if (fTotal >= fRequired) {
        if (hard)
            Fail();
        else
            Reset();
    } else if (iTotal >= iRequired) {
        Succeed();
    }
}

// --- TimeEachTrophy ---------------------------------------------------------------------------

TimeEachTrophy::TimeEachTrophy(int points, std::string name, float requiredSeconds, int required)
    : TrophyBase(points, std::move(name)), fRequired(requiredSeconds), iRequired(required)
{
}

void TimeEachTrophy::DrawInRoom(int row, int y, Graphics& g)
{
    DrawRow(row, y, g, GetName(), false, 0, 0);
}

void TimeEachTrophy::Fail()
{
    if (IsDone())
        return;
    TrophyBase::Fail();
    iTotal = 0;
}

void TimeEachTrophy::Reset()
{
    if (!IsDone())
        iTotal = 0;
}

// Each time is judged alone, and the limit itself is already too slow: with 300 seconds, 299
// counts and 300 does not. The count raised first is cleared again by Fail or Reset, so a slow
// game leaves it at 0.
void TimeEachTrophy::CountOneUnder(float seconds, bool overFails)
{
    if (IsDone())
        return;
    AddOne(iTotal);
    if (seconds >= fRequired) {
        if (overFails)
            Fail();
        else
            Reset();
    } else if (iTotal >= iRequired) {
        Succeed();
    }
}

} // namespace Brio

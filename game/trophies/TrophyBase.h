#pragma once
// A trophy the player earns by what the statistics report: the base with its texts, points
// and state, and the three kinds the concrete trophies count with (events, games with a summed
// time, games each under a time). A trophy starts counting; Succeed makes it finished and Fail
// makes it failed, both for good: every later step is then ignored.

#include "framework/core/StringUtils.h"
#include "framework/profiles/Trophy.h"

#include <boost/serialization/assume_abstract.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/string.hpp>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Brio {

class Graphics;

// The fonts the trophies' rows are drawn in: "FONT_TROPHY_LIST_FONT" and
// "FONT_TROPHY_LARGE_FONT" of the resource manager, "FONT_DEFAULT" for one that is not there.
void LoadTrophyFonts();

namespace TrophyArchive {

// An 8-bit text, archived widened byte by byte; a unit above 255 reads back as an empty text.
template <class Archive>
void Text(Archive& ar, const char* name, std::string& text)
{
    std::wstring wide;
    if constexpr (Archive::is_saving::value)
        wide = StringToWString(text);
    ar& boost::serialization::make_nvp(name, wide);
    if constexpr (Archive::is_loading::value)
        text = WStringToString(wide);
}

// Seconds; a value the archive could not read back goes in as the nearest finite one (NaN as 0).
template <class Archive>
void Seconds(Archive& ar, const char* name, float& seconds)
{
    if constexpr (Archive::is_saving::value) {
        float finite = std::isnan(seconds) ? 0.0f : std::fmax(-FLT_MAX, std::fmin(seconds, FLT_MAX));
        ar& boost::serialization::make_nvp(name, finite);
    } else {
        ar& boost::serialization::make_nvp(name, seconds);
    }
}

} // namespace TrophyArchive

class TrophyBase : public Trophy {
public:
    TrophyBase() = default;
    TrophyBase(int points, std::string name);

    // The row of the trophy room's list: row index and list offset give its top, A = 150 row + y.
    virtual void DrawInRoom(int row, int y, Graphics& g) = 0;
    // Queues the notice of the new trophy through the game's notice queue, which makes its id
    // the current profile's last earned trophy.
    virtual void OnEarned();
    // The localized name; "NO TEXT:" and the id when the string table lacks it.
    virtual std::wstring GetName() const;
    int GetID() const override { return iID; }
    // Failed for good, unless finished or failed already.
    virtual void Fail();
    // Finished: the notice, then the points go to the current profile. Nothing once finished
    // or failed.
    virtual void Succeed();
    // The count starts again; the state stays.
    virtual void Reset() {}
    // The localized description; "NO DESC:" and the id when the string table lacks it.
    std::wstring GetDescription() const;

    bool IsDone() const { return bFinished || bFailed; }

    // The image ids of every row's signs and progress bar: earned, failed, bar, bar background
    // (the game's own until set).
    static void SetRoomImageIds(const std::string& ok, const std::string& fail, const std::string& bar,
                                const std::string& barBackground);

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        using boost::serialization::make_nvp;
        ar& make_nvp("Trophy", boost::serialization::base_object<Trophy>(*this));
        TrophyArchive::Text(ar, "sDesc", sDesc);
        TrophyArchive::Text(ar, "sName", sName);
        ar& make_nvp("bFinished", bFinished);
        ar& make_nvp("bFailed", bFailed);
        ar& make_nvp("iPoints", iPoints);
        ar& make_nvp("iID", iID);
        TrophyArchive::Text(ar, "sIcoName", sIcoName);
    }

    std::string sDesc = "NO DESCRIPTION";
    std::int32_t iPoints = 0;
    std::int32_t iID = 0;
    std::string sIcoName;
    std::string sName = "NO NAME";
    bool bFinished = false;
    bool bFailed = false;

protected:
    // The row's parts: icon, title, description, points, the progress bar when withBar (as
    // wide as the share total / required of the bar image, within it), then the signs.
    void DrawRow(int row, int y, Graphics& g, const std::wstring& title, bool withBar, int total,
                 int required) const;

    // A count that saturates instead of wrapping, whatever an archive held.
    static void AddOne(std::int32_t& count) { count += count < INT32_MAX ? 1 : 0; }
    static void TakeOne(std::int32_t& count) { count -= count > INT32_MIN ? 1 : 0; }
    // Whether the occurrences left are fewer than the counts still needed.
    static bool TooFew(std::int32_t occurrences, std::int32_t required, std::int32_t total)
    {
        return static_cast<std::int64_t>(occurrences) < static_cast<std::int64_t>(required) - total;
    }
};

// Counts events until the count reaches iRequired.
class ProgressTrophy : public TrophyBase {
public:
    ProgressTrophy() = default;
    ProgressTrophy(int points, std::string name, int required);

    // The title shows "name : total/required" above a progress bar.
    void DrawInRoom(int row, int y, Graphics& g) override;
    void Reset() override;

    // One more; earned at iRequired.
    void CountOne();

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        using boost::serialization::make_nvp;
        ar& make_nvp("Trophy", boost::serialization::base_object<TrophyBase>(*this));
        ar& make_nvp("iTotal", iTotal);
        ar& make_nvp("iRequired", iRequired);
    }

    std::int32_t iTotal = 0;
    std::int32_t iRequired = 0;
};

// Counts games and sums their times: earned at iRequired games whose sum stays below
// fRequired.
class TimeSumTrophy : public TrophyBase {
public:
    TimeSumTrophy() = default;
    TimeSumTrophy(int points, std::string name, float requiredSeconds, int required);

    void DrawInRoom(int row, int y, Graphics& g) override;
    // The sum is spent: fTotal shows fRequired.
    void Fail() override;
    void Reset() override;

    // One more game of the given time. A sum that reaches fRequired starts the count again
    // when soft, fails the trophy when hard.
    void AddTime(float seconds, bool hard);

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        using boost::serialization::make_nvp;
        ar& make_nvp("Trophy", boost::serialization::base_object<TrophyBase>(*this));
        ar& make_nvp("iTotal", iTotal);
        ar& make_nvp("iRequired", iRequired);
        TrophyArchive::Seconds(ar, "fTotal", fTotal);
        TrophyArchive::Seconds(ar, "fRequired", fRequired);
    }

    float fTotal = 0.0f;
    float fRequired = 0.0f;
    std::int32_t iTotal = 0;
    std::int32_t iRequired = 0;
};

// Counts games (or lists, or stages) each under fRequired seconds.
class TimeEachTrophy : public TrophyBase {
public:
    TimeEachTrophy() = default;
    TimeEachTrophy(int points, std::string name, float requiredSeconds, int required);

    void DrawInRoom(int row, int y, Graphics& g) override;
    void Fail() override;
    void Reset() override;

    // One more of the given time; one at or over fRequired fails the trophy when overFails,
    // else starts the count again.
    void CountOneUnder(float seconds, bool overFails);

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        using boost::serialization::make_nvp;
        ar& make_nvp("Trophy", boost::serialization::base_object<TrophyBase>(*this));
        ar& make_nvp("iTotal", iTotal);
        ar& make_nvp("iRequired", iRequired);
        TrophyArchive::Seconds(ar, "fRequired", fRequired);
    }

    float fRequired = 0.0f;
    std::int32_t iTotal = 0;
    std::int32_t iRequired = 0;
};

} // namespace Brio

BOOST_SERIALIZATION_ASSUME_ABSTRACT(Brio::TrophyBase)

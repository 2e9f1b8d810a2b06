/*
 * Checks a profile's trophies against a second, table-driven statement of their rules. Two
 * listeners on the profile's stats collector bracket an event: the opening one notes the points,
 * the queued notices and the trophy list, and the closing one stores a copy of the record with
 * what changed in between. The stored events are later replayed through a fresh model, rebuilt
 * wherever the list was seen to be replaced. The model's trophies are then compared with the
 * profile's, and the differences come back as text, empty when the two agree.
 */
#include "support/game/TrophyWitness.h"

#include "framework/profiles/GameStatsCollector.h"
#include "framework/profiles/PlayerProfile.h"
#include "framework/scene/Scene.h"
#include "game/LocationList.h"
#include "game/core/GamesBase.h"
#include "game/trophies/Trophies.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>

namespace BrioTest {

namespace {

using Brio::sLevelInfo;

constexpr const char* kThresholdsFile = "properties\\Trophies.xml";

// One row of the trophy table: the rule, the game watched, and the threshold variables with
// their defaults (no name: the default is fixed).
struct Row {
    TrophyRule rule;
    // Compared with the record's sName. Empty for the rules that don't tie themselves to one game.
    const char* game;
    const char* countVar;
    int countDef;
    const char* timeVar;
    float timeDef;
    const char* occursVar;
    int occursDef;
};

// A row's place is its trophy's id: Fresh and ReadProfileTrophies index the table with it, so rows
// can't be moved without breaking the match with the profile's iID. A default limit of FLT_MAX, as
// for TRotateGame, leaves the time practically unlimited unless the thresholds file sets one.
const Row kRows[TrophyModel::kTrophyCount] = {
    {TrophyRule::Observables, "", "TROPHIES_ARCH1", 7, nullptr, 0.0f, nullptr, 0},
    {TrophyRule::Observables, "", "TROPHIES_ARCH2", 14, nullptr, 0.0f, nullptr, 0},
    {TrophyRule::Observables, "", "TROPHIES_ARCH3", 30, nullptr, 0.0f, nullptr, 0},
    {TrophyRule::SolvedNoRetry, "TrapMiniGame", "TROPHIES_TRAP", 2, nullptr, 0.0f, nullptr, 0},
    {TrophyRule::SolvedNoRetry, "SlidersMinigame", "TROPHIES_SLIDERS", 3, nullptr, 0.0f, nullptr, 0},
    {TrophyRule::MinigameEach, "TLabirynth", "TROPHIES_LABIRYNTH_COUNT", 2, "TROPHIES_LABIRYNTH_TIME", 120.0f,
     "TROPHIES_LABIRYNTH_OCCURS", 2},
    {TrophyRule::MinigameEach, "TRotateGame", "TROPHIES_TUBE_COUNT", 1, "TROPHIES_TUBE_TIME", FLT_MAX,
     "TROPHIES_TUBE_OCCURS", 3},
    {TrophyRule::StageEach, "TRiddleGame", "TROPHIES_RIDDLE_COUNT", 12, "TROPHIES_RIDDLE_TIME", 80.0f,
     "TROPHIES_RIDDLE_OCCURS", 12},
    {TrophyRule::NoWrongMove, "TH1OrderGame", "TROPHIES_SOUNDS", 11, nullptr, 0.0f, nullptr, 0},
    {TrophyRule::NoWrongMove, "TMemoBoard", "TROPHIES_CRYS", 3, nullptr, 0.0f, nullptr, 0},
    {TrophyRule::FirstTryStages, "TwoMatchingMinigame", "TROPHIES_FISH", 8, nullptr, 0.0f, "TROPHIES_FISH_OCCURS", 16},
    {TrophyRule::MinigameSum, "TMinigameWheels2D", "TROPHIES_WHEEL_COUNT", 1, "TROPHIES_WHEEL_TIME", 300.0f, nullptr,
     0},
    {TrophyRule::ListUnder, "", nullptr, 1, "TROPHIES_HUNTER1", 60.0f, nullptr, 0},
    {TrophyRule::AllListsUnder, "", "TROPHIES_HUNTER2_COUNT", 3, "TROPHIES_HUNTER2_TIME", 300.0f, nullptr, 0},
    {TrophyRule::ItemUses, "", "TROPHIES_MAYA1", 10, nullptr, 0.0f, nullptr, 0},
    {TrophyRule::ItemUses, "", "TROPHIES_MAYA2", 40, nullptr, 0.0f, nullptr, 0},
    {TrophyRule::Traces, "", "TROPHIES_EAGLE", 4, nullptr, 0.0f, nullptr, 0},
    {TrophyRule::LocationsSum, "", "TROPHIES_RUNNER_COUNT", 2, "TROPHIES_RUNNER_TIME", 120.0f, nullptr, 0},
    {TrophyRule::LocationsSum, "", "TROPHIES_SPRINTER_COUNT", 5, "TROPHIES_SPRINTER_TIME", 300.0f, nullptr, 0},
};

// A record without a name matches nothing, not even the empty game of an untied row.
bool Named(const sLevelInfo& record, const std::string& name)
{
    return record.sName != nullptr && name == record.sName;
}

bool IsLocation(const sLevelInfo& record)
{
    // The games the summed location time counts: the locations' class names.
    return std::any_of(std::begin(Brio::kLocationList), std::end(Brio::kLocationList),
                       [&record](const Brio::sListedLocation& location) { return Named(record, location.className); });
}

// Fewer occurrences left than counts still needed.
bool TooFew(const ModelTrophy& t)
{
    // With 12 required, 5 counted and 6 to come, 6 < 7 holds and the trophy is out of reach; with
    // 7 to come it can still be earned. Both sides are widened so that the subtraction can't
    // overflow an int.
    return static_cast<long long>(t.occurs) < static_cast<long long>(t.required) - t.total;
}

std::string Seconds(float seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(seconds));
    return text;
}

bool SameSeconds(float a, float b)
{
    // The tolerance is a thousandth of the larger value, but at least 0.001 s: sums near 300 s may
    // differ by about 0.3 s. Plain equality comes first because the difference of two infinities
    // is NaN, which would fail the second test.
    return a == b || std::fabs(a - b) <= 1e-3f * std::max(1.0f, std::max(std::fabs(a), std::fabs(b)));
}

// For messages only: each character from 128 up becomes '?', so different names can come out
// alike. Comparisons use the wide text.
std::string Narrow(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text)
        out += c < 128 ? static_cast<char>(c) : '?';
    return out;
}

} // namespace

const char* StatsEventName(StatsEvent event)
{
    // The enumerator's value is the index, so the names have to stand in the enum's order, and a
    // new event needs its name at the matching place.
    static const char* const kNames[] = {
        "OnObservableFound", "OnTraceFound",       "OnGameRestarted",       "OnGameFinished",
        "OnGameStarted",     "OnIncorrectMove",    "OnCorrectMove",         "OnCorrectItemAction",
        "OnIncorrectItemAction", "OnStageStarted", "OnStageFailed",         "OnStageSolved",
        "OnMinigameFailed",  "OnMinigameSolved",   "OnHiddenListCompleted", "OnHiddenListUnfinished"};
    return kNames[static_cast<int>(event)];
}

// --- thresholds -------------------------------------------------------------------------------

TrophyThresholds TrophyThresholds::Read()
{
    TrophyThresholds thresholds;
    const boost::shared_ptr<Brio::Scene> scene = Brio::Scene::Create();
    // When the file doesn't load, the result stays empty, and Count and Seconds then answer with
    // the defaults of the table.
    if (!scene->LoadFile(kThresholdsFile))
        return thresholds;
    for (const Row& row : kRows) {
        for (const char* name : {row.countVar, row.timeVar, row.occursVar}) {
            if (name == nullptr)
                continue;
            // A variable the scene lacks is left unset, which also leads to its default. The value
            // is kept as text here and parsed at lookup, since the same store serves counts and
            // seconds.
            if (const Brio::sVar* var = scene->FindVar(name))
                thresholds.Set(name, var->mValue);
        }
    }
    return thresholds;
}

int TrophyThresholds::Count(const std::string& name, int def) const
{
    const auto found = mValues.find(name);
    if (found == mValues.end())
        return def;
    // Text without a leading number reads as 0 and so gives the default, as do "0" and "-3". "12x"
    // gives 12, and a number beyond the int range gives INT32_MAX. The result is therefore at
    // least 1 unless the default itself is lower.
    const long long value = std::strtoll(found->second.c_str(), nullptr, 10);
    return value < 1 ? def : value > INT32_MAX ? INT32_MAX : static_cast<int>(value);
}

float TrophyThresholds::Seconds(const std::string& name, float def) const
{
    const auto found = mValues.find(name);
    if (found == mValues.end())
        return def;
    // As the scene reads a float: a text beyond even a double's range gives the default, one
    // beyond the float's the largest float.
    errno = 0;
    // strtod sets errno on a range error but doesn't clear it otherwise, so it has to be zeroed
    // before the call for the next test to mean anything.
    const double value = std::strtod(found->second.c_str(), nullptr);
    // ERANGE is also raised for numbers too small for a double, so the infinity test keeps those
    // from becoming the default. The negated comparison turns away NaN along with negatives.
    // "1e999" gives the default, "1e50" gives FLT_MAX, and text without a number counts as 0.
    if ((errno == ERANGE && std::isinf(value)) || !(value >= 0.0))
        return def;
    return value > FLT_MAX ? FLT_MAX : static_cast<float>(value);
}

// --- the model --------------------------------------------------------------------------------

bool ModelTrophy::HasOccurrences() const
{
    // These are the rules whose rows name an occurrence variable. Describe and CompareTrophies
    // look at occurs just for them, so a rule that starts using occurrences has to be added here
    // or its differences go unreported.
    return rule == TrophyRule::FirstTryStages || rule == TrophyRule::MinigameEach || rule == TrophyRule::StageEach;
}

std::string ModelTrophy::Describe() const
{
    std::ostringstream out;
    out << (finished ? "earned " : failed ? "failed " : "counting ") << total << "/" << required;
    if (Sums())
        out << ", " << Seconds(sum) << " s of " << Seconds(limit) << " s";
    if (HasOccurrences())
        out << ", " << occurs << " to come";
    if (rule == TrophyRule::FirstTryStages && stageSpoilt)
        out << ", stage spoilt";
    return out.str();
}

ModelTrophy TrophyModel::Fresh(int id, const TrophyThresholds& thresholds)
{
    // The id isn't checked: it must lie between 0 and kTrophyCount - 1.
    const Row& row = kRows[id];
    ModelTrophy t;
    t.id = id;
    t.rule = row.rule;
    t.game = row.game;
    t.required = row.countVar != nullptr ? thresholds.Count(row.countVar, row.countDef) : row.countDef;
    // Where the row names no time or occurrence variable, the row's own default is not copied and
    // the field stays as ModelTrophy initialises it.
    if (row.timeVar != nullptr)
        t.limit = thresholds.Seconds(row.timeVar, row.timeDef);
    if (row.occursVar != nullptr)
        t.occurs = thresholds.Count(row.occursVar, row.occursDef);
    return t;
}

TrophyModel::TrophyModel(const TrophyThresholds& thresholds) : mThresholds(thresholds)
{
    // The list starts in id order. Rebuild can change that, so Find searches by id instead of
    // indexing.
    for (int id = 0; id < kTrophyCount; ++id)
        mTrophies.push_back(Fresh(id, mThresholds));
}

const ModelTrophy* TrophyModel::Find(int id) const
{
    for (const ModelTrophy& t : mTrophies) {
        if (t.id == id)
            return &t;
    }
    return nullptr;
}

void TrophyModel::Succeed(ModelTrophy& t, std::vector<int>& earned)
{
    // A finished or failed trophy is settled, so an id enters earned once, and a failed trophy
    // can't be earned until Rebuild replaces it.
    if (t.Done())
        return;
    t.finished = true;
    earned.push_back(t.id);
}

void TrophyModel::Fail(ModelTrophy& t)
{
    if (t.Done())
        return;
    t.failed = true;
    // CompareTrophies checks the figures of failed trophies too, so what is left on show is part
    // of the rules. The timed rules drop their count to 0, the two summed ones also put the sum at
    // the limit, and the others keep their count.
    switch (t.rule) {
    case TrophyRule::LocationsSum:
    case TrophyRule::MinigameSum:
        // The sum shows as spent.
        t.sum = t.limit;
        t.total = 0;
        break;
    case TrophyRule::MinigameEach:
    case TrophyRule::StageEach:
    case TrophyRule::ListUnder:
    case TrophyRule::AllListsUnder:
        t.total = 0;
        break;
    default:
        break; // a counted trophy keeps its count
    }
}

// Unlike Fail, this leaves the trophy open: counting starts over from nothing. The occurrences to
// come are not restored.
void TrophyModel::Reset(ModelTrophy& t)
{
    if (t.Done())
        return;
    t.total = 0;
    if (t.Sums())
        t.sum = 0.0f;
}

void TrophyModel::CountOne(ModelTrophy& t, std::vector<int>& earned)
{
    if (t.Done())
        return;
    // Counted first and tested after: with 7 required, the seventh call earns the trophy.
    ++t.total;
    if (t.total >= t.required)
        Succeed(t, earned);
}

// Sums the times of several games against one limit. With 2 required under 120 s, 50 s and then 60
// s earn the trophy, while 50 s and then 70 s reach the limit. With hard set that fails it for
// good; otherwise count and sum return to zero, and the game that went over isn't carried into the
// new sum.
void TrophyModel::AddTime(ModelTrophy& t, float seconds, bool hard, std::vector<int>& earned)
{
    if (t.Done())
        return;
    ++t.total;
    t.sum += seconds;
    // The limit is tested before the count, so the last game needed doesn't earn the trophy if it
    // brings the sum to exactly the limit.
    if (t.sum >= t.limit) {
        if (hard)
            Fail(t);
        else
            Reset(t);
    } else if (t.total >= t.required) {
        Succeed(t, earned);
    }
}

// Judges each time on its own, without a sum. Under a limit of 80 s, 79.9 s counts, while 80 s
// fails the trophy or, with overFails false, clears the count.
void TrophyModel::CountOneUnder(ModelTrophy& t, float seconds, bool overFails, std::vector<int>& earned)
{
    if (t.Done())
        return;
    ++t.total;
    if (seconds >= t.limit) {
        if (overFails)
            Fail(t);
        else
            Reset(t);
    } else if (t.total >= t.required) {
        Succeed(t, earned);
    }
}

void TrophyModel::Apply(ModelTrophy& t, StatsEvent event, const sLevelInfo& record, std::vector<int>& earned)
{
    // Worked out for every rule, but consulted just by those tied to a game. The others take
    // events from any game or, like LocationsSum, apply a test of their own.
    const bool watched = Named(record, t.game);
    switch (t.rule) {
    case TrophyRule::Observables:
        // The count runs across games as long as none is finished with observables left. With 7
        // required and 5 counted, finishing a game with 2 of 3 found puts the count back to 0.
        if (event == StatsEvent::ObservableFound)
            CountOne(t, earned);
        else if (event == StatsEvent::GameFinished && record.iObservablesFound < record.iObservablesTotal)
            Reset(t);
        break;
    case TrophyRule::ItemUses:
        if (event == StatsEvent::CorrectItemAction)
            CountOne(t, earned);
        else if (event == StatsEvent::IncorrectItemAction)
            Reset(t);
        break;
    case TrophyRule::Traces:
        // Here a game finished with traces left fails the trophy, where the same lapse with
        // observables merely restarts the count.
        if (event == StatsEvent::TraceFound)
            CountOne(t, earned);
        else if (event == StatsEvent::GameFinished && record.iTracesFound < record.iTracesTotal)
            Fail(t);
        break;
    case TrophyRule::SolvedNoRetry:
        if (!watched)
            break;
        // One restart or failure of the watched game settles it, even before the first solve.
        // Wrong moves don't matter to this rule.
        if (event == StatsEvent::GameRestarted || event == StatsEvent::MinigameFailed)
            Fail(t);
        else if (event == StatsEvent::MinigameSolved)
            CountOne(t, earned);
        break;
    case TrophyRule::NoWrongMove:
        if (!watched)
            break;
        // Stricter than SolvedNoRetry: a single wrong move also fails it, and what it counts is
        // correct moves, not solved games.
        if (event == StatsEvent::GameRestarted || event == StatsEvent::IncorrectMove ||
            event == StatsEvent::MinigameFailed)
            Fail(t);
        else if (event == StatsEvent::CorrectMove)
            CountOne(t, earned);
        break;
    case TrophyRule::FirstTryStages:
        // Earned or failed, it keeps what it shows: a wrong move no longer clears the count, and
        // only the pair matching's own stages are its occurrences.
        if (t.Done())
            break;
        // Wrong moves and stage starts are taken from any game; the watched test applies to solved
        // stages alone. Clearing the count here doesn't yet fail the trophy, since the occurrences
        // are weighed again at the next watched stage solved.
        if (event == StatsEvent::IncorrectMove) {
            t.stageSpoilt = true;
            t.total = 0;
        } else if (event == StatsEvent::StageStarted) {
            t.stageSpoilt = false;
        } else if (event == StatsEvent::StageSolved && watched) {
            // A solved stage uses up an occurrence whether or not it counts. With 8 required of
            // 16, nine solved stages that don't count leave 7 to come, 7 < 8, and the trophy
            // fails. If CountOne has just earned it, the Fail below does nothing.
            --t.occurs;
            if (!t.stageSpoilt && record.iPlays == 0)
                CountOne(t, earned);
            if (TooFew(t))
                Fail(t);
        }
        break;
    case TrophyRule::LocationsSum:
        // A location left unsolved adds neither a count nor its time. Passing hard as false lets
        // an overrun start a new sum, so the trophy stays open to later locations.
        if (event == StatsEvent::GameFinished && IsLocation(record) && !record.bUnsolved)
            AddTime(t, record.fTotalTime, false, earned);
        break;
    case TrophyRule::MinigameSum:
        if (!watched)
            break;
        // Unlike LocationsSum, this gives no second chance: a failed game or a sum at the limit
        // ends it.
        if (event == StatsEvent::MinigameFailed)
            Fail(t);
        else if (event == StatsEvent::MinigameSolved)
            AddTime(t, record.fTotalTime, true, earned);
        break;
    case TrophyRule::MinigameEach:
        if (!watched)
            break;
        // With 1 required of 3, two failures leave 1 to come and the trophy stays open; the third
        // leaves 0 and fails it. The decrement isn't held back once the trophy is earned or
        // failed, unlike in FirstTryStages, and CompareTrophies checks the number even then.
        if (event == StatsEvent::MinigameFailed) {
            --t.occurs;
            if (TooFew(t))
                Fail(t);
        } else if (event == StatsEvent::MinigameSolved) {
            // No TooFew test is needed: a solve in time takes one from the occurrences and adds
            // one to the count, so the balance stays the same, and an overrun fails the trophy by
            // itself.
            --t.occurs;
            CountOneUnder(t, record.fTotalTime, true, earned);
        }
        break;
    case TrophyRule::StageEach:
        if (!watched)
            break;
        // Works as MinigameEach does, but with the stages of the watched game as its occurrences.
        if (event == StatsEvent::StageFailed) {
            --t.occurs;
            if (TooFew(t))
                Fail(t);
        } else if (event == StatsEvent::StageSolved) {
            --t.occurs;
            // The stage number is clamped to 0..4 before it indexes the times, so a stage of 7
            // reads entry 4. DescribeEvents clamps the same way and so prints the time that was
            // judged.
            CountOneUnder(t, record.fStageTime[std::clamp(record.iStage, 0, 4)], true, earned);
        }
        break;
    case TrophyRule::ListUnder:
        // One quick list is enough, so a slow one merely clears the count and the next list may
        // still earn the trophy.
        if (event == StatsEvent::HiddenListCompleted)
            CountOneUnder(t, record.fHiddenListTime, false, earned);
        break;
    case TrophyRule::AllListsUnder:
        // Here a slow list fails the trophy, and so does one left unfinished, whatever its time.
        if (event == StatsEvent::HiddenListCompleted)
            CountOneUnder(t, record.fHiddenListTime, true, earned);
        else if (event == StatsEvent::HiddenListUnfinished)
            Fail(t);
        break;
    }
}

// Returns the ids this one event earned, in the order of the list, which after a Rebuild need not
// be id order.
std::vector<int> TrophyModel::Apply(StatsEvent event, const sLevelInfo& record)
{
    std::vector<int> earned;
    for (ModelTrophy& t : mTrophies)
        Apply(t, event, record, earned);
    return earned;
}

// Earned trophies move to the front in their present order; the rest, failed ones included, start
// afresh behind them in id order. With 2 and 5 earned, the list becomes 2, 5, 0, 1, 3, 4, 6 and so
// on.
void TrophyModel::Rebuild()
{
    std::vector<ModelTrophy> kept;
    for (const ModelTrophy& t : mTrophies) {
        if (t.finished)
            kept.push_back(t);
    }
    for (int id = 0; id < kTrophyCount; ++id) {
        const bool held = std::any_of(kept.begin(), kept.end(), [id](const ModelTrophy& t) { return t.id == id; });
        if (!held)
            kept.push_back(Fresh(id, mThresholds));
    }
    mTrophies = std::move(kept);
}

// --- the profile's trophies -------------------------------------------------------------------

std::vector<ModelTrophy> ReadProfileTrophies(const Brio::PlayerProfile& profile)
{
    using namespace Brio;
    // Translates the profile's trophy objects into the model's form, keeping their order, so that
    // the same comparison and descriptions serve both.
    std::vector<ModelTrophy> trophies;
    for (const std::shared_ptr<Trophy>& trophy : profile.mTrophies) {
        ModelTrophy t;
        const auto* base = dynamic_cast<const TrophyBase*>(trophy.get());
        // A null pointer, a foreign type or an id outside the table becomes an entry with id -1.
        // It is kept, not dropped, so that CompareTrophies can report it. The range test also
        // guards the table lookup below.
        if (base == nullptr || base->iID < 0 || base->iID >= TrophyModel::kTrophyCount) {
            t.id = -1;
            trophies.push_back(t);
            continue;
        }
        t.id = base->iID;
        // The rule comes from the table, as it does for the model, not from the object's type.
        t.rule = kRows[t.id].rule;
        t.finished = base->bFinished;
        t.failed = base->bFailed;
        // The first matching type supplies the counts. An object of none of these types keeps the
        // defaults, which CompareTrophies then shows as a difference if the rules give other
        // numbers.
        if (const auto* progress = dynamic_cast<const ProgressTrophy*>(base)) {
            t.total = progress->iTotal;
            t.required = progress->iRequired;
        } else if (const auto* sum = dynamic_cast<const TimeSumTrophy*>(base)) {
            t.total = sum->iTotal;
            t.required = sum->iRequired;
            t.sum = sum->fTotal;
            t.limit = sum->fRequired;
        } else if (const auto* each = dynamic_cast<const TimeEachTrophy*>(base)) {
            t.total = each->iTotal;
            t.required = each->iRequired;
            t.limit = each->fRequired;
        }
        // A separate chain from the one above, so that one object can give its counts there and
        // its occurrences here.
        if (const auto* fish = dynamic_cast<const FishTrophy*>(base)) {
            t.occurs = fish->m_occurs;
            t.stageSpoilt = fish->m_stageFailed;
        } else if (const auto* emut = dynamic_cast<const EMUTTrophy*>(base)) {
            t.occurs = emut->m_occurs;
        } else if (const auto* elut = dynamic_cast<const ELUTTrophy*>(base)) {
            t.occurs = elut->m_occurs;
        }
        trophies.push_back(t);
    }
    return trophies;
}

std::string CompareTrophies(const std::vector<ModelTrophy>& model, const std::vector<ModelTrophy>& profile)
{
    // Nothing is written for a match, so an empty result means agreement.
    std::ostringstream out;
    // Points into the profile argument, which outlives the map. When an id appears twice, the
    // first entry is the one compared and the second is reported.
    std::map<int, const ModelTrophy*> held;
    for (const ModelTrophy& t : profile) {
        if (t.id < 0)
            out << "the profile holds a trophy that is not one of the game's\n";
        else if (!held.emplace(t.id, &t).second)
            out << "the profile holds trophy " << t.id << " twice\n";
    }
    for (const ModelTrophy& m : model) {
        const auto found = held.find(m.id);
        if (found == held.end()) {
            out << "trophy " << m.id << ": missing from the profile; the rules give " << m.Describe() << "\n";
            continue;
        }
        const ModelTrophy& p = *found->second;
        // The limit is compared just for these rules; for the others it plays no part in the
        // outcome, and a difference there would be noise. The sum, the occurrences and the spoilt
        // flag are likewise compared only where the rule uses them.
        const bool timed = m.rule == TrophyRule::LocationsSum || m.rule == TrophyRule::MinigameSum ||
                           m.rule == TrophyRule::MinigameEach || m.rule == TrophyRule::StageEach ||
                           m.rule == TrophyRule::ListUnder || m.rule == TrophyRule::AllListsUnder;
        const bool same = p.finished == m.finished && p.failed == m.failed && p.total == m.total &&
                          p.required == m.required && (!m.Sums() || SameSeconds(p.sum, m.sum)) &&
                          (!timed || SameSeconds(p.limit, m.limit)) && (!m.HasOccurrences() || p.occurs == m.occurs) &&
                          (m.rule != TrophyRule::FirstTryStages || p.stageSpoilt == m.stageSpoilt);
        if (!same) {
            // Described under the model's rule, since Describe picks its figures by rule and the
            // two texts should list the same ones.
            ModelTrophy shown = p;
            shown.rule = m.rule;
            out << "trophy " << m.id << ": the profile's is " << shown.Describe() << ", the rules give "
                << m.Describe() << "\n";
        }
    }
    // The order is checked separately because Rebuild's order is part of the rules. A missing,
    // doubled or foreign trophy makes the two orders differ as well, so it is also reported here.
    std::vector<int> modelOrder;
    std::vector<int> profileOrder;
    for (const ModelTrophy& m : model)
        modelOrder.push_back(m.id);
    for (const ModelTrophy& p : profile)
        profileOrder.push_back(p.id);
    if (modelOrder != profileOrder) {
        out << "the order of the list: the profile's is";
        for (int id : profileOrder)
            out << " " << id;
        out << ", the rules give";
        for (int id : modelOrder)
            out << " " << id;
        out << "\n";
    }
    return out.str();
}

// --- the witness ------------------------------------------------------------------------------

// Every event of the collector, each as BRIO_WITNESS_EVENT(name).
#define BRIO_WITNESS_EVENTS \
    BRIO_WITNESS_EVENT(ObservableFound) \
    BRIO_WITNESS_EVENT(TraceFound) \
    BRIO_WITNESS_EVENT(GameRestarted) \
    BRIO_WITNESS_EVENT(GameFinished) \
    BRIO_WITNESS_EVENT(GameStarted) \
    BRIO_WITNESS_EVENT(IncorrectMove) \
    BRIO_WITNESS_EVENT(CorrectMove) \
    BRIO_WITNESS_EVENT(CorrectItemAction) \
    BRIO_WITNESS_EVENT(IncorrectItemAction) \
    BRIO_WITNESS_EVENT(StageStarted) \
    BRIO_WITNESS_EVENT(StageFailed) \
    BRIO_WITNESS_EVENT(StageSolved) \
    BRIO_WITNESS_EVENT(MinigameFailed) \
    BRIO_WITNESS_EVENT(MinigameSolved) \
    BRIO_WITNESS_EVENT(HiddenListCompleted) \
    BRIO_WITNESS_EVENT(HiddenListUnfinished)

// Told each event before the profile and its trophies.
class TrophyWitness::Opening : public Brio::StatsListener {
public:
    explicit Opening(TrophyWitness& witness) : mWitness(witness) {}
// The event list is expanded once in each listener with a different body, so both cover the same
// events. An event added to the list also needs an enumerator and a collector callback of the same
// name.
#define BRIO_WITNESS_EVENT(name) \
    void On##name(sLevelInfo& record) override { mWitness.Open(record); }
    BRIO_WITNESS_EVENTS
#undef BRIO_WITNESS_EVENT

private:
    // A plain reference: the collector shares ownership of the listener but not of the witness, so
    // the witness has to take its listeners off before it goes.
    TrophyWitness& mWitness;
};

// Told each event after them.
class TrophyWitness::Closing : public Brio::StatsListener {
public:
    explicit Closing(TrophyWitness& witness) : mWitness(witness) {}
#define BRIO_WITNESS_EVENT(name) \
    void On##name(sLevelInfo& record) override { mWitness.Close(StatsEvent::name, record); }
    BRIO_WITNESS_EVENTS
#undef BRIO_WITNESS_EVENT

private:
    TrophyWitness& mWitness;
};

#undef BRIO_WITNESS_EVENTS

std::shared_ptr<TrophyWitness> TrophyWitness::Attach(const std::shared_ptr<Brio::PlayerProfile>& profile)
{
    std::shared_ptr<TrophyWitness> witness(new TrophyWitness());
    // Without a profile the witness hears nothing, and Differences answers that no profile is
    // watched.
    if (!profile)
        return witness;
    witness->mProfile = profile;
    witness->mNoticeQueue = &Brio::GamesBase::TrophyNotices();
    // The list is noted before the listeners are set. Otherwise the first event would find only
    // unknown trophies and take the list for replaced.
    witness->mList = witness->ListNow();
    profile->GetStatsCollector()->SetWatchers(std::make_shared<Opening>(*witness),
                                              std::make_shared<Closing>(*witness));
    return witness;
}

TrophyWitness::~TrophyWitness()
{
    // The listeners refer back to this object, so they are removed while the profile still exists.
    // If the profile is gone, or none was attached, there is nothing to reach them through.
    if (const std::shared_ptr<Brio::PlayerProfile> profile = mProfile.lock())
        profile->GetStatsCollector()->SetWatchers(nullptr, nullptr);
}

// Returns a copy whose shared pointers keep the trophies alive. While mList holds the old ones, a
// new trophy can't take the address of an old one, which makes the pointer comparison in
// ListReplaced sound.
std::vector<std::shared_ptr<Brio::Trophy>> TrophyWitness::ListNow() const
{
    const std::shared_ptr<Brio::PlayerProfile> profile = mProfile.lock();
    return profile ? profile->mTrophies : std::vector<std::shared_ptr<Brio::Trophy>>();
}

bool TrophyWitness::ListReplaced() const
{
    const std::vector<std::shared_ptr<Brio::Trophy>> now = ListNow();
    // Earned trophies stay; a replaced list holds one the previous did not.
    return std::any_of(now.begin(), now.end(), [this](const std::shared_ptr<Brio::Trophy>& trophy) {
        return std::find(mList.begin(), mList.end(), trophy) == mList.end();
    });
}

void TrophyWitness::Open(sLevelInfo&)
{
    const std::shared_ptr<Brio::PlayerProfile> profile = mProfile.lock();
    // Taken before the profile and its trophies hear the event, so the difference found in Close
    // is what this event brought.
    mPointsBefore = profile ? profile->miPoints : 0;
    // Only the addresses are kept, to tell in Close which notices are new; they are not
    // dereferenced.
    mNoticesBefore.clear();
    for (const auto& notice : *mNoticeQueue)
        mNoticesBefore.push_back(notice.get());
    // Has to come before mList is renewed, because ListReplaced compares the present list with the
    // one last noted.
    mListReplaced = ListReplaced();
    mList = ListNow();
}

void TrophyWitness::Close(StatsEvent event, sLevelInfo& record)
{
    // The record is copied, so later changes to the collector's own record don't alter what Replay
    // sees.
    HeardEvent heard{event, record, 0, {}, mListReplaced};
    // The replay may run after the game is gone, so its pointer isn't kept.
    heard.record.pGame = nullptr;
    // Stays 0 when the profile no longer exists.
    if (const std::shared_ptr<Brio::PlayerProfile> profile = mProfile.lock())
        heard.pointsGained = profile->miPoints - mPointsBefore;
    for (const auto& notice : *mNoticeQueue) {
        if (notice && std::find(mNoticesBefore.begin(), mNoticesBefore.end(), notice.get()) == mNoticesBefore.end())
            heard.notices.push_back(notice->name);
    }
    mEvents.push_back(std::move(heard));
    mListReplaced = false;
    // A profile rewritten while it was told (its save at a location's start) keeps its trophies.
    mList = ListNow();
}

TrophyModel TrophyWitness::Replay(const TrophyThresholds& thresholds) const
{
    TrophyModel model(thresholds);
    for (const HeardEvent& heard : mEvents) {
        // The replacement was seen before this event was told, so the model is rebuilt first and
        // the event counts towards the fresh trophies.
        if (heard.listReplacedBefore)
            model.Rebuild();
        model.Apply(heard.event, heard.record);
    }
    // A replacement after the last event has no later event to carry its mark, so the live list is
    // checked once more.
    if (ListReplaced())
        model.Rebuild();
    return model;
}

std::wstring TrophyWitness::NameOf(int id) const
{
    for (const std::shared_ptr<Brio::Trophy>& trophy : ListNow()) {
        if (const auto* base = dynamic_cast<const Brio::TrophyBase*>(trophy.get()); base && base->iID == id)
            return base->GetName();
    }
    // No trophy's name is expected to match this, so in Differences an earned id the profile lacks
    // shows up as a mismatch of notices.
    return L"?";
}

int TrophyWitness::PointsOf(int id) const
{
    for (const std::shared_ptr<Brio::Trophy>& trophy : ListNow()) {
        if (const auto* base = dynamic_cast<const Brio::TrophyBase*>(trophy.get()); base && base->iID == id)
            return base->iPoints;
    }
    return 0;
}

std::string TrophyWitness::Differences(const TrophyThresholds& thresholds) const
{
    const std::shared_ptr<Brio::PlayerProfile> profile = mProfile.lock();
    if (!profile)
        return "no profile is watched\n";
    std::ostringstream out;
    TrophyModel model(thresholds);
    for (std::size_t i = 0; i < mEvents.size(); ++i) {
        const HeardEvent& heard = mEvents[i];
        if (heard.listReplacedBefore)
            model.Rebuild();
        // Checks each event on its own as well as the end state, so a trophy awarded at the wrong
        // moment is reported even if the final lists agree.
        const std::vector<int> earned = model.Apply(heard.event, heard.record);
        std::vector<std::wstring> names;
        int points = 0;
        for (int id : earned) {
            names.push_back(NameOf(id));
            points += PointsOf(id);
        }
        // A copy is sorted, because the model and the notice queue may list several trophies of
        // one event in different orders. The message below prints the notices as they were heard.
        std::vector<std::wstring> notices = heard.notices;
        std::sort(names.begin(), names.end());
        std::sort(notices.begin(), notices.end());
        if (names != notices || points != heard.pointsGained) {
            out << "event " << i << " " << StatsEventName(heard.event) << " "
                << (heard.record.sName ? heard.record.sName : "?") << ": the rules earn";
            for (int id : earned)
                out << " " << id;
            out << " (" << points << " points); the profile gained " << heard.pointsGained << " points, notices";
            for (const std::wstring& notice : heard.notices)
                out << " \"" << Narrow(notice) << "\"";
            out << "\n";
        }
    }
    // As in Replay, this catches a replacement after the last event, before the end states are
    // compared.
    if (ListReplaced())
        model.Rebuild();
    out << CompareTrophies(model.Trophies(), ReadProfileTrophies(*profile));
    return out.str();
}

TrophySnapshot TrophyWitness::Snapshot() const
{
    TrophySnapshot snapshot;
    // Marks the first event after the snapshot, from which DifferencesAfterEnd counts. Without a
    // profile it is the one field filled.
    snapshot.eventsHeard = mEvents.size();
    const std::shared_ptr<Brio::PlayerProfile> profile = mProfile.lock();
    if (!profile)
        return snapshot;
    snapshot.points = profile->miPoints;
    for (const ModelTrophy& t : ReadProfileTrophies(*profile)) {
        // The order is kept beside the map, since the map sorts by id and would lose the place of
        // the earned trophies.
        snapshot.trophies[t.id] = t;
        snapshot.order.push_back(t.id);
    }
    return snapshot;
}

std::string TrophyWitness::DifferencesAfterEnd(const TrophySnapshot& before, const TrophyThresholds& thresholds) const
{
    const std::shared_ptr<Brio::PlayerProfile> profile = mProfile.lock();
    if (!profile)
        return "no profile is watched\n";
    std::ostringstream out;
    const std::vector<ModelTrophy> now = ReadProfileTrophies(*profile);

    // Rebuilt once, after the snapshot.
    std::size_t rebuilds = 0;
    // Counts the replacements noted before events told since the snapshot, then adds one if the
    // list has changed after the last event.
    for (std::size_t i = before.eventsHeard; i < mEvents.size(); ++i)
        rebuilds += mEvents[i].listReplacedBefore ? 1 : 0;
    rebuilds += ListReplaced() ? 1 : 0;
    if (rebuilds != 1)
        out << "the trophy list was replaced " << rebuilds << " times since the snapshot, not once\n";

    // The earned ones kept, first and in their order, unchanged.
    std::vector<int> keptOrder;
    for (int id : before.order) {
        if (before.trophies.at(id).finished)
            keptOrder.push_back(id);
    }
    for (std::size_t i = 0; i < keptOrder.size(); ++i) {
        const int id = keptOrder[i];
        // With 7 and 3 earned, in that order, the list now has to begin 7, 3. A misplaced trophy
        // is reported here and not compared further.
        if (i >= now.size() || now[i].id != id) {
            out << "earned trophy " << id << " is not at place " << i << " of the list\n";
            continue;
        }
        const ModelTrophy& was = before.trophies.at(id);
        if (CompareTrophies({was}, {now[i]}) != "")
            out << "earned trophy " << id << " changed: it was " << was.Describe() << ", it is " << now[i].Describe()
                << "\n";
    }

    // Points gained within the events since then: exactly the trophies earned afresh.
    TrophyModel model(thresholds);
    // Replayed from the very first event, because the model needs the history before the snapshot
    // to stand where the profile stood. Those earlier events are applied but not weighed.
    std::set<int> earnedAgain;
    int expectedPoints = 0;
    int gained = 0;
    for (std::size_t i = 0; i < mEvents.size(); ++i) {
        if (mEvents[i].listReplacedBefore)
            model.Rebuild();
        const std::vector<int> earned = model.Apply(mEvents[i].event, mEvents[i].record);
        if (i < before.eventsHeard)
            continue;
        gained += mEvents[i].pointsGained;
        for (int id : earned) {
            expectedPoints += PointsOf(id);
            // Two signs of a repeated award are gathered: the model earning a trophy that was
            // finished at the snapshot, and, below, the profile announcing one by name. The set
            // reports each id once.
            if (before.trophies.count(id) != 0 && before.trophies.at(id).finished)
                earnedAgain.insert(id);
        }
        for (const std::wstring& notice : mEvents[i].notices) {
            for (int id : keptOrder) {
                if (NameOf(id) == notice)
                    earnedAgain.insert(id);
            }
        }
    }
    for (int id : earnedAgain)
        out << "trophy " << id << ", earned before the end, was earned again after it\n";
    // Compares totals over the whole stretch, while Differences below compares the points of
    // single events.
    if (gained != expectedPoints)
        out << "since the snapshot the trophies gave " << gained << " points, the rules give " << expectedPoints
            << "\n";

    // The others afresh, counting only what came after the rebuild: the whole list as the rules
    // give it.
    out << Differences(thresholds);
    return out.str();
}

std::string TrophyWitness::DescribeEvents(std::size_t from) const
{
    std::ostringstream out;
    // The numbers printed are places in the full list of events, so they match those in the
    // messages of Differences. A start at or past the end gives empty text.
    for (std::size_t i = from; i < mEvents.size(); ++i) {
        const HeardEvent& heard = mEvents[i];
        out << i << " " << StatsEventName(heard.event) << " " << (heard.record.sName ? heard.record.sName : "?");
        // Adds the figures the rules read from the record for that event, so a wrong count or time
        // can be traced without a debugger.
        switch (heard.event) {
        case StatsEvent::GameFinished:
            out << " (" << Seconds(heard.record.fTotalTime) << " s, observables " << heard.record.iObservablesFound
                << "/" << heard.record.iObservablesTotal << ", traces " << heard.record.iTracesFound << "/"
                << heard.record.iTracesTotal << (heard.record.bUnsolved ? ", unsolved" : "") << ")";
            break;
        case StatsEvent::MinigameSolved:
            out << " (" << Seconds(heard.record.fTotalTime) << " s)";
            break;
        case StatsEvent::StageSolved:
            out << " (stage " << heard.record.iStage << ", "
                << Seconds(heard.record.fStageTime[std::clamp(heard.record.iStage, 0, 4)]) << " s, plays "
                << heard.record.iPlays << ")";
            break;
        case StatsEvent::HiddenListCompleted:
        case StatsEvent::HiddenListUnfinished:
            out << " (" << Seconds(heard.record.fHiddenListTime) << " s)";
            break;
        default:
            break;
        }
        if (heard.listReplacedBefore)
            out << " [after the trophy list was replaced]";
        for (const std::wstring& notice : heard.notices)
            out << " earned \"" << Narrow(notice) << "\"";
        out << "\n";
    }
    return out.str();
}

} // namespace BrioTest

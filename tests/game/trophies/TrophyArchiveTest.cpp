// The trophies in the profile file: written and read back through the profile manager with
// every member, in the elements and order the file keeps them, and refused when damaged.
#include "TrophyTestSupport.h"

#include "framework/profiles/ProfileManager.h"
#include "support/StatsRecording.h"
#include "game/core/ProfileOperations.h"

#include <filesystem>
#include <fstream>
#include <vector>

namespace BrioTest {
namespace {

using namespace Brio;
using TrophyPtr = std::shared_ptr<TrophyBase>;

// One trophy of each class, every member set to a value of its own.
std::vector<TrophyPtr> OneOfEachClass()
{
    // The order matters to the callers: index 4, the fish trophy, is the one added twice. The
    // values include the largest finite float, 3.4028235e38f, which has to survive being written
    // as text.
    std::vector<TrophyPtr> trophies = {
        std::make_shared<ArchTrophy>(11, "TROPHIES_ARCH1", 7),
        std::make_shared<MayaTrophy>(12, "TROPHIES_MAYA1", 10),
        std::make_shared<TracesTrophy>(13, "TROPHIES_EAGLE", 4),
        std::make_shared<SlidersTrophy>(14, "TROPHIES_SLIDERS", 3),
        std::make_shared<FishTrophy>(15, "TROPHIES_FISH", 8, 16),
        std::make_shared<NoMistakeTrophy>(16, "TROPHIES_SOUNDS", 11, "TH1OrderGame"),
        std::make_shared<AAFATrophy>(17, "TROPHIES_TRAP", 2, "TrapMiniGame"),
        std::make_shared<SpeedTrophy>(18, "TROPHIES_RUNNER", 120.5f, 2),
        std::make_shared<AMUTTrophy>(19, "TROPHIES_WHEEL", 300.25f, 1, "TMinigameWheels2D"),
        std::make_shared<EMUTTrophy>(20, "TROPHIES_TUBE", 3.4028235e38f, 1, 3, "TRotateGame"),
        std::make_shared<ELUTTrophy>(21, "TROPHIES_RIDDLE", 80.125f, 12, 9, "TRiddleGame"),
        std::make_shared<HoUnderTimeTrophy>(22, "TROPHIES_HUNTER1", 60.0f),
        std::make_shared<AllHoUnderTimeTrophy>(23, "TROPHIES_HUNTER2", 299.75f, 3),
    };
    int n = 0;
    for (const TrophyPtr& t : trophies) {
        t->iID = 30 + n;
        t->sDesc = "DESC_" + std::to_string(n);
        // The fourth icon name holds characters that XML has to escape and a byte outside ASCII,
        // so a writer that copies strings raw would break the file or lose the name.
        t->sIcoName = "IMAGE_" + std::to_string(n) + (n == 3 ? "<&>\xE9" : "");
        // The flags go round in threes: neither set, finished, failed. Index 4 is finished and
        // index 5 failed, and no trophy is both.
        t->bFinished = n % 3 == 1;
        t->bFailed = n % 3 == 2;
        // The casts go to the shared kinds, so one branch serves several classes: the first seven
        // trophies get totals 1 to 7, the next two 7 and 8, and the last four 1 to 4.
        if (auto* p = dynamic_cast<ProgressTrophy*>(t.get()))
            p->iTotal = n + 1;
        if (auto* s = dynamic_cast<TimeSumTrophy*>(t.get())) {
            s->iTotal = n;
            // Tenths such as 0.7 and 0.8 have no exact binary form, so they show whether the file
            // keeps enough digits to give back the same float.
            s->fTotal = 0.1f * static_cast<float>(n);
        }
        if (auto* e = dynamic_cast<TimeEachTrophy*>(t.get()))
            e->iTotal = n - 8;
        if (auto* f = dynamic_cast<FishTrophy*>(t.get()))
            f->m_stageFailed = true;
        ++n;
    }
    return trophies;
}

// The elements inside each class's object, in order; "/" closes the element before.
const std::vector<std::pair<const char*, std::vector<std::string>>> kLayouts = [] {
    // The base part is two nested elements: the inner one closes before sDesc, the outer one after
    // sIcoName. The start tags are left without their closing bracket, so they also match when
    // attributes follow.
    const std::vector<std::string> base = {"<Trophy", "<Trophy", "</Trophy>", "<sDesc>", "<sName>", "<bFinished>",
                                           "<bFailed>", "<iPoints>", "<iID>", "<sIcoName>", "</Trophy>"};
    // Wraps the base elements and the kind's members in the kind's element and puts the class's
    // own members after its end tag. For FishTrophy this gives the ProgressTrophy start, the
    // eleven base entries, iTotal, iRequired, the ProgressTrophy end, then m_occurs and
    // m_stageFailed.
    auto part = [&base](const char* kind, std::vector<std::string> members, std::vector<std::string> own) {
        std::vector<std::string> out = {std::string("<") + kind};
        out.insert(out.end(), base.begin(), base.end());
        out.insert(out.end(), members.begin(), members.end());
        out.push_back(std::string("</") + kind + ">");
        out.insert(out.end(), own.begin(), own.end());
        return out;
    };
    const std::vector<std::string> progress = {"<iTotal>", "<iRequired>"};
    const std::vector<std::string> sum = {"<iTotal>", "<iRequired>", "<fTotal>", "<fRequired>"};
    // This kind keeps no fTotal, unlike the time sums above: only the limit and the counts are
    // written.
    const std::vector<std::string> each = {"<iTotal>", "<iRequired>", "<fRequired>"};
    return std::vector<std::pair<const char*, std::vector<std::string>>>{
        {"ArchTrophy", part("ProgressTrophy", progress, {})},
        {"MayaTrophy", part("ProgressTrophy", progress, {})},
        {"TracesTrophy", part("ProgressTrophy", progress, {})},
        {"SlidersTrophy", part("ProgressTrophy", progress, {})},
        {"FishTrophy", part("ProgressTrophy", progress, {"<m_occurs>", "<m_stageFailed>"})},
        {"NoMistakeTrophy", part("ProgressTrophy", progress, {"<sMinigame>"})},
        {"AAFATrophy", part("ProgressTrophy", progress, {"<sMinigame>"})},
        {"SpeedTrophy", part("TimeSumTrophy", sum, {})},
        {"AMUTTrophy", part("TimeSumTrophy", sum, {"<sMinigame>"})},
        {"EMUTTrophy", part("TimeEachTrophy", each, {"<sMinigame>", "<m_occurs>"})},
        {"ELUTTrophy", part("TimeEachTrophy", each, {"<sMinigame>", "<m_occurs>"})},
        {"HoUnderTimeTrophy", part("TimeEachTrophy", each, {})},
        {"AllHoUnderTimeTrophy", part("TimeEachTrophy", each, {})},
    };
}();

class TrophyProfileFile : public TrophyTest {
protected:
    std::string ProfileText() const { return ReadWhole(folder.Path() + "/" + player->GetPath() + ".xml"); }
    void WriteProfileText(const std::string& text) const
    {
        // Binary mode keeps the bytes exactly as given, with no line-end conversion, so the
        // damaged text can later be compared with the file byte for byte. Truncating drops the
        // rest of a longer earlier text.
        std::ofstream out(folder.Path() + "/" + player->GetPath() + ".xml", std::ios::binary | std::ios::trunc);
        out << text;
    }
};

TEST_F(TrophyProfileFile, EveryMemberOfEveryClassComesBackFromTheProfileFile)
{
    const std::vector<TrophyPtr> saved = OneOfEachClass();
    for (const TrophyPtr& trophy : saved)
        player->AddTrophy(trophy);
    player->AddTrophy(saved[4]); // a trophy held twice is read back as one object held twice
    ASSERT_TRUE(profiles->SaveProfile(player));

    std::shared_ptr<PlayerProfile> loaded;
    ASSERT_TRUE(profiles->LoadProfile(loaded, player->GetPath()));
    // Thirteen trophies and the repeated one make fourteen entries. The loop compares the first
    // thirteen field by field, and the last is checked by pointer, since equal fields alone would
    // not show that it is the same object.
    ASSERT_EQ(loaded->mTrophies.size(), saved.size() + 1);
    for (std::size_t i = 0; i < saved.size(); ++i) {
        const auto* trophy = dynamic_cast<const TrophyBase*>(loaded->mTrophies[i].get());
        ASSERT_NE(trophy, nullptr) << i;
        EXPECT_EQ(AllFields(*trophy), AllFields(*saved[i]));
    }
    EXPECT_EQ(loaded->mTrophies.back(), loaded->mTrophies[4]);
    EXPECT_EQ(loaded->miLastEarnedTrophy, -1) << "not in the file";
}

TEST_F(TrophyProfileFile, EachClassIsWrittenUnderItsNameWithItsElementsInOrder)
{
    for (const TrophyPtr& trophy : OneOfEachClass())
        player->AddTrophy(trophy);
    ASSERT_TRUE(profiles->SaveProfile(player));
    const std::string text = ProfileText();
    for (const auto& [name, elements] : kLayouts) {
        SCOPED_TRACE(name);
        std::size_t at = text.find(std::string("class_name=\"") + name + "\"");
        ASSERT_NE(at, std::string::npos);
        // The first end tag after the class name bounds the search, so an element missing here
        // cannot be found in the next trophy instead.
        const std::size_t end = text.find("</px>", at);
        for (const std::string& element : elements) {
            // Each search starts just after the previous match, which is what checks the order. An
            // element that is missing gives npos and one from a later trophy lies past end, so
            // both fail the comparison.
            at = text.find(element, at + 1);
            ASSERT_LT(at, end) << element;
        }
    }
}

// What the table gives a new player is what a player who comes back finds.
TEST_F(TrophyProfileFile, TheTablesTrophiesComeBackAsTheyWere)
{
    ThresholdsFile("");
    TrophyTable(player);
    // The trophies are told of a solved stage before saving, so the comparison covers the state
    // after play and not only what the table has just made.
    sLevelInfo pairs;
    pairs.sName = "TwoMatchingMinigame";
    for (const auto& trophy : player->mTrophies)
        trophy->OnStageSolved(pairs);
    ASSERT_TRUE(profiles->SaveProfile(player));
    std::shared_ptr<PlayerProfile> loaded;
    ASSERT_TRUE(profiles->LoadProfile(loaded, player->GetPath()));
    ASSERT_EQ(loaded->mTrophies.size(), player->mTrophies.size());
    for (std::size_t i = 0; i < loaded->mTrophies.size(); ++i)
        EXPECT_EQ(AllFields(dynamic_cast<const TrophyBase&>(*loaded->mTrophies[i])),
                  AllFields(dynamic_cast<const TrophyBase&>(*player->mTrophies[i])));
}

std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    // Only the first match is changed. If there is none, the text comes back unaltered with a
    // failure noted, and the caller's check against the good text stops the test there.
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// The element from its start tag to its end tag, removed.
std::string WithoutElement(const std::string& text, const std::string& name)
{
    const std::size_t start = text.find("<" + name + ">");
    const std::string close = "</" + name + ">";
    // When the start tag is not found, start is npos and this search fails as well, so the single
    // check on end covers both tags. The start tag has to be free of attributes to match.
    const std::size_t end = text.find(close, start);
    EXPECT_NE(end, std::string::npos) << name;
    return end == std::string::npos ? text : std::string(text).erase(start, end + close.size() - start);
}

TEST_F(TrophyProfileFile, DamagedTrophyElementsAreRefusedAndTheFileKept)
{
    ThresholdsFile("");
    TrophyTable(player);
    ASSERT_TRUE(profiles->SaveProfile(player));
    // The damaged texts are all made from this one saved profile, so each differs from a file that
    // loads only by its own damage.
    const std::string good = ProfileText();
    const std::string count = "<count>" + std::to_string(kTrophyCount) + "</count>";
    struct Case {
        const char* label;
        std::string bytes;
    };
    // Both tags are renamed in the renamed case, which keeps the XML well formed, so the refusal
    // has to come from the missing name and not from the parser. The cut text is the opposite
    // case, ending in the middle of an element.
    const Case cases[] = {
        {"unknown class name", Replaced(good, "\"ArchTrophy\"", "\"ArcTrophy\"")},
        {"a kind's name as a class", Replaced(good, "\"MayaTrophy\"", "\"ProgressTrophy\"")},
        {"the base's name as a class", Replaced(good, "\"SpeedTrophy\"", "\"TrophyBase\"")},
        {"an element left out", WithoutElement(good, "iRequired")},
        {"an own element left out", WithoutElement(good, "m_occurs")},
        {"a kind's part left out", WithoutElement(good, "TimeEachTrophy")},
        {"an element renamed",
         Replaced(Replaced(good, "<sIcoName>", "<sIconName>"), "</sIcoName>", "</sIconName>")},
        {"cut inside a trophy", good.substr(0, good.find("<fRequired>"))},
        {"one trophy more than the list holds", Replaced(good, count, "<count>20</count>")},
        {"one trophy fewer than the list holds", Replaced(good, count, "<count>18</count>")},
        {"a flag that is no flag", Replaced(good, "<bFinished>0<", "<bFinished>yes<")},
        {"a time that is no number", Replaced(good, "<fRequired>", "<fRequired>soon")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_NE(c.bytes, good);
        WriteProfileText(c.bytes);
        // The load is given a pointer that already holds a profile. A refused file must leave that
        // pointer as it was, not null and not set to a half-read player.
        const auto kept = std::make_shared<PlayerProfile>();
        std::shared_ptr<PlayerProfile> out = kept;
        EXPECT_FALSE(profiles->LoadProfile(out, player->GetPath()));
        EXPECT_EQ(out, kept);
        EXPECT_EQ(ProfileText(), c.bytes) << "the file stays as it was";
    }
    // Loading the undamaged text at the end shows that the refusals came from the damage and not
    // from the path or the setup.
    WriteProfileText(good);
    std::shared_ptr<PlayerProfile> out;
    EXPECT_TRUE(profiles->LoadProfile(out, player->GetPath()));
}

// The sliders' three sets solved, as the statistics tell the current player's trophies: the
// sliders trophy is earned once, its points and notice given, and the saved profile shows it.
TEST_F(TrophyProfileFile, SolvedSlidersAreEarnedOnceAndSavedWithTheProfile)
{
    ThresholdsFile("");
    // The points have to be set before the table is built, since the table gives each trophy its
    // points from the properties.
    app.properties["SLIDERS_MASTER_TROPHY"] = 200;
    TrophyTable(player);
    const int points = player->miPoints;
    const auto& listeners = GameStatsCollectorProbe::Listeners(*player->GetStatsCollector());
    // Three sets are enough to earn the trophy, and the fourth shows that nothing is given twice:
    // the total stays at 3, the points rise by 200 once and there is one notice. The set names
    // only label failures; the trophies get the same level each time.
    for (const char* set : {"Zero", "First", "Second", "Third"}) {
        SCOPED_TRACE(set);
        sLevelInfo sliders;
        sliders.sName = "SlidersMinigame";
        for (int stage = 0; stage < 3; ++stage) {
            // The listeners are called directly, in the order of play: three solved stages, then
            // the solved minigame.
            for (const auto& listener : listeners)
                listener->OnStageSolved(sliders);
        }
        for (const auto& listener : listeners)
            listener->OnMinigameSolved(sliders);
    }
    const auto& trophy = dynamic_cast<const SlidersTrophy&>(*TrophyOf(*player, 4));
    EXPECT_TRUE(trophy.bFinished);
    EXPECT_EQ(trophy.iTotal, 3);
    EXPECT_EQ(player->miPoints, points + 200);
    ASSERT_EQ(GamesBase::TrophyNotices().size(), 1u);
    EXPECT_EQ(GamesBase::TrophyNotices()[0]->name, L"NO TEXT:TROPHIES_SLIDERS");
    EXPECT_EQ(player->miLastEarnedTrophy, 4);

    ASSERT_TRUE(SaveCurrentProfile());
    const std::string text = ProfileText();
    // The flag is written before the id within a trophy, so the search finds the id first, goes
    // back to that trophy's sDesc and looks forward from there. The flag must lie before the id,
    // or it would belong to a later trophy.
    const std::size_t at = text.find("<iID>4</iID>");
    ASSERT_NE(at, std::string::npos);
    const std::size_t start = text.rfind("<sDesc>", at);
    EXPECT_NE(text.find("<bFinished>1</bFinished>", start), std::string::npos);
    EXPECT_LT(text.find("<bFinished>1</bFinished>", start), at);
    EXPECT_NE(text.find("<miPoints>" + std::to_string(points + 200) + "</miPoints>"), std::string::npos);
}

} // namespace
} // namespace BrioTest

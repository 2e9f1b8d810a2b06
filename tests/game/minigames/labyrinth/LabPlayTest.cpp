// The play on a labyrinth level, stepped with a fixed frame time on small fixture levels: the
// arrows laid and turned, the character's walk (keys, arrows, the goal, bad moves), the walk
// back and the keys spread again, and the hint runner. What the level asks of its screen
// (sounds, loops, effects, the zoom) and its callbacks are written down in order.
#include "LabTestSupport.h"

#include "framework/graphics/Graphics.h"
#include "framework/scene/Clip.h"

#include <boost/make_shared.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace BrioTest;
using Brio::cLabLevel;
using testing::ElementsAre;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Writes down what the level asks of its screen.
class Recorder : public Brio::ILabLevelOwner, public Brio::ParticlesSpawner {
public:
    void PlayLabSound(const std::string& id) override { events.push_back("sound " + id); }
    void StartLabLoop(const std::string& id) override { events.push_back("loop " + id); }
    void StopLabLoop(const std::string& id) override { events.push_back("stop " + id); }
    void ZoomBackOut() override { events.push_back("zoom out"); }
    std::shared_ptr<Brio::noxParticleSystem> SpawnParticlesAt(float x, float y, const std::string& name) override
    {
        events.push_back("effect " + name + " " + std::to_string(static_cast<int>(x)) + "," +
                         std::to_string(static_cast<int>(y)));
        return nullptr;
    }
    // The events since the last call.
    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        taken.swap(events);
        return taken;
    }
    std::vector<std::string> events;
};

// A corridor from the start right past a key to a corner, then down to the goal: the corner
// (10, 2) needs an arrow pointing down.
const std::vector<std::string> kCorner = {
    "################", //
    "################", //
    "####S...k..#####", //
    "##########.#####", //
    "##########.#####", //
    "##########G#####", //
    "################", //
    "################", //
};

// The goal straight ahead of the start with a key on the way; a second key lies down a dead
// end from (8, 2).
const std::vector<std::string> kBranch = {
    "################", //
    "################", //
    "####S.k...G#####", //
    "########.#######", //
    "########k#######", //
    "################", //
    "################", //
    "################", //
};

// A level played: the screen's recorder, the level centred so that its origin is (0, 0), and
// the callbacks written down with the rest.
struct Play {
    explicit Play(const std::vector<std::string>& rows, const std::string& bytes = std::string())
        : level(LoadLevel(bytes.empty() ? GridFile(rows) : bytes))
    {
        if (!level)
            return;
        level->SetOwner(&recorder, &recorder);
        level->CentreOn(level->GetPixelWidth() / 2.0f, level->GetPixelHeight() / 2.0f);
        level->SetCallbacks([this] { recorder.events.push_back("not enough keys"); },
                            [this] { recorder.events.push_back("success"); },
                            [this] { recorder.events.push_back("reset done"); });
    }
    void Click(int column, int row)
    {
        level->SetHover(static_cast<float>(column * 40 + 20), static_cast<float>(row * 40 + 20));
        level->OnClick();
    }
    int ArrowDirection(int column, int row) const
    {
        const auto& arrow = level->ArrowAt(column, row);
        return arrow ? arrow->direction : -1;
    }
    // Frames until the predicate holds; false when it did not within the seconds.
    template <class Predicate>
    bool RunUntil(Predicate done, float seconds = 30.0f, float frame = kFrame)
    {
        for (float t = 0.0f; t < seconds; t += frame) {
            level->UpdateLevel(frame);
            if (done())
                return true;
        }
        return false;
    }
    void Run(float seconds, float frame = kFrame)
    {
        for (float t = 0.0f; t + frame / 2.0f < seconds; t += frame)
            level->UpdateLevel(frame);
    }
    bool AtRestOn(int column, int row) const
    {
        const Brio::cLabCharacter& c = level->GetCharacter();
        return !c.moving && c.column == column && c.row == row && c.x == static_cast<float>(column * 40 + 8) &&
               c.y == static_cast<float>(row * 40 + 8);
    }

    Recorder recorder;
    std::unique_ptr<cLabLevel> level;
};

TEST(LabPlay, ArrowsAreLaidInTheFirstFreeDirectionFromDownAndTurnToTheNextFreeOne)
{
    Play play(kCorner);
    ASSERT_TRUE(play.level);
    // (10, 2): up and right are walls, down and left free.
    play.Click(10, 2);
    EXPECT_EQ(play.ArrowDirection(10, 2), 2);
    EXPECT_THAT(play.recorder.Take(), ElementsAre("sound SOUND_LAB_ARROW_SET"));
    play.Click(10, 2);
    EXPECT_EQ(play.ArrowDirection(10, 2), 3);
    play.Click(10, 2);
    EXPECT_EQ(play.ArrowDirection(10, 2), 2) << "up and right skipped";
    EXPECT_THAT(play.recorder.Take(), ElementsAre("sound SOUND_LAB_ARROW_TURN", "sound SOUND_LAB_ARROW_TURN"));
    // (6, 2): only left and right are free; down, then left first.
    play.Click(6, 2);
    EXPECT_EQ(play.ArrowDirection(6, 2), 3);
    play.Click(6, 2);
    EXPECT_EQ(play.ArrowDirection(6, 2), 1);
    // The goal at the bottom of the corner corridor: only up is free.
    play.Click(10, 5);
    EXPECT_EQ(play.ArrowDirection(10, 5), 0);
    EXPECT_EQ(play.level->GetArrowCount(), 3);
    play.recorder.Take();

    // A wall, and clicks outside the grid, place nothing.
    for (const Cell& wall : {Cell{7, 3}, Cell{11, 2}, Cell{-1, 2}, Cell{40, 2}}) {
        play.Click(wall.first, wall.second);
        EXPECT_EQ(play.ArrowDirection(std::clamp(wall.first, 0, 15), wall.second), -1) << wall.first;
    }
    EXPECT_TRUE(play.recorder.Take().empty());
}

TEST(LabPlay, TheBorderTakesNoArrow)
{
    Play play(std::vector<std::string>(8, std::string(16, '.')));
    ASSERT_TRUE(play.level);
    // 16 x 8 half-cells: columns 4 to 13 and rows 2 to 5 take arrows.
    const struct {
        Cell at;
        bool laid;
    } cases[] = {
        {{3, 3}, false}, {{0, 3}, false},  {{14, 3}, false}, {{15, 3}, false}, {{5, 1}, false},
        {{5, 6}, false}, {{4, 2}, true},   {{13, 5}, true},  {{4, 5}, true},   {{13, 2}, true},
    };
    for (const auto& c : cases) {
        play.Click(c.at.first, c.at.second);
        EXPECT_EQ(play.ArrowDirection(c.at.first, c.at.second) >= 0, c.laid) << c.at.first << ", " << c.at.second;
    }
}

TEST(LabPlay, TheCharacterTakesTheKeyTurnsOnTheArrowAndReachesTheGoal)
{
    Play play(kCorner);
    ASSERT_TRUE(play.level);
    play.Click(10, 2);
    play.recorder.Take();
    play.level->Start();
    EXPECT_FALSE(play.level->IsAcceptingClicks());
    play.Click(6, 2);
    EXPECT_EQ(play.ArrowDirection(6, 2), -1) << "no arrows once started";
    const Brio::cLabCharacter& character = play.level->GetCharacter();
    EXPECT_EQ(character.direction, 1) << "up is a wall: right";
    EXPECT_EQ(character.velocityX, 0.99f);
    ASSERT_TRUE(play.RunUntil([&] { return play.level->HasReachedGoal(); }));
    EXPECT_THAT(play.recorder.Take(),
                ElementsAre("loop SOUND_LAB_MOVING", "sound SOUND_LAB_KEY_COLLECT", "effect PARTICLE_LAB_KEY_COLLECT 328,92",
                            "sound SOUND_LAB_KEY_SPAWN", "effect PARTICLE_LAB_ARROW_DISAPPEAR 420,100",
                            "sound SOUND_LAB_ARROW_COLLECT", "stop SOUND_LAB_MOVING", "success"));
    EXPECT_EQ(play.level->GetKeysRemaining(), 0);
    EXPECT_EQ(play.level->ItemAt(8, 2), cLabLevel::kKeyHome);
    EXPECT_EQ(play.level->GetArrowCount(), 0) << "the arrow is used up";
    EXPECT_TRUE(character.frozen);
    // The goal test fires as the character enters the goal, before it stops there.
    EXPECT_EQ(character.x, 408.0f);
    EXPECT_GE(character.y, 200.0f);
    EXPECT_LT(character.y, 208.0f);
    play.Run(2.0f);
    EXPECT_TRUE(play.recorder.Take().empty()) << "the success is told once";
}

TEST(LabPlay, AnArrowPointingIntoAWallIsPassedOverAndStays)
{
    Play play(kCorner);
    ASSERT_TRUE(play.level);
    play.Click(7, 2);
    play.level->ArrowAt(7, 2)->direction = 0;
    play.Click(10, 2);
    play.level->Start();
    ASSERT_TRUE(play.RunUntil([&] { return play.level->HasReachedGoal(); }));
    EXPECT_TRUE(play.level->ArrowAt(7, 2)) << "the character went on right and left it";
    EXPECT_EQ(play.level->GetArrowCount(), 1);
}

TEST(LabPlay, TheGoalWithAKeyMissingWalksBackAndEveryKeyCountsAgain)
{
    Play play(kBranch);
    ASSERT_TRUE(play.level);
    EXPECT_EQ(play.level->GetKeysRemaining(), 2);
    play.level->Start();
    ASSERT_TRUE(play.RunUntil([&] { return play.level->HasReachedGoal(); }));
    EXPECT_EQ(play.level->GetKeysRemaining(), 1);
    EXPECT_THAT(play.recorder.Take(),
                ElementsAre("loop SOUND_LAB_MOVING", "sound SOUND_LAB_KEY_COLLECT", "effect PARTICLE_LAB_KEY_COLLECT 248,92",
                            "sound SOUND_LAB_KEY_SPAWN", "stop SOUND_LAB_MOVING", "not enough keys",
                            "loop SOUND_LAB_RESET"));
    EXPECT_EQ(play.level->GetArrowCount(), 0) << "the reset takes the arrows";
    EXPECT_FALSE(play.level->IsAcceptingClicks());
    ASSERT_TRUE(play.RunUntil([&] { return play.level->IsAcceptingClicks(); }));
    const Brio::cLabCharacter& c = play.level->GetCharacter();
    EXPECT_TRUE(play.AtRestOn(4, 2)) << c.column << "," << c.row << " " << c.x << "," << c.y << " " << c.moving;
    EXPECT_THAT(play.recorder.Take(),
                ElementsAre("stop SOUND_LAB_RESET", "effect PARTICLE_LAB_KEY_SPAWN 258,100", "sound SOUND_LAB_KEY_SPAWN",
                            "effect PARTICLE_LAB_KEY_SPAWN 338,180", "sound SOUND_LAB_KEY_SPAWN", "reset done"));
    EXPECT_EQ(play.level->GetKeysRemaining(), 2) << "the next run needs every key";
    EXPECT_EQ(play.level->ItemAt(6, 2), cLabLevel::kKeyHere | cLabLevel::kKeyHome);
    EXPECT_EQ(play.level->GetCharacter().direction, 1);

    // A second run the same way: the message's callback was used up, the reset still comes.
    play.level->Start();
    ASSERT_TRUE(play.RunUntil([&] { return play.level->HasReachedGoal(); }))
        << testing::PrintToString(play.recorder.events) << c.column << "," << c.row << " " << c.x << "," << c.y;
    const auto second = play.recorder.Take();
    EXPECT_EQ(std::count(second.begin(), second.end(), "not enough keys"), 0);
    EXPECT_EQ(std::count(second.begin(), second.end(), "loop SOUND_LAB_RESET"), 1);
}

TEST(LabPlay, ABadMoveTurnsTheCharacterAndResetsASecondLater)
{
    Play play(kBranch);
    ASSERT_TRUE(play.level);
    play.Click(8, 2);
    ASSERT_EQ(play.ArrowDirection(8, 2), 2);
    play.recorder.Take();
    play.level->Start();
    ASSERT_TRUE(play.RunUntil([&] { return play.level->GetResetTimer() >= 0.0f; }));
    EXPECT_TRUE(play.AtRestOn(8, 4)) << "the key at the dead end";
    EXPECT_EQ(play.level->GetCharacter().direction, 0) << "turned around from down";
    const auto events = play.recorder.Take();
    ASSERT_GE(events.size(), 3u);
    EXPECT_THAT(std::vector<std::string>(events.end() - 3, events.end()),
                ElementsAre("sound SOUND_LAB_BAD_MOVE", "stop SOUND_LAB_MOVING", "zoom out"));
    EXPECT_EQ(play.level->GetKeysRemaining(), 0);
    play.Run(0.95f);
    EXPECT_TRUE(play.recorder.Take().empty()) << "still waiting";
    play.Run(0.1f);
    EXPECT_THAT(play.recorder.Take(), ElementsAre("loop SOUND_LAB_RESET"));
    EXPECT_EQ(play.level->GetResetTimer(), -1.0f);
    ASSERT_TRUE(play.RunUntil([&] { return play.level->IsAcceptingClicks(); }));
    EXPECT_TRUE(play.AtRestOn(4, 2));
    EXPECT_EQ(play.level->GetKeysRemaining(), 2);
}

TEST(LabPlay, AKeyOnTheGoalIsNeverTaken)
{
    std::string bytes = GridFile(kCorner);
    // The item byte of the goal (10, 5).
    bytes[cLabLevel::kHeaderSize + 16 * 8 + 5 * 16 + 10] = 1;
    Play play(kCorner, bytes);
    ASSERT_TRUE(play.level);
    EXPECT_EQ(play.level->GetKeysRemaining(), 2);
    play.Click(10, 2);
    play.level->Start();
    ASSERT_TRUE(play.RunUntil([&] { return play.level->HasReachedGoal(); }));
    EXPECT_EQ(play.level->GetKeysRemaining(), 1);
    EXPECT_EQ(play.level->ItemAt(10, 5) & cLabLevel::kKeyHere, cLabLevel::kKeyHere);
    EXPECT_THAT(play.recorder.events, testing::Contains("not enough keys"));
    EXPECT_THAT(play.recorder.events, testing::Not(testing::Contains("success")));
}

TEST(LabPlay, AStartWithoutAFreeNeighbourLeavesTheCharacterStanding)
{
    const std::vector<std::string> shut = {
        "################", "################", "####S#....G#####", "################",
    };
    Play play(shut);
    ASSERT_TRUE(play.level);
    play.level->Start();
    play.Run(3.0f);
    EXPECT_TRUE(play.AtRestOn(4, 2));
    EXPECT_FALSE(play.level->IsAcceptingClicks());
    EXPECT_THAT(play.recorder.Take(), ElementsAre("loop SOUND_LAB_MOVING"));
}

TEST(LabPlay, AResetWithoutARoutePutsTheCharacterOnItsStartAtOnce)
{
    // Far from its start in a long serpentine maze: the search gives up.
    std::vector<std::string> rows(64, std::string(128, '#'));
    for (int r = 1; r < 63; r += 2) {
        for (int c = 1; c < 127; ++c)
            rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = '.';
        rows[static_cast<std::size_t>(r + 1)][static_cast<std::size_t>(r % 4 == 1 ? 126 : 1)] = '.';
    }
    rows[1][1] = 'S';
    Play play(rows);
    ASSERT_TRUE(play.level);
    play.level->GetCharacter().PlaceAt(1, 61);
    ASSERT_FALSE(play.level->FindPath(1, 1)) << "the fixture needs a search that gives up";
    play.level->Reset();
    EXPECT_TRUE(play.AtRestOn(1, 1));
    EXPECT_TRUE(play.level->IsAcceptingClicks());
    EXPECT_THAT(play.recorder.Take(), ElementsAre("loop SOUND_LAB_RESET", "stop SOUND_LAB_RESET", "reset done"));
}

// The hint runner's positions every 1/30 s until it is done, at a frame time.
std::vector<std::pair<float, float>> HintWalk(float frame)
{
    Play play(kCorner);
    play.level->ShowHint(nullptr);
    std::vector<std::pair<float, float>> samples;
    const int framesPerSample = static_cast<int>(std::lround((1.0f / 30.0f) / frame));
    for (int n = 0; n < 100000 && play.level->GetHint(); ++n) {
        if (n % framesPerSample == 0)
            samples.emplace_back(play.level->GetHint()->x, play.level->GetHint()->y);
        play.level->UpdateLevel(frame);
    }
    return samples;
}

TEST(LabPlay, TheHintRunnerFollowsTheRouteAtTwoHundredPixelsASecondAtAnyFrameRate)
{
    Play play(kCorner);
    ASSERT_TRUE(play.level);
    play.level->ShowHint(nullptr);
    ASSERT_TRUE(play.level->GetHint());
    EXPECT_THAT(Corners(*play.level->GetHint()->route), ElementsAre(Cell{4, 2}, Cell{10, 2}, Cell{10, 5}));

    const auto at60 = HintWalk(1.0f / 60.0f);
    const auto at30 = HintWalk(1.0f / 30.0f);
    // 6 + 3 half-cells of 40 pixels at 200 a second: 1.8 s, 54 samples of 1/30 s (one more
    // where the sum of the frame times falls just short), then it is gone.
    for (const auto* walk : {&at60, &at30})
        EXPECT_NEAR(static_cast<double>(walk->size()), 54.5, 0.6);
    const std::size_t common = std::min(at60.size(), at30.size());
    for (std::size_t k = 0; k < common; ++k) {
        EXPECT_NEAR(at60[k].first, at30[k].first, 0.01f) << k;
        EXPECT_NEAR(at60[k].second, at30[k].second, 0.01f) << k;
    }
}

TEST(LabPlay, ALevelLargerThanTheScreenIsCentredAtItsOwnSizeAndClicksFollow)
{
    // 16 x 12 cells: 1280 x 960 pixels, centred on (512, 340) at 40 pixels a half-cell.
    Play play(std::vector<std::string>(24, std::string(32, '.')));
    ASSERT_TRUE(play.level);
    play.level->CentreOn(512.0f, 340.0f);
    EXPECT_FLOAT_EQ(play.level->GetOriginX(), -128.0f);
    EXPECT_FLOAT_EQ(play.level->GetOriginY(), -140.0f);
    play.level->SetHover(-128.0f + 10.0f * 40.0f + 39.0f, -140.0f + 7.0f * 40.0f + 1.0f);
    EXPECT_EQ(Cell(play.level->GetHoverColumn(), play.level->GetHoverRow()), Cell(10, 7));
    float x = 0.0f;
    float y = 0.0f;
    play.level->HalfCellCentre(10, 7, x, y);
    EXPECT_FLOAT_EQ(x, 292.0f);
    EXPECT_FLOAT_EQ(y, 160.0f);
    // The hover clamps to one half-cell beyond the grid.
    play.level->SetHover(5000.0f, -5000.0f);
    EXPECT_EQ(Cell(play.level->GetHoverColumn(), play.level->GetHoverRow()), Cell(32, -1));
}

// Where a picture is drawn: the translation of each draw.
class PictureDraws : public Brio::TClipContent {
public:
    TClipContent* Clone() const override { return nullptr; }
    void Draw(Brio::Graphics&, const Brio::BrioTransform2D& matrix) override
    {
        points.emplace_back(matrix.Row(2).x, matrix.Row(2).y);
    }
    std::vector<std::pair<float, float>> points;
};

// A level far larger than the screen, a key on every half-cell: the keys on the screen are all
// drawn, and no more of the others than a level half its size draws.
TEST(LabPlay, KeysOffTheScreenCostNothingToDraw)
{
    const auto keysDrawn = [](int cells, int& onScreen, int& shouldShow) {
        const std::string layer(static_cast<std::size_t>(4 * cells * cells), '\0');
        const std::string keys(layer.size(), '\1');
        const auto level = LoadLevel(LevelFile(cells, cells, {0, 0}, {1, 0}, layer, keys));
        EXPECT_TRUE(level);
        if (!level)
            return 0;
        const auto picture = boost::make_shared<PictureDraws>();
        const Brio::ClipPtr key = Brio::Clip::Create("Key");
        key->SetContent(picture);
        level->SetPictures(key, Brio::ClipPtr());
        Brio::Graphics g;
        level->Draw(g, Brio::MakeTranslationTransform<Brio::BrioTransform2D>(512.0f, 384.0f));
        const auto inside = [](float x, float y) { return x >= 0.0f && x < 1024.0f && y >= 0.0f && y < 768.0f; };
        onScreen = 0;
        for (const auto& [x, y] : picture->points)
            onScreen += inside(x, y) ? 1 : 0;
        shouldShow = 0;
        for (int row = 0; row < level->GetRows(); ++row)
            for (int column = 0; column < level->GetColumns(); ++column) {
                const float x = std::trunc(level->GetOriginX()) + static_cast<float>(40 * column + 20);
                const float y = std::trunc(level->GetOriginY()) + static_cast<float>(40 * row + 20);
                shouldShow += inside(x, y) ? 1 : 0;
            }
        return static_cast<int>(picture->points.size());
    };
    int onScreen = 0;
    int shouldShow = 0;
    const int large = keysDrawn(64, onScreen, shouldShow);
    EXPECT_GT(shouldShow, 400);
    EXPECT_EQ(onScreen, shouldShow) << "every key on the screen is drawn";
    const int half = keysDrawn(32, onScreen, shouldShow);
    EXPECT_EQ(onScreen, shouldShow);
    EXPECT_EQ(large, half) << "of 16,384 keys and of 4,096";
}

} // namespace

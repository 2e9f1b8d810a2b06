#pragma once
// The rules of the linked wheels: a table of wheels, each standing in one of four positions
// (quarter turns), each linked to another wheel that turns with it. A stage is solved when every
// wheel in play stands on the stage's target; each solved stage adds a wheel and moves the target
// on, until the wheel count passes the scene's maximum and the game is won. The wheel count
// reached is the progress the player profile keeps. The minigame screen owns one model for its
// life, turns clicks into turns and animates what the model reports.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Brio {

struct WheelsHint;

// The largest Complexity a scene may set: a scramble's turns run inside one frame.
constexpr int kWheelsMaxComplexity = 1000000;

// The shortest and the longest of the tuning's times, in seconds.
constexpr float kWheelsShortestTime = 0.01f;
constexpr float kWheelsLongestTime = 60.0f;

// The screen's tuning values, read from its scene.
struct WheelsTuning {
    int maxWheels = 7;                // wheels of the last stage
    float wheelsRotationTime = 1.0f;  // seconds of a quarter turn
    float nextStageTime = 1.0f;       // seconds the arms move at a stage change
    int complexity = 1;               // backward turns of a scramble
    float resetTime = 1.0f;           // seconds the wheels whirl at a reset
};

// Reads MaxWheels and Complexity (whole numbers) and WheelsRotationTime, NextStageTime and
// ResetTime (numbers) through the lookup (a scene variable's text by name, empty when absent).
// MaxWheels must be 4 to 7, the times kWheelsShortestTime to kWheelsLongestTime, Complexity 1
// to kWheelsMaxComplexity. False,
// with the tuning untouched and the first problem in error, otherwise.
bool ReadWheelsTuning(const std::function<std::string(const std::string&)>& variable, WheelsTuning& tuning,
                      std::string& error);

// What one turn did: the wheel clicked and its linked wheel each stepped a quarter turn.
struct WheelsTurn {
    bool turned = false; // false for a wheel not in play
    int wheel = 0;       // from 0
    int linked = 0;
    int step = 0;        // +1 forward, -1 backward: each wheel's clip turns step x 90 degrees
};

class WheelsGame {
public:
    static constexpr int kPositions = 4;
    // Wheels of the first stage; the smallest maximum a scene may set.
    static constexpr int kFirstWheelCount = 4;
    // The largest maximum: the hint's search state holds seven wheels.
    static constexpr int kMostWheels = 7;
    static constexpr int kFirstTarget = 1;

    // A model at the first stage; savedWheelCount is the progress the profile kept (any value:
    // below 5 nothing is replayed, above the maximum the game is won at the set-up).
    explicit WheelsGame(int savedWheelCount = kFirstWheelCount);

    // The set-up of a build: the tuning's maximum (clamped to 4 to 7) and scramble length (at
    // least 1), the first stage, the stages the saved count says were solved replayed at once,
    // then new links and a scramble. False when the replay passed the maximum: the game is won,
    // and nothing is linked or scrambled.
    bool SetUp(int maxWheels, int complexity);
    // The tuning's maximum (clamped to 4 to 7) and scramble length (at least 1) alone.
    void SetTuning(int maxWheels, int complexity);

    // The first stage: four wheels, target 1. Links and positions stay as they were.
    void ResetStages();
    // The stages the saved count says were solved beyond the current one: the set-up replays
    // them (NextStage, then AdvanceStage at once) until one passes the maximum.
    int StagesToResume() const { return mSavedWheelCount > mWheelCount ? mSavedWheelCount - mWheelCount : 0; }

    // The links: each wheel linked to another, no wheel to itself and no two wheels to each
    // other, drawn by shuffling from the minigames' generator until that holds.
    void BuildLinks();
    // Turns the wheel (from 0) and its linked wheel a quarter turn, forward or backward.
    WheelsTurn TurnWheel(bool forward, int wheel);
    // Every wheel on the target, then rounds of the given number (at least 1) of backward turns
    // of wheels drawn from the minigames' generator until a round ends off the target; the same
    // wheels turned forward solve it. Links are built first when the wheels in play have none.
    void Scramble(int turns);
    // Every wheel in play stands on the target (false while one has no position yet).
    bool IsSolved() const;

    // A stage solved: the target moves on (3 to 0). Returns the target that was solved.
    int NextStage();
    // After NextStage: one wheel more, kept as the saved count. True when the game goes on:
    // then, unless instant (a stage replayed at the set-up), new links and a scramble for the new
    // count. False when the count passed the maximum: the game is won.
    bool AdvanceStage(bool instant);
    bool IsWon() const { return mWheelCount > mMaxWheels; }

    int GetWheelCount() const { return mWheelCount; }
    int GetSavedWheelCount() const { return mSavedWheelCount; }
    int GetMaxWheels() const { return mMaxWheels; }
    int GetComplexity() const { return mComplexity; }
    // Stages solved: wheel count - 4, the value of the minigame's results.
    int GetStagesSolved() const { return mWheelCount - kFirstWheelCount; }
    int GetTarget() const { return mTarget; }
    // 0xAARRGGBB of the target's glow.
    std::uint32_t GetTargetColor() const;
    // Entry i: position (0 to 3) of wheel i; one per wheel scrambled, which is every wheel in
    // play once the game has started and is not won.
    const std::vector<int>& GetPositions() const { return mPositions; }
    // Entry i: the wheel that turns with wheel i.
    const std::vector<int>& GetLinks() const { return mLinks; }

    // Searches forward turns that bring every wheel in play to the target (WheelsSolver.h).
    WheelsHint SearchHint() const;

private:
    int mWheelCount = kFirstWheelCount;
    int mSavedWheelCount;
    int mMaxWheels = kMostWheels;
    int mComplexity = 1;
    int mTarget = kFirstTarget;
    std::vector<int> mPositions;
    std::vector<int> mLinks;
};

// 0xAARRGGBB of the glow of wheels on the target.
std::uint32_t WheelsTargetColor(int target);

// The profile's int of the wheel count reached, for the location's minigame ("D", "K").
std::string WheelsProgressKey(const std::string& locationName);

// Angles in degrees: a wheel's clip in the position; arm (from 1) of count arms in play; the arm
// that joins at a stage change, before it spreads.
float WheelAngle(int position);
float WheelsArmAngle(int arm, int count);
float WheelsNewArmAngle(int count);
// The turn that spreads an arm at rotation from its place among count arms: always backwards.
float WheelsSpreadTurn(int arm, int count, float rotation);
// The turn that brings a wheel's clip from its rotation to the position's angle, the short way
// when the difference lies between 180 and 360 degrees either way.
float WheelTurnToPosition(int position, float rotation);

} // namespace Brio

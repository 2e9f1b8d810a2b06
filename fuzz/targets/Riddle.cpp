// The riddle chest's answers and questions from a string table of the input, read by the
// application's string-table reader as the game reads "properties\localized\Riddle_<set>.xml";
// then the screen's set-up with its deal of the letters, a sequence of tooth clicks and hints,
// each answer shown, and the skip. After each step every tooth of the answer must offer its own
// letter, the first tooth only its letter, and nothing may lie outside the answer's teeth.
//
// Input: a byte choosing the set (D, F or G), the string table ended by a zero byte, then the
// moves: the low three bits a tooth's button, the high bit a hint asked for first.
#include "FuzzSupport.h"
#include "framework/scene/MemoryFiles.h"
#include "game/minigames/common/MinigameRandom.h"
#include "game/minigames/riddle/RiddleGame.h"
#include "support/ServiceFakes.h"
#include "support/game/StringTableApp.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using Brio::TRiddleGame;

namespace {

const char* const kSets[] = {"D", "F", "G"};
constexpr std::size_t kMostMoves = 256;
// A hint's letters and a new riddle come within a few game seconds.
constexpr float kStep = 0.25f;
constexpr int kMostSteps = 200;

BrioTest::MemoryFiles* gFiles = nullptr;

// The clips the screen reads; no pictures, fonts or sounds.
std::string SceneText()
{
    std::string text = "<scene><root><clip name=\"Teeth\">";
    for (int n = 1; n <= TRiddleGame::kTeeth; ++n)
        text += "<clip name=\"t" + std::to_string(n) + "\" transx=\"" + std::to_string(100 * n) + "\" transy=\"400\"/>";
    text += "</clip>";
    for (int n = 1; n <= TRiddleGame::kRiddles; ++n)
        text += "<clip name=\"Sign" + std::to_string(n) + "\"/><clip name=\"SignParticle" + std::to_string(n) + "\"/>";
    for (const char* name : {"Answer", "AnswerShadow", "Question", "QuestionShadow", "ItemClip", "ParticleLetters",
                             "Items", "Menu"})
        text += "<clip name=\"" + std::string(name) + "\"/>";
    return text + "</root></scene>";
}

void PrepareWorld()
{
    if (gFiles != nullptr)
        return;
    // Kept for the process: the scene and the table are read by name at every input.
    gFiles = new BrioTest::MemoryFiles;
    for (const char* set : kSets)
        gFiles->Add("properties\\SceneRiddle_" + std::string(set) + ".xml", SceneText());
    Brio::gSystem = std::make_shared<BrioTest::TestSystem>();
}

// Commands run until the input is taken again, the chest opens, or the steps run out.
void RunUntilReady(TRiddleGame& game)
{
    for (int i = 0; i < kMostSteps && game.IsInputLocked() && !game.IsWon(); ++i)
        game.UpdateTime(kStep);
}

void Check(const TRiddleGame& game)
{
    const std::wstring& answer = game.GetAnswer();
    const int length = game.GetAnswerLength();
    if (length < 0 || length > TRiddleGame::kTeeth || static_cast<std::size_t>(length) != answer.size() ||
        game.GetRiddle() < 0 || game.GetRiddle() > TRiddleGame::kRiddles)
        __builtin_trap();
    const TRiddleGame::Letters& letters = game.GetLetters();
    for (int tooth = 0; tooth < TRiddleGame::kTeeth; ++tooth) {
        bool offered = false;
        for (int row = 0; row < TRiddleGame::kRows; ++row) {
            const wchar_t letter = letters[row][tooth];
            if (tooth >= length ? letter != L' ' : tooth == 0 && letter != answer[0])
                __builtin_trap();
            offered = offered || (tooth < length && letter == answer[tooth]);
        }
        if (tooth < length && !offered)
            __builtin_trap();
    }
}

std::string Input(char set, const std::string& table, const std::string& moves)
{
    return std::string(1, set) + table + '\0' + moves;
}

} // namespace

std::vector<BrioFuzz::Seed> BrioFuzz::Seeds()
{
    std::vector<Seed> seeds;
    // Every tooth clicked round, a hint now and then.
    std::string moves;
    for (int round = 0; round < 4; ++round) {
        for (char tooth = 0; tooth < TRiddleGame::kTeeth; ++tooth)
            moves += tooth;
        moves += '\x80';
    }
    for (int set = 0; set < 3; ++set) {
        const std::string name = std::string("Riddle_") + kSets[set];
        seeds.push_back({name, Input(static_cast<char>(set), ReadSourceFile("data/properties/localized/" + name + ".xml"),
                                     moves)});
    }
    // Answers of every kind the deal meets: eight letters, few distinct ones, too long, empty,
    // letters beyond ASCII; one answer missing (its id is played).
    const std::string table = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Dataroot>"
                              "<Row><Id>ANSWER_F_1</Id><String>FOOTSTEP</String></Row>"
                              "<Row><Id>ANSWER_F_2</Id><String>AAAB</String></Row>"
                              "<Row><Id>ANSWER_F_3</Id><String>LABYRINTHINE</String></Row>"
                              "<Row><Id>ANSWER_F_4</Id><String></String></Row>"
                              "<Row><Id>QUEST_F_1</Id><String>What walks?</String></Row>"
                              "</Dataroot>\n";
    seeds.push_back({"kinds", Input(1, table, moves)});
    seeds.push_back({"unicode", Input(2, "<Dataroot><Row><Id>ANSWER_G_1</Id><String>\xC3\x84\xC3\x96\xC3\x9C\xE2\x82\xAC"
                                         "</String></Row></Dataroot>",
                                      moves)});
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PrepareWorld();
    if (size < 1)
        return 0;
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t end = input.find('\0');
    if (end == std::string::npos)
        return 0;
    const std::string set = kSets[data[0] % 3];
    const std::string moves = input.substr(end + 1, kMostMoves);
    gFiles->Add("properties\\localized\\Riddle_" + set + ".xml", input.substr(0, end));

    Brio::SeedMinigameRand(1);
    BrioTest::StringTableApp app;
    TRiddleGame game(set, "Riddle_" + set, &app, false);
    int exits = 0;
    game.SetResultCallback([&exits](const Brio::sMinigameResult& result) {
        if (result.Won())
            ++exits;
    });
    game.BuildScene();
    Check(game);
    for (const char move : moves) {
        if (game.IsWon())
            break;
        const auto byte = static_cast<unsigned char>(move);
        if ((byte & 0x80) != 0 && game.ShowHint()) {
            for (float t = 0.0f; t <= TRiddleGame::kHintLetterDelay; t += kStep)
                game.UpdateTime(kStep);
            RunUntilReady(game);
            Check(game);
        }
        game.OnToothClick(TRiddleGame::kFirstToothButton + (byte & 7));
        RunUntilReady(game);
        Check(game);
    }
    game.SkipMinigame();
    if (exits != 1)
        __builtin_trap();
    return 0;
}

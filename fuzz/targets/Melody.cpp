// The stalactite melody's three melodies from the input: each parsed on its own, then written
// into the melody's scene, which the screen sets up from (its tutorial's first steps and the first
// click that starts the melody), plays back to the end and answers with clicks and hints.
//
// Input: the texts of "Sequence1", "Sequence2" and "Sequence3", each ended by a zero byte; the
// bytes after the third are the answers: the low three bits a stalactite, the high bit a hint
// asked for first.
#include "FuzzSupport.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/MemoryFiles.h"
#include "framework/scene/Scene.h"
#include "game/minigames/melody/OrderGame.h"
#include "support/ServiceFakes.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

const char* const kVariables[Brio::TH1OrderGame::kStages] = {"Sequence1", "Sequence2", "Sequence3"};
// Game seconds a playback may take before the answers go on: the longest melodies of the
// input play in less.
constexpr float kStep = 0.25f;
constexpr int kMostSteps = 4000;
constexpr std::size_t kMostAnswers = 256;

BrioTest::MemoryFiles* gFiles = nullptr;

void PrepareWorld()
{
    if (gFiles != nullptr)
        return;
    // Kept for the process: the scene is read by name at every set-up.
    gFiles = new BrioTest::MemoryFiles;
    auto system = std::make_shared<BrioTest::TestSystem>();
    system->mResourceManager = std::make_shared<Brio::ResourceManager>();
    Brio::gSystem = system;
}

// The text as an XML attribute value: markup characters and control characters as character
// references, so that the scene hands the game every byte it can hold.
std::string Attribute(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '&' || c == '<' || c == '>' || c == '"' || byte < 0x20 || byte == 0x7f) {
            char reference[8];
            std::snprintf(reference, sizeof reference, "&#%u;", byte);
            out += reference;
        } else {
            out += c;
        }
    }
    return out;
}

std::string SceneText(const std::vector<std::string>& melodies)
{
    std::string text = "<scene><variables>";
    for (std::size_t i = 0; i < melodies.size(); ++i)
        text += "<var name=\"" + std::string(kVariables[i]) + "\" value=\"" + Attribute(melodies[i]) + "\"/>";
    for (int n = 1; n <= Brio::TH1OrderGame::kStalactites; ++n)
        text += "<struct name=\"Stal" + std::to_string(n) + "Def\" Width=\"60\" Height=\"180\" ClickSound=\"\"/>";
    text += "</variables><root>";
    for (int n = 1; n <= Brio::TH1OrderGame::kStages; ++n)
        text += "<clip name=\"Stal" + std::to_string(n) + "Bkg\" transx=\"" + std::to_string(200 * n) + "\" transy=\"80\"/>";
    for (int n = 1; n <= Brio::TH1OrderGame::kStalactites; ++n) {
        const std::string at = " transx=\"" + std::to_string(100 * n) + "\" transy=\"300\"";
        text += "<clip name=\"Stal" + std::to_string(n) + "Img\"" + at + "/><clip name=\"Stal" + std::to_string(n) +
                "\"" + at + "/>";
    }
    return text + "<clip name=\"Items\"/><clip name=\"Menu\"/></root></scene>";
}

void RunUntilReady(Brio::TH1OrderGame& game)
{
    for (int i = 0; i < kMostSteps && game.IsBusy() && !game.IsClosing(); ++i)
        game.UpdateTime(kStep);
}

std::string Input(const std::vector<std::string>& melodies, const std::string& answers)
{
    std::string input;
    for (const std::string& melody : melodies)
        input += melody + '\0';
    return input + answers;
}

} // namespace

std::vector<BrioFuzz::Seed> BrioFuzz::Seeds()
{
    std::vector<Seed> seeds;
    // The demo melodies, answered right, then wrong, then with a hint.
    BrioTest::MemoryFiles files;
    files.Add("order.xml", ReadSourceFile("data/properties/SceneH_Order.xml"));
    const boost::shared_ptr<Brio::Scene> scene = Brio::Scene::Create();
    std::vector<std::string> demo;
    if (scene->LoadFile("order.xml")) {
        for (const char* variable : kVariables) {
            std::string text;
            scene->QueryVarString(variable, text, "");
            demo.push_back(text);
        }
    }
    // The tutorial's first click starts the melody; it is no note.
    std::string right(1, '\0');
    std::vector<Brio::sOrderNote> notes;
    for (const std::string& melody : demo) {
        Brio::TH1OrderGame::ParseSequence(melody, notes);
        for (const Brio::sOrderNote& note : notes)
            right += static_cast<char>(note.index);
    }
    seeds.push_back({"demo_right", Input(demo, right)});
    seeds.push_back({"demo_wrong_and_hint", Input(demo, std::string("\x00\x00\x05\x80\x00\x03\x05\x02", 8))});
    // The parsing table's texts.
    const std::vector<std::string> texts = {Brio::TH1OrderGame::kDefaultSequence,
                                            "4 0:1 x 7:2",
                                            "\t\n 1:0.5\r\x01 2:0.25\x7f 3:1   ",
                                            "-1:1 8:1 99:1 6:1 99999999999999999999:1 :1 x:2",
                                            "3x:0.5s 04:2:9",
                                            "1: 2:-3 3:1e9 4:nan 5:inf",
                                            ""};
    for (std::size_t i = 0; i < texts.size(); ++i)
        seeds.push_back({"table_" + std::to_string(i), Input({texts[i], texts[i], texts[i]}, "\x00\x01\x02\x82")});
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PrepareWorld();
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> melodies;
    std::size_t at = 0;
    while (melodies.size() < static_cast<std::size_t>(Brio::TH1OrderGame::kStages)) {
        const std::size_t end = input.find('\0', at);
        if (end == std::string::npos)
            return 0;
        melodies.push_back(input.substr(at, end - at));
        at = end + 1;
    }
    const std::string answers = input.substr(at, kMostAnswers);

    std::vector<Brio::sOrderNote> notes;
    for (const std::string& melody : melodies) {
        Brio::TH1OrderGame::ParseSequence(melody, notes);
        for (const Brio::sOrderNote& note : notes) {
            if (note.index < 0 || note.index >= Brio::TH1OrderGame::kStalactites || !(note.seconds >= 0.0f) ||
                note.seconds > Brio::TH1OrderGame::kLongestPause)
                __builtin_trap();
        }
    }

    gFiles->Add(Brio::TH1OrderGame::kSceneFile, SceneText(melodies));
    Brio::TH1OrderGame game(nullptr);
    int stages = 0;
    game.SetResultCallback([&stages](const Brio::sMinigameResult& result) {
        if (result.kind == Brio::sMinigameResult::STAGE)
            ++stages;
    });
    game.InitGame();
    RunUntilReady(game);
    for (const char answer : answers) {
        if (game.IsClosing())
            break;
        const auto byte = static_cast<unsigned char>(answer);
        if ((byte & 0x80) != 0)
            game.ShowHint();
        RunUntilReady(game);
        game.OnStalactiteClick(byte & 7);
        RunUntilReady(game);
    }
    if (stages > Brio::TH1OrderGame::kStages)
        __builtin_trap();
    game.SkipMinigame();
    return 0;
}

/*
 * Builds a complete small world around the melody screen and drives it in fixed steps. The
 * constructor serves pictures, sounds, effects and a scene from memory, and Open makes a screen
 * from whatever scene and profile are current, so both have to be prepared before it. Each step
 * advances the screen and the clock and then turns new entries of the application's log into
 * strikes. The counting helpers read the same log, which runs on across several screens of one
 * test.
 */
#include "OrderTestSupport.h"

#include "framework/input/WidgManInputListener.h"
#include "framework/particles/ParticleSystemInfo.h"
#include "framework/scene/Clip.h"
#include "game/core/HintEffects.h"
#include "game/core/ProfileOperations.h"

#include <boost/bind/bind.hpp>

namespace BrioTest {

namespace {

// Sounds that are no notes. They are loaded so that their ids can be looked up, but stay out of
// mNoteOfSound and therefore never count as strikes.
const char* const kOtherSounds[] = {"SND_ORDER_PLAY_MELODY", "SND_ORDER_BAD_MOVE", "SND_ORDER_COUNTER",
                                    "SND_COMMON_MG_START", "SND_COMMON_MG_FINISH"};
const char* const kParticles[] = {"PARTICLE_MARCO_H_SOUND_EFFECT_GOOD", "PARTICLE_MARCO_H_SOUND_EFFECT_BAD",
                                  "PARTICLE_MARCO_H_WATER_SPARKLE"};

} // namespace

// The order matters: the pictures and files are made known first, then the resource list that
// names them is parsed and loaded, and only then can sound ids and the font be asked for.
OrderGameTest::OrderGameTest() : ScreenClock(kStep)
{
    app.properties = {{"COMBO_LENGTH", 0}, {"COMBO_DIVIDER", 1}, {"COMBO_POINTS", 0}, {"CORRECT_ACTION_POINTS", 0}};
    system->mRenderer = renderer;
    system->mResourceManager = resources;
    system->mZoomManager = zoom;
    system->mSound = std::make_shared<LoadingSound>();
    system->mInputManager = input;
    zoom->SetGameSize(1024, 768);
    zoom->SetWindowSize(1024, 768, false);
    zoom->Init();

    renderer->Know("images/stalactite.png", 60, 180);
    renderer->Know("images/cursor.png", 32, 32);
    renderer->Know("fx/spark.png", 4, 4);
    renderer->Know("fonts/_sheet.png", 8, 5);
    files.Add("fonts/main.txt", kFontScript);
    Brio::TNoxParticleSystemInfo spark;
    spark.mTextureName = "spark.png";
    spark.nEmission = 10.0f;
    spark.fLifetime = 0.25f;
    files.Add("fx/spark.xml", Brio::WriteParticleSystemInfo(spark));
    std::string records = "<Image id=\"IMAGE_STALACTITE\" path=\"images/stalactite\"/>"
                          "<Image id=\"IMAGE_ORDER_MG_MACHETE_CURSOR\" path=\"images/cursor\"/>"
                          "<Font id=\"FONT_DEFAULT\" path=\"fonts/main.txt\"/>";
    for (int n = 1; n <= Brio::TH1OrderGame::kStalactites; ++n)
        records += "<Sound id=\"SND_ORDER_SOUND" + std::to_string(n) + "\" path=\"sounds/note" + std::to_string(n) + "\"/>";
    for (const char* sound : kOtherSounds)
        records += "<Sound id=\"" + std::string(sound) + "\" path=\"sounds/" + sound + "\"/>";
    // All effects share the one spark file, since the tests need them to load, not to look
    // different.
    for (const char* particle : kParticles)
        records += "<Particle id=\"" + std::string(particle) + "\" path=\"fx/spark.xml\"/>";
    EXPECT_TRUE(resources->ParseResourcesData(
        "melody.xml", "<ResourceManifest><Resources id=\"Melody\">" + records + "</Resources></ResourceManifest>"))
        << resources->GetErrorText();
    EXPECT_TRUE(resources->LoadResources("Melody")) << resources->GetErrorText();
    // Sound labels count from 1 and stalactites from 0, so SND_ORDER_SOUND5 is entered as index 4.
    for (int n = 1; n <= Brio::TH1OrderGame::kStalactites; ++n)
        mNoteOfSound[resources->GetSoundId("SND_ORDER_SOUND" + std::to_string(n))] = n - 1;
    Brio::Hint::SetFont(resources->GetFont("FONT_DEFAULT").get());
    files.Add(Brio::TH1OrderGame::kHelpFile, "<scene><root><clip name=\"Page\"/></root></scene>");
    UseScene(SceneText());

    manager->SetMouseRects(Brio::Rect(0, 0, 1024, 768), Brio::Rect(0, 0, 1024, 768));
    input->AddListener(std::make_shared<Brio::WidgManInputListener>(manager));
}

// The manager was given a plain pointer, so a screen still in it has to be taken out before it is
// destroyed. The hint's font is a plain pointer as well and is cleared before the resources that
// own it go.
OrderGameTest::~OrderGameTest()
{
    if (game && game->GetManager())
        manager->RemoveWidget(game.get());
    game.reset();
    Brio::Hint::SetFont(nullptr);
}

// The given variables overwrite the defaults by name, and empty ones are skipped when the text is
// written, so "" can also remove a default. Values are inserted without escaping, so a quote in
// one would break the XML.
std::string OrderGameTest::SceneText(const std::map<std::string, std::string>& variables)
{
    std::map<std::string, std::string> values = {{"TutorialHint1", "TUT_1"},
                                                 {"TutorialHint2", "TUT_2"},
                                                 {"TutorialHint3", "TUT_3"},
                                                 {"WaterLevel", "600"}};
    for (const auto& [name, value] : variables)
        values[name] = value;
    std::string text = "<scene>\n <variables>\n";
    for (const auto& [name, value] : values) {
        if (!value.empty())
            text += "  <var name=\"" + name + "\" value=\"" + value + "\"/>\n";
    }
    for (int n = 1; n <= Brio::TH1OrderGame::kStalactites; ++n)
        text += "  <struct name=\"Stal" + std::to_string(n) + "Def\" Width=\"60\" Height=\"180\" ClickSound=\"\"/>\n";
    text += " </variables>\n <root>\n";
    for (int n = 1; n <= Brio::TH1OrderGame::kStages; ++n)
        text += "  <clip name=\"Stal" + std::to_string(n) + "Bkg\" transx=\"" + std::to_string(200 * n) +
                "\" transy=\"100\"/>\n";
    // Each stalactite gets a picture and a clip of the same place, 100 pixels apart from the next:
    // number 3 stands at 300, 300.
    for (int n = 1; n <= Brio::TH1OrderGame::kStalactites; ++n) {
        const std::string at = " transx=\"" + std::to_string(100 * n) + "\" transy=\"300\"";
        text += "  <ImageEx name=\"Stal" + std::to_string(n) + "Img\" Path=\"IMAGE_STALACTITE\"" + at + "/>\n";
        text += "  <clip name=\"Stal" + std::to_string(n) + "\"" + at + "/>\n";
    }
    text += "  <clip name=\"Items\"/>\n  <clip name=\"Menu\"/>\n </root>\n</scene>\n";
    return text;
}

// Replaces the scene set by the constructor or by an earlier call; a screen that is already open
// keeps the one it has read.
void OrderGameTest::UseScene(const std::string& text)
{
    files.Add(Brio::TH1OrderGame::kSceneFile, text);
}

void OrderGameTest::SkipTutorial()
{
    Brio::AddCompletedGame(Brio::TH1OrderGame::kTutorialSeen);
}

// Any screen still in the manager is removed first. The results, the clock and the strikes are not
// reset, so a test that opens twice sees them add up.
Brio::TH1OrderGame& OrderGameTest::Open()
{
    if (game && game->GetManager())
        manager->RemoveWidget(game.get());
    game = std::make_unique<Brio::TH1OrderGame>(&app);
    // The callback is set before the screen joins the manager, so that no result can be missed.
    game->SetResultCallback([this](const Brio::sMinigameResult& result) {
        if (result.kind == Brio::sMinigameResult::STAGE)
            stageCalls.push_back(result.value);
        else
            endCalls.push_back(result.kind);
    });
    manager->AddWidget(game.get());
    // Set up may take a few frames. After four the screen is returned as it is, and the test's own
    // checks have to notice that it is not ready.
    for (int i = 0; i < 4 && !game->IsSetUp(); ++i)
        Step();
    return *game;
}

// The object itself stays alive, so a test can still query it; it is destroyed by the next Open, a
// reset or the fixture's end.
void OrderGameTest::Leave()
{
    manager->RemoveWidget(game.get());
}

// The clock moves on before the log is read, so a note sounded in a frame carries the time of that
// frame's end.
void OrderGameTest::Step()
{
    ScreenClock::Step();
    time += kStep;
    CollectStrikes();
}

bool OrderGameTest::RunUntilReady()
{
    // Sixty seconds of sixteen steps each, 960 in all, after which a screen that never becomes
    // ready is given up. One that is ready already takes no step.
    for (int i = 0; i < 60 * 16 && game->IsBusy(); ++i)
        Step();
    return !game->IsBusy();
}

// A failed ASSERT leaves only this helper; the test that called it runs on.
void OrderGameTest::RepeatMelody()
{
    ASSERT_TRUE(RunUntilReady());
    // A copy, because the last note can switch the screen to the next stage's melody while the
    // loop still runs.
    const std::vector<Brio::sOrderNote> melody = game->GetCurrentSequence();
    for (const Brio::sOrderNote& note : melody) {
        game->OnStalactiteClick(note.index);
        Step();
    }
}

// mLogSeen marks how far the log has been read, so an entry is turned into a strike once, however
// often this is called. Entries that are no samples, or samples that are no notes, are passed
// over.
void OrderGameTest::CollectStrikes()
{
    const std::string prefix = "app.PlaySample ";
    for (; mLogSeen < app.log.size(); ++mLogSeen) {
        const std::string& entry = app.log[mLogSeen];
        if (entry.compare(0, prefix.size(), prefix) != 0)
            continue;
        const auto note = mNoteOfSound.find(std::stoi(entry.substr(prefix.size())));
        if (note != mNoteOfSound.end())
            mStrikes.push_back({note->second, time});
    }
}

const std::vector<OrderGameTest::Strike>& OrderGameTest::Strikes()
{
    CollectStrikes();
    return mStrikes;
}

int OrderGameTest::Plays(const std::string& soundId) const
{
    // The whole entry is compared, so that the id 1 does not also count the plays of 12.
    const std::string entry = "app.PlaySample " + std::to_string(resources->GetSoundId(soundId));
    return static_cast<int>(std::count(app.log.begin(), app.log.end(), entry));
}

int OrderGameTest::StatsEvents(const std::string& event) const
{
    // The space ends the event's name, which keeps a longer name with the same beginning from
    // matching.
    return static_cast<int>(EntriesOf(app.log, "stats." + event + " ").size());
}

Brio::ClipPtr OrderGameTest::Clip(const std::string& path) const
{
    return game->GetSubGame().scene->GetClip(path);
}

} // namespace BrioTest

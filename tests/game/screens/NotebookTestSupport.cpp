/*
 * Builds a small but complete world for the journal: a chapter table, strings, fake pictures and
 * fonts, a resource manifest, and a scene text assembled in code. The constructor wires the
 * managers together and stores a default scene; a test may then replace the scene, add notes or
 * discover places, and calls Open last, since that creates the journal from what is there. The
 * remaining helpers read positions, alpha and visibility by clip path, and give marker values when
 * the path leads nowhere.
 */
#include "NotebookTestSupport.h"

#include "framework/input/WidgManInputListener.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Fader.h"
#include "framework/scene/ImageRenderable.h"
#include "game/core/HintEffects.h"
#include "game/core/ProfileOperations.h"

namespace BrioTest {

namespace {

const char* const kChapters[] = {"1", "2", "3"};
// The places of each chapter in table order, which the map icons follow. The lengths are passed by
// hand to AddLocations in the constructor, so a new entry needs its count changed there, and its
// icon added in SceneText.
const char* const kChapterOne[] = {"A", "B"};
const char* const kChapterTwo[] = {"C", "D1"};
const char* const kChapterThree[] = {"E1"};

// Valid tuning that SceneText starts from. The times stay well below one second, because the tests
// wait that long for a fade or slide to end.
const std::map<std::string, std::string> kVariables = {
    {"WaverScale", "4"},        {"WaverSpeed", "9"},     {"WaverDamping", "0"},
    {"BookmarkSlideTime", "0.2"}, {"TextFadingTime", "0.2"}, {"MapFadeTime", "0.4"},
};

} // namespace

// The target of the visible hint box, or (-1, -1) when there is none, a point that no expected
// position uses.
Brio::BrioVector2 TestNotebook::PointedAt() const
{
    if (!mHintBox1 || !mHintBox1->IsVisible())
        return Brio::BrioVector2(-1.0f, -1.0f);
    return Brio::BrioVector2(mHintBox1->GetToX(), mHintBox1->GetToY());
}

NotebookTest::NotebookTest() : ScreenClock(kStep)
{
    app.properties = {{"COMBO_LENGTH", 0}, {"COMBO_DIVIDER", 1}, {"COMBO_POINTS", 0}, {"CORRECT_ACTION_POINTS", 0}};
    // The chapter titles are keyed by the chapter's id from the table, so a further chapter needs
    // its own string as well.
    app.strings = {{"NOTE_EMPTY_PAGE", L"Nothing yet."},
                   {"NOTE_CHAPTER_NAME_1", L"The Camp"},
                   {"NOTE_CHAPTER_NAME_2", L"The Gate"},
                   {"NOTE_CHAPTER_NAME_3", L"The Halls"}};
    notebook.AddRegions(kChapters, 3);
    notebook.AddLocations("1", kChapterOne, 2);
    notebook.AddLocations("2", kChapterTwo, 2);
    notebook.AddLocations("3", kChapterThree, 1);
    app.notebook = &notebook;

    system->mRenderer = renderer;
    system->mResourceManager = resources;
    system->mZoomManager = zoom;
    system->mSound = std::make_shared<LoadingSound>();
    system->mInputManager = input;
    zoom->SetGameSize(1024, 768);
    zoom->SetWindowSize(1024, 768, false);
    zoom->Init();

    // The renderer is told name and size of each picture up front; the manifest below names the
    // same paths without the ending.
    for (const char* picture : {"map", "glow", "icon", "arrow", "sketch1", "sketch2"})
        renderer->Know(std::string("images/") + picture + ".png", 40, 30);
    renderer->Know("fonts/_sheet.png", 8, 5);
    files.Add("fonts/main.txt", kFontScript);
    // The sketch ids end in a note's name. Two notes have one, A_BOOTPRINTS and C_CHALK, so a note
    // with another name serves as a page without a picture.
    EXPECT_TRUE(resources->ParseResourcesData("notebook.xml", R"(<ResourceManifest><Resources id="Journal">
<Image id="IMAGE_MAP" path="images/map"/>
<Image id="IMAGE_GLOW" path="images/glow"/>
<Image id="IMAGE_ICON" path="images/icon"/>
<Image id="IMAGE_ARROW" path="images/arrow"/>
<Image id="IMAGE_NOTE_SKETCH_A_BOOTPRINTS" path="images/sketch1"/>
<Image id="IMAGE_NOTE_SKETCH_C_CHALK" path="images/sketch2"/>
<Font id="FONT_DEFAULT" path="fonts/main.txt"/>
<Font id="FONT_NOTEBOOK_TEXT" path="fonts/main.txt"/>
<Font id="FONT_NOTEBOOK_BOOKMARKS" path="fonts/main.txt"/>
<Sound id="SND_COMMON_NOTEBOOK_PAGE" path="sounds/page"/>
</Resources></ResourceManifest>)")) << resources->GetErrorText();
    EXPECT_TRUE(resources->LoadResources("Journal")) << resources->GetErrorText();
    // Read after loading, and kept because the log names a played sample by its id; PageSounds
    // counts with it.
    pageSoundId = resources->GetSoundId(Brio::NotebookScreen::kPageSound);
    // The hint class keeps this raw pointer beyond the single test, so the destructor has to take
    // it back before the resources go.
    Brio::Hint::SetFont(resources->GetFont("FONT_DEFAULT").get());
    files.Add(Brio::NotebookScreen::kAtlasFile, "<AtlasSet>\n</AtlasSet>\n");
    UseScene(SceneText());

    manager->SetMouseRects(Brio::Rect(0, 0, 1024, 768), Brio::Rect(0, 0, 1024, 768));
    input->AddListener(std::make_shared<Brio::WidgManInputListener>(manager));
}

NotebookTest::~NotebookTest()
{
    // The manager was given a raw pointer, so the journal must be taken out before it is
    // destroyed.
    if (journal)
        manager->RemoveWidget(journal.get());
    journal.reset();
    Brio::Hint::SetFont(nullptr);
}

// Gives the scene as text with the default tuning, changed by the given variables. For example
// {"MapFadeTime", "-1"} replaces that one value and leaves the others valid, so a test sees one
// error at a time.
std::string NotebookTest::SceneText(const std::map<std::string, std::string>& variables)
{
    std::map<std::string, std::string> values = kVariables;
    for (const auto& [name, value] : variables)
        values[name] = value;
    std::string text = "<scene>\n <variables>\n";
    for (const auto& [name, value] : values) {
        // An empty value drops the variable from the text, which is how a test produces a missing
        // one.
        if (!value.empty())
            text += "  <var name=\"" + name + "\" value=\"" + value + "\"/>\n";
    }
    text += R"(  <struct name="Exit2Def" Width="40" Height="40" ClickSound=""/>
  <struct name="Exit3Def" Width="100" Height="30" ClickSound=""/>
  <struct name="MapButtonDef" Width="30" Height="30" ClickSound=""/>
  <struct name="ArrowButtonDef" Width="40" Height="30" ClickSound=""/>
  <struct name="BookmarkButtonDef" Width="100" Height="40" ClickSound=""/>
 </variables>
 <root>
  <clip name="BookmarkLetters" transx="200" transy="80"><clip name="text"/></clip>
  <clip name="BookmarkNotes" transx="340" transy="80"><clip name="text"/></clip>
  <clip name="BookmarkMap" transx="700" transy="80"><clip name="text"/></clip>
)";
    // The map parts stand at y 200, 350 and 500, each with its glow at the same point. All start
    // invisible, so what a test sees was shown by the journal.
    int y = 200;
    for (const char* chapter : {"1", "2", "3"}) {
        const std::string at = " transx=\"700\" transy=\"" + std::to_string(y) + "\"";
        text += "  <ImageEx name=\"MAP_" + std::string(chapter) + "\" Path=\"IMAGE_MAP\"" + at + " visible=\"false\"/>\n";
        text += "  <InfFader name=\"MAP_" + std::string(chapter) + "_GLOW\" Path=\"IMAGE_GLOW\"" + at +
                " fFadeInTime=\"0.5\" fFadeOutTime=\"0.5\" visible=\"false\"/>\n";
        y += 150;
    }
    // The icons run from x 600 in steps of 60, so D1, the fourth, stands at 780. Undiscovered
    // places have clips here too, which lets a test check that they stay hidden.
    int x = 600;
    for (const char* location : {"A", "B", "C", "D1", "E1"}) {
        text += "  <clip name=\"ICON_" + std::string(location) + "\" transx=\"" + std::to_string(x) +
                "\" transy=\"600\">\n   <ImageEx name=\"glow\" Path=\"IMAGE_GLOW\" visible=\"false\"/>\n"
                "   <ImageEx name=\"icon\" Path=\"IMAGE_ICON\" visible=\"false\"/>\n  </clip>\n";
        x += 60;
    }
    text += R"(  <clip name="ChapterNameText" transx="287" transy="120"/>
  <clip name="Text" transx="100" transy="160"/>
  <clip name="Sketch" transx="287" transy="540"/>
  <clip name="PageNrText" transx="287" transy="660"/>
  <clip name="ArrowLeft" transx="150" transy="670">
   <clip name="ArrowClip"><ImageEx name="glow" Path="IMAGE_GLOW" visible="false"/><ImageEx name="image" Path="IMAGE_ARROW"/></clip>
  </clip>
  <clip name="ArrowRight" transx="420" transy="670">
   <clip name="ArrowClip"><ImageEx name="glow" Path="IMAGE_GLOW" visible="false"/><ImageEx name="image" Path="IMAGE_ARROW"/></clip>
  </clip>
  <clip name="Exit2" transx="930" transy="120"/>
  <clip name="Exit3" transx="512" transy="730"/>
  <clip name="Picked"/>
 </root>
</scene>
)";
    return text;
}

// Takes effect at the next Open; a journal that is already built is not changed.
void NotebookTest::UseScene(const std::string& text)
{
    files.Add(Brio::NotebookScreen::kSceneFile, text);
}

// A refused note fails the test by name right here, instead of showing up later as a wrong page
// count.
void NotebookTest::AddNote(int type, const std::string& location, const std::string& name,
                           const std::wstring& content)
{
    EXPECT_TRUE(notebook.AddNote(type, location, name, content)) << name;
}

void NotebookTest::Discover(const std::string& location)
{
    notebook.SetLocationDiscovered(location);
}

// Marks the tutorial for the current player, so it has to come after a profile change and before
// Open.
void NotebookTest::SkipTutorial()
{
    Brio::AddCompletedGame(Brio::NotebookScreen::kTutorialSeen);
}

// Replaces a journal left from an earlier call, taking it out of the manager first. It then steps
// until the journal is built or reports an error, at most four times, so a journal that does
// neither cannot hang the test; callers check IsBuilt themselves.
TestNotebook& NotebookTest::Open()
{
    if (journal)
        manager->RemoveWidget(journal.get());
    journal = std::make_unique<TestNotebook>();
    manager->AddWidget(journal.get());
    for (int i = 0; i < 4 && !journal->IsBuilt() && journal->GetDataError().empty(); ++i)
        Step();
    return *journal;
}

// The step after closing gives the journal the chance to show its next text before the test looks.
void NotebookTest::CloseMessage()
{
    journal->CloseMessage();
    Step();
}

int NotebookTest::PageSounds() const
{
    return static_cast<int>(Entries("app.PlaySample " + std::to_string(pageSoundId)).size());
}

Brio::BrioVector2 NotebookTest::ClipAt(const std::string& path) const
{
    const Brio::ClipPtr clip = Scene().GetClip(path);
    return clip ? clip->GetPosition() : Brio::BrioVector2(-1.0f, -1.0f);
}

// Gives -1 for a missing image, which cannot be mistaken for a faded-out one at 0.
float NotebookTest::ImageAlpha(const std::string& path) const
{
    const auto image = Scene().GetContentAs<Brio::TImageExRenderable>(path);
    return image ? image->GetFader()->GetAlpha() : -1.0f;
}

// A missing image counts as not visible, so unlike ImageAlpha this does not tell the two apart.
bool NotebookTest::ImageVisible(const std::string& path) const
{
    const auto image = Scene().GetContentAs<Brio::TImageExRenderable>(path);
    return image && image->IsVisible();
}

} // namespace BrioTest

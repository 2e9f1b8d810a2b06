/*
 * Sets up what a menu widget needs to run in a test and plays the mouse for it. The constructor
 * fills in the services first, then the user folder, the archive, the resources and last the
 * application, whose widget manager receives the mouse calls. Sounds handed out here write a line
 * into the player's log when played, and the counting methods read those lines back by sound id.
 * The destructor drops the application first and then restores the globals, so the global archive
 * pointer does not outlive the fixture's archive.
 */
#include "ScreensTestSupport.h"

#include "Renderer/Renderer/DirectX/D3D9Renderer.h"
#include "framework/core/StringUtils.h"
#include "framework/core/UserFolder.h"
#include "framework/profiles/PlayerProfile.h"
#include "framework/profiles/ProfileHost.h"
#include "game/core/ProfileOperations.h"
#include "support/OffscreenRenderer.h"

#include <algorithm>
#include <sstream>

namespace BrioTest {

namespace {

// Keeps references to the player's log and to the player itself, so an instance must not outlive
// the PlayLoggingSound that made it.
class RecordingInstance : public Brio::SoundInstance {
public:
    RecordingInstance(std::vector<std::string>& log, unsigned int id, const FakeSound& sound)
        : mLog(log), mId(id), mSound(sound)
    {
    }
    void Release() override { mReleased = true; }
    void SetBaseVolume(float) override {}
    void SetBasePan(int) override {}
    void AdjustPitch(float) override {}
    void SetVolume(float) override {}
    void SetPan(int) override {}
    float GetLength() override { return 0.1f; }
    bool Play(bool, bool) override
    {
        std::ostringstream entry;
        // The volume is read when the sound plays, not when the instance was made. The stream's
        // default format writes 0.5 as 0.5 and 1.0 as 1, so expected texts have to be built the
        // same way.
        entry << "play " << mId << " at " << mSound.volume;
        mLog.push_back(entry.str());
        return true;
    }
    void Stop() override {}
    void Pause() override {}
    bool IsPlaying() override { return false; }
    bool IsReleased() override { return mReleased; }
    float GetVolume() override { return 1.0f; }
    void Update(float) override {}
    void SetFadeOutRate(float) override {}

private:
    std::vector<std::string>& mLog;
    unsigned int mId;
    const FakeSound& mSound;
    bool mReleased = false;
};

} // namespace

bool PlayLoggingSound::LoadSound(unsigned int id, const std::string& name)
{
    if (!DataSound::LoadSound(id, name))
        return false;
    mLoaded[id] = name;
    return true;
}

std::shared_ptr<Brio::SoundInstance> PlayLoggingSound::GetSoundInstance(unsigned int id)
{
    if (mLoaded.find(id) == mLoaded.end())
        return nullptr;
    return std::make_shared<RecordingInstance>(log, id, *this);
}

ScreensTest::ScreensTest()
{
    FillWithFakes(*system);
    system->mRenderer = OffscreenRenderer(1024, 768);
    system->mSound = sound;
    system->mMusic = music;
    system->mResourceManager = resources;
    Brio::SetUserFolder(folder.Path() + "/");
    profiles = std::make_shared<Brio::ProfileManager>(Brio::GetUserFolder());
    system->mProfileManager = profiles;
    Brio::SetCurrentPlayerProfile(nullptr);  // installs the game's profile host

    // The test's own files: what one test mounts never reaches another.
    pak = std::make_unique<Brio::PakInterface>();
    savedPak = Brio::gPakInterface;
    Brio::gPakInterface = pak.get();
    EXPECT_TRUE(pak->MountArchive(Brio::GetExeFolder() + "/Game.pak", ""));
    // The checks here are EXPECT because ASSERT returns from the function, which a constructor
    // does not allow.
    for (const char* manifest : {"properties/MiraVost_res.xml", "properties/MiraVost_res_fonts.xml",
                                 "properties/MiraVost_res_sounds.xml"})
        EXPECT_TRUE(resources->ParseResourcesFile(manifest)) << manifest << ": " << resources->GetErrorText();
    for (const char* atlas : {"properties/atlases/Common_atlas_1.xml", "properties/atlases/Common_atlas_2.xml"})
        EXPECT_TRUE(resources->LoadAtlasSet(atlas)) << atlas;
    for (const char* group : {"CommonGame1", "CommonGame2"})
        EXPECT_TRUE(resources->LoadResources(group)) << group << ": " << resources->GetErrorText();

    app = std::make_unique<MenuTestApp>();
    app->Init();
    // A plain pointer into the application, taken after Init and dead once the application is
    // reset.
    manager = app->GetWidgetManager().get();
    sound->log.clear();
    music->volumes.clear();
}

ScreensTest::~ScreensTest()
{
    app.reset();
    Brio::SetCurrentPlayerProfile(nullptr);
    // The host goes after the profile is cleared, since clearing the profile installs a host.
    Brio::SetProfileHost(nullptr);
    Brio::SetUserFolder("");
    Brio::gPakInterface = savedPak;
}

void ScreensTest::MoveTo(int x, int y)
{
    // The zoom manager's cursor is set first, so code that asks it during the mouse call already
    // finds the new position.
    if (const auto zoom = Brio::System::GetZoomManager())
        zoom->SetCursorGamePos(static_cast<float>(x), static_cast<float>(y));
    manager->MouseMove(x, y);
}

void ScreensTest::Press(int x, int y)
{
    MoveTo(x, y);
    manager->MouseDown(x, y, 1);
}

void ScreensTest::DragTo(int x, int y)
{
    // MoveTo is not used here, because it would send a plain move as well as the drag.
    if (const auto zoom = Brio::System::GetZoomManager())
        zoom->SetCursorGamePos(static_cast<float>(x), static_cast<float>(y));
    manager->MouseDrag(x, y);
}

void ScreensTest::Release(int x, int y)
{
    if (const auto zoom = Brio::System::GetZoomManager())
        zoom->SetCursorGamePos(static_cast<float>(x), static_cast<float>(y));
    manager->MouseUp(x, y, 1);
}

void ScreensTest::Click(int x, int y)
{
    Press(x, y);
    Release(x, y);
}

Brio::BrioVector2 ScreensTest::ClipAt(const Brio::Scene& scene, const std::string& path) const
{
    const Brio::ClipPtr clip = scene.GetClip(path);
    EXPECT_TRUE(clip) << path;
    // A missing clip still yields a default point, so ClickClip goes on to click there after the
    // failure is noted.
    return clip ? clip->GetAbsolutePosition() : Brio::BrioVector2();
}

void ScreensTest::ClickClip(const Brio::Scene& scene, const std::string& path)
{
    const Brio::BrioVector2 at = ClipAt(scene, path);
    Click(static_cast<int>(at.x), static_cast<int>(at.y));
}

int ScreensTest::Plays(const std::string& soundId) const
{
    // The closing space keeps id 3 from counting the plays of id 30.
    const std::string prefix = "play " + std::to_string(resources->GetSoundId(soundId)) + " ";
    return static_cast<int>(std::count_if(sound->log.begin(), sound->log.end(),
                                          [&](const std::string& e) { return e.rfind(prefix, 0) == 0; }));
}

std::vector<std::string> ScreensTest::PlayedSounds() const
{
    std::vector<std::string> played;
    for (const std::string& entry : sound->log) {
        std::string name = entry;
        for (const char* id : {"SND_COMMON_MENUCLICK", "SND_COMMON_GUI_OVER"}) {
            const std::string prefix = "play " + std::to_string(resources->GetSoundId(id)) + " ";
            // With id 3 the prefix is seven characters long and the cut starts at its closing
            // space, so "play 3 at 0.5" becomes "SND_COMMON_MENUCLICK at 0.5". Plays of other
            // sounds keep their numbers.
            if (entry.rfind(prefix, 0) == 0)
                name = id + entry.substr(prefix.size() - 1);
        }
        played.push_back(name);
    }
    return played;
}

void ScreensTest::ReplaceDataFile(const std::string& name, const std::string& text)
{
    folder.Write("data/" + name, text);
    ASSERT_TRUE(pak->MountFolder(folder.Path("data"), ""));
}

void ScreensTest::MakeProfiles(const std::vector<std::wstring>& names)
{
    for (const std::wstring& name : names)
        EXPECT_TRUE(profiles->CreateProfile(name));
}

std::wstring ScreensTest::CurrentName() const
{
    const std::shared_ptr<Brio::PlayerProfile> current = Brio::GetCurrentPlayerProfile();
    return current ? current->m_Name : L"(none)";
}

} // namespace BrioTest

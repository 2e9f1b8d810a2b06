#pragma once

// The menus' widgets on the demo data: the built Game.pak mounted with its common groups
// loaded, a real widget manager under a plain application, a real profile manager in a
// scratch per-user folder, and sound and music players that record what they are asked.

#include "framework/app/BrioAppBase.h"
#include "framework/profiles/ProfileManager.h"
#include "framework/files/PakInterface.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Scene.h"
#include "framework/widgets/WidgetManager.h"
#include "support/ServiceFakes.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace BrioTest {

// Sounds load when the data holds their file; each play is logged with the sound id and the
// effects volume it plays at ("play 3 at 0.5").
class PlayLoggingSound : public DataSound {
public:
    bool LoadSound(unsigned int id, const std::string& name) override;
    std::shared_ptr<Brio::SoundInstance> GetSoundInstance(unsigned int id) override;

    std::vector<std::string> log;

private:
    std::map<unsigned int, std::string> mLoaded;
};

// Every music volume set, in order.
class RecordingMusic : public FakeMusic {
public:
    void SetVolume(float v) override
    {
        FakeMusic::SetVolume(v);
        volumes.push_back(v);
    }
    std::vector<float> volumes;
};

// The application as the menus' widgets see it: no back render target, no loading thread.
class MenuTestApp : public Brio::BrioAppBase {
public:
    MenuTestApp()
    {
        mCompanyName = "Maker";
        mProductName = "Product";
        mUseBackRenderTarget = false;
        mStartLoadingAtStart = false;
        mCmdLineParsed = true;
    }
    // Records each full-screen wish the game gives.
    void SetFullscreen(bool fullscreen) override
    {
        wishes.push_back(fullscreen);
        BrioAppBase::SetFullscreen(fullscreen);
    }
    std::vector<bool> wishes;
};

class ScreensTest : public ::testing::Test {
public:
    ScreensTest();
    ~ScreensTest() override;

    // The mouse as a player moves it, in game coordinates.
    void MoveTo(int x, int y);
    void Press(int x, int y);
    void DragTo(int x, int y);
    void Release(int x, int y);
    void Click(int x, int y);
    // The centre of a clip of the scene; fails the test when the clip is missing.
    Brio::BrioVector2 ClipAt(const Brio::Scene& scene, const std::string& path) const;
    void ClickClip(const Brio::Scene& scene, const std::string& path);

    // How often the sound resource was played since the log was last cleared.
    int Plays(const std::string& soundId) const;
    // The sounds played, as resource ids with their volume ("SND_COMMON_MENUCLICK at 0.5").
    std::vector<std::string> PlayedSounds() const;
    // A data file of the game replaced by the text, from now on.
    void ReplaceDataFile(const std::string& name, const std::string& text);
    // Profiles made by the profile manager, none of them current.
    void MakeProfiles(const std::vector<std::wstring>& names);
    std::wstring CurrentName() const;

    TempFolder folder;
    ScopedTestSystem system;
    std::unique_ptr<Brio::PakInterface> pak;
    Brio::PakInterfaceBase* savedPak = nullptr;
    std::shared_ptr<Brio::ResourceManager> resources = std::make_shared<Brio::ResourceManager>();
    std::shared_ptr<PlayLoggingSound> sound = std::make_shared<PlayLoggingSound>();
    std::shared_ptr<RecordingMusic> music = std::make_shared<RecordingMusic>();
    std::shared_ptr<Brio::ProfileManager> profiles;
    std::unique_ptr<MenuTestApp> app;
    Brio::WidgetManager* manager = nullptr;
};

} // namespace BrioTest

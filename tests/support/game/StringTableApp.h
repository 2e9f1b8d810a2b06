#pragma once

// An application that holds only the game's texts: LoadProperties reads a string table with the
// framework's own reader into it, GetString answers as the game application does (the id itself
// when the tables do not have it). Nothing else is there: no sounds, cursors, notebook, overlays
// or screen stack. For a screen whose input is its texts, without the whole application.

#include "framework/app/BrioAppBase.h"
#include "game/core/GameServices.h"

#include <memory>
#include <string>

namespace BrioTest {

class StringTableApp final : public Brio::IGameApp {
public:
    int GetIntProperty(const std::string& /*name*/) override { return 1; }
    std::shared_ptr<Brio::SoundInstance> PlaySample(int, int, float, bool) override { return nullptr; }
    void ReleaseSoundInstance(const std::shared_ptr<Brio::SoundInstance>&) override {}
    float GetMusicVolume() override { return 1.0f; }
    void SetMusicVolume(float) override {}
    float GetSfxVolume() override { return 1.0f; }
    void SetSfxVolume(float) override {}
    bool GetCustomCursors() override { return false; }
    void SetCustomCursors(bool) override {}
    Brio::NotebookInfo* GetNotebookInfo() override { return nullptr; }
    void RemoveScreenDeferred(Brio::GamesBase&) override {}
    void PopToBottomScreen() override {}
    std::shared_ptr<Brio::IScreensManager> CreateScreensManager(Brio::GamesBase&) override { return nullptr; }
    bool IsSpecialStartMode() override { return false; }
    std::wstring GetString(const std::string& id) override { return mTexts.GetString(id); }
    bool LoadProperties(const std::string& path) override { return mTexts.LoadProperties(path, false); }
    Brio::Image* GetCursorImage(int) override { return nullptr; }
    void SetCursorImage(int, Brio::Image*) override {}
    void SetCursor(int) override {}
    int GetCursor() override { return 0; }

private:
    // The string tables, as the game application keeps them.
    Brio::BrioAppBase mTexts;
};

} // namespace BrioTest

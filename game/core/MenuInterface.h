#pragma once
// The in-game HUD as game code holds it: every playable screen owns one, made by the installed
// spawner in the screen's constructor. The HUD is a clip content, so a screen may hang it into
// a clip of its scene, which then draws it; it draws its own scene ("properties\Menu.xml" once
// built) and drives buttons that it adds to its screen's widget container.
//
// The operations keep this order: it is the order of the interface the saved games and the
// screens were written against. Each does nothing (or answers no) here; the game's HUD is
// TMenuWidget (game/hud/MenuWidget.h).

#include "framework/scene/ClipContent.h"

#include <string>

#include <boost/function.hpp>
#include <boost/serialization/assume_abstract.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/shared_ptr.hpp>

namespace boost::archive {
class binary_oarchive;
} // namespace boost::archive

namespace Brio {

class BoundedIArchive;
class Font;
class GamesBase;
class Graphics;
class Image;
class Scene;

class TMenuIntereface : public TRenderable {
public:
    // Without an owner: what a save's record of the HUD makes.
    TMenuIntereface() = default;
    // The owner (not owned, may be null) gets the font for the buttons it makes and the image
    // as its fade overlay; a null font or image is not handed over.
    TMenuIntereface(GamesBase* owner, Font* font, Image* overlayImage);

    // A HUD is not copied into another clip.
    TClipContent* Clone() const override { return nullptr; }

    // --- the lower panel and the countdown bar ---
    virtual void SetSearchPanelAllowed(bool /*allowed*/) {}
    // Mode 0 (inventory), 1 (hidden-object list) or 2 (minigame with the countdown bar), at
    // once; a pending change's completion is dropped.
    virtual void SetPanelMode(int /*mode*/) {}
    // The same as an animated change; the callback runs once the panel shows the mode.
    virtual void ChangePanelMode(int /*mode*/, boost::function<void()> /*onChanged*/) {}
    virtual int GetPanelMode() const { return 0; }
    virtual void StartCountdown(float /*seconds*/, boost::function<void()> /*onTimeUp*/) {}
    virtual bool RefillCountdown() { return false; }

    // --- the busy count: above 0 while a modal part of the HUD is up ---
    virtual void PushBusy() {}
    // The new count; a count of 0 stays 0.
    virtual int PopBusy() { return 0; }

    // The countdown bar's fill, 0..1.
    virtual void SetProgress(float /*fraction*/) {}
    // The HUD's widgets in front of every other widget of the screen's container.
    virtual void BringButtonsToFront() {}
    // The answer of a hint that points to another sub-view.
    virtual void ShowLocationHint() {}
    virtual void AddPoints(int /*points*/) {}
    virtual void SetPoints(int /*points*/) {}
    // (0, 0, false) ends the highlight.
    virtual void ShowHoleHighlight(float /*x*/, float /*y*/, bool /*show*/) {}
    virtual void NotifyNewNote() {}
    // Something flies from the point to the journal button.
    virtual void FlyToJournal(float /*x*/, float /*y*/) {}
    virtual void ShowTrophyAward(const std::wstring& /*name*/) {}
    // The HUD's own scene; empty before it is built.
    virtual boost::shared_ptr<Scene> GetScene() const { return boost::shared_ptr<Scene>(); }
    // Seconds left of the countdown.
    virtual float GetTimeLeft() const { return 0.0f; }
    virtual bool IsMenuShown() const { return false; }
    virtual bool IsBusy() const { return false; }
    virtual bool IsTrophyShown() const { return false; }
    // Input is blocked for the seconds while the screen closes.
    virtual void BeginClose(float /*seconds*/) {}
    // The main buttons stop (or start again) taking the mouse.
    virtual void DisableButtons(bool /*disable*/) {}
    virtual bool AreButtonsDisabled() const { return false; }
    // Loads the HUD scene (the first time) and makes the HUD's widgets.
    virtual void Build() {}
    // The top-most drawing, after everything else of the screen.
    virtual void DrawOverlay(Graphics& /*g*/) {}
    // Once per frame of the owning screen.
    virtual void Tick(float /*dt*/) {}
    virtual void KeyDown(int /*key*/) {}
    virtual void SetEndOnEmptyAllowed(bool /*allowed*/) {}
    // The finish/skip button reads Skip (true) or Finish.
    virtual void SetEndButtonSkipMode(bool /*skip*/) {}
    // The screen left the widget manager.
    virtual void OnScreenRemoved() {}
    // Opens the in-game menu at its yes/no question, the callback as the yes answer; false,
    // nothing shown, when the HUD cannot ask it (not built, or its screen closing).
    virtual bool ShowQuitQuestion(boost::function<void()> /*onYes*/) { return false; }
    // The HUD's own part of the game in progress, written last; the live HUD reads it back.
    virtual void SaveState(boost::archive::binary_oarchive& /*ar*/) const {}
    virtual void LoadState(BoundedIArchive& /*ar*/) {}
    virtual bool IsHelpShown() const { return false; }
    // Only the yes/no question.
    virtual void DrawYesNo(Graphics& /*g*/) {}
    // The overlay pass draws only the yes/no question (the journal and the trophy room).
    virtual void SetYesNoOnly(bool /*only*/) {}
    // The journal's own HUD: its journal button does not animate, its in-game menu does not open.
    virtual void SetJournalFrozen(bool /*frozen*/) {}
    virtual void SetMenuAllowed(bool /*allowed*/) {}

    // Null for a HUD a save made.
    GamesBase* GetOwner() const { return mOwner; }

    // A save holds the HUD's class and nothing of this part.
    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        ar & boost::serialization::base_object<TRenderable>(*this);
    }

protected:
    GamesBase* mOwner = nullptr;
};

// Makes the HUD of a new game screen.
class TMenuSpawner {
public:
    virtual ~TMenuSpawner() = default;
    virtual boost::shared_ptr<TMenuIntereface> Create(GamesBase& screen) = 0;
};

} // namespace Brio

BOOST_SERIALIZATION_ASSUME_ABSTRACT(Brio::TMenuIntereface)

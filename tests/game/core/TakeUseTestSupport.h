#pragma once

// A take-and-use screen that logs what hint rules, hidden-object lists, pointers and the
// hidden-object sub-game ask of it, and items that log what is done to them.

#include "CoreTestSupport.h"

#include "framework/graphics/Font.h"
#include "framework/scene/ActiveObject.h"
#include "framework/scene/ObjectOwner.h"
#include "framework/scene/ObjectsContainer.h"
#include "game/core/TakeUseGamesBase.h"
#include "game/items/Item.h"

#include <memory>

namespace BrioTest {

// A take-and-use screen that logs the sounds, messages, pointers and inventory switches that
// hint rules, hidden-object lists, pointers and the hidden-object sub-game cause.
class TestTakeUse : public Brio::TakeUseGamesBase {
public:
    TestTakeUse() : TakeUseGamesBase(Brio::GetGameApp()) {}

    // Held as the application holds its screens, so that it can share itself.
    template <class T = TestTakeUse>
    static boost::shared_ptr<T> Make()
    {
        std::shared_ptr<T> screen = std::make_shared<T>();
        screen->mSelf = screen;
        // Weak links keep the deleter alive: it lets go of the screen when it runs.
        return boost::shared_ptr<T>(screen.get(), [screen](T*) mutable { screen.reset(); });
    }

    const char* GetClassName() const override { return "TestTakeUse"; }
    bool PlaySoundNamed(const std::string& id, int pan, double volume, bool looping, float stopAfter,
                        bool fade) override;
    float ShowMessage(const std::string& textId, int seconds, float fade) override;
    float ShowMessageAutoTime(const std::string& textId, float fade) override;
    void ShowHintPointer(const std::string& particleId, float x, float y) override;
    std::shared_ptr<Brio::noxParticleSystem> ShowCirclingHint(const std::string& particleId, float x, float y,
                                                              float radius, float speed, float turns, bool rotate,
                                                              bool drawAbsolute) override;
    void SetInventoryActive(bool active) override;
    void SetHasHiddenObjectsList(bool has) override;
    void SetArrowHover(const boost::shared_ptr<Brio::ActiveObject>& object, const std::string& clipPath,
                       Brio::Scene* scene) override;
    // A test item when the current scene's library has the definition clip.
    boost::shared_ptr<Brio::Item> CreateItemByName(const std::string& name, const std::string& type,
                                                   const std::string& definition) override;
    float GetFadeTime() override { return 1.5f; }

    // A sub-view with its own scene becomes current.
    sSubGame& AddSubGame(const boost::shared_ptr<Brio::Scene>& scene);
    // Ends the shown close-up, tutorial or message, in that order, running its callback;
    // false when none was waiting.
    bool CloseTutorial();
    // The text ids of the shown tutorial and message; empty when none is shown.
    std::string TutorialText() const;
    std::string MessageText() const;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        ar & boost::serialization::base_object<Brio::TakeUseGamesBase>(*this);
    }

    GameLog log;
    std::vector<std::unique_ptr<sSubGame>> subGames;
};

// An item in its scene with the image for all its states (40 x 40 when not given), the pick
// sound "SND_PICK", its owner the screen and its hit widget made.
boost::shared_ptr<Brio::Item> MakeTestItem(TestTakeUse& screen, const std::string& name, const std::string& type,
                                           const boost::weak_ptr<Brio::Scene>& scene);
boost::shared_ptr<Brio::Item> MakeTestItem(TestTakeUse& screen, const std::string& name, const std::string& type,
                                           const boost::weak_ptr<Brio::Scene>& scene, Brio::Image& image);

// Ten pixels a character, 20 high, ascent 15 with 2 of padding.
class TestFont : public Brio::Font {
public:
    TestFont();
    bool Load(const std::string& /*path*/) override { return true; }
    float CharWidth(wchar_t /*c*/) const override { return 10.0f; }
    float StringWidth(const std::wstring& text) const override { return 10.0f * static_cast<float>(text.size()); }
    // Logs "text x,y rrggbbaa" when a log is set.
    void DrawString(Brio::Graphics& g, float x, float y, const Brio::BrioTransform2D& transform,
                    const std::wstring& text, const Brio::Color& color) override;

    GameLog* drawn = nullptr;
};

} // namespace BrioTest

BOOST_CLASS_EXPORT_KEY2(BrioTest::TestTakeUse, "TestTakeUse")

#pragma once

// A take-and-use screen that logs what hint rules, hidden-object lists, pointers and the
// hidden-object sub-game ask of it, and items that log what is done to them.

#include "CoreTestSupport.h"

#include "framework/graphics/Font.h"
#include "framework/scene/ActiveObject.h"
#include "framework/scene/ObjectOwner.h"
#include "framework/scene/ObjectsContainer.h"
#include "game/core/TakeUseHost.h"

#include <boost/enable_shared_from_this.hpp>

namespace BrioTest {

// The inventory's item container as the screen names it (never dereferenced).
Brio::ItemContainer* TestInventory();

class TestItem : public Brio::ActiveObject, public Brio::IItem {
public:
    TestItem() = default;
    TestItem(const std::string& name, std::string type, const boost::weak_ptr<Brio::Scene>& scene, GameLog* log);
    static boost::shared_ptr<TestItem> Make(const std::string& name, const std::string& type,
                                            const boost::weak_ptr<Brio::Scene>& scene, GameLog* log);

    const std::string& GetType() const override { return type; }
    bool IsPickable() const override { return pickable; }
    Brio::ItemContainer* GetContainer() const override { return container; }
    void ApplyStateImage(int state) override;
    void PlayPickSound() override;
    void StartFloatingParticle() override;
    void StopFloatingParticle() override;
    void SetAnimationScale(float value) override { scale = value; }
    void MoveTo(const Brio::BrioVector2& position) override { SetPosition(position); }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        ar & boost::serialization::base_object<Brio::ActiveObject>(*this);
        ar & type;
    }

    std::string type;
    bool pickable = true;
    Brio::ItemContainer* container = nullptr;
    float scale = 1.0f;
    int state = 0;

private:
    GameLog* mLog = nullptr;
};

class TestTakeUse : public Brio::TakeUseHost,
                    public Brio::IObjectOwner,
                    public boost::enable_shared_from_this<TestTakeUse> {
public:
    TestTakeUse() : TakeUseHost(Brio::GetGameApp()) {}

    const char* GetClassName() const override { return "TestTakeUse"; }
    bool PlaySoundNamed(const std::string& id, int pan, double volume, bool looping, float stopAfter,
                        bool fade) override;

    // The owner of the scene objects the tests make: their hit widgets, and clicks heard.
    std::shared_ptr<Brio::IHint> GetTooltipHint() override { return GamesBase::GetTooltipHint(); }
    Brio::Widget& GetScreenWidget() override { return *this; }
    Brio::ButtonListener* GetButtonListener() override { return this; }
    Brio::Font* GetFont() override { return nullptr; }
    float ShowMessage(const std::string& textId, int seconds, float fade) override;
    float ShowMessageAutoTime(const std::string& textId, float fade) override;
    std::shared_ptr<Brio::noxParticleSystem> SpawnParticles(const std::string& id, float x, float y,
                                                            bool drawn) override;
    bool OnObjectClicked(Brio::ActiveObject* object) override;
    bool TakesLoadedObjects() const override { return true; }

    boost::shared_ptr<Brio::TakeUseHost> GetSharedHost() override { return shared_from_this(); }
    void ShowHintPointer(const std::string& particleId, float x, float y) override;
    std::shared_ptr<Brio::noxParticleSystem> ShowCirclingHint(const std::string& particleId, float x, float y,
                                                              float radius, float speed, float turns, bool rotate,
                                                              bool drawAbsolute) override;
    Brio::ItemContainer* GetInventoryContainer() override { return TestInventory(); }
    bool IsInventoryActive() override { return inventoryActive; }
    void SetInventoryActive(bool active) override;
    boost::shared_ptr<Brio::BaseObject>& GetHeldItem() override { return held; }
    void SetHasHiddenObjectsList(bool has) override;
    sSubGame* GetCurrentSubGame() override { return mCurrent; }
    void SetCurrentSubGame(sSubGame* subGame) override;
    // An item when the current scene's library has the definition clip.
    boost::shared_ptr<Brio::BaseObject> CreateItemByName(const std::string& name, const std::string& type,
                                                         const std::string& definition) override;
    bool AddObjectAt(const boost::shared_ptr<Brio::BaseObject>& item, float x, float y, bool align) override;
    boost::shared_ptr<Brio::ActiveObject> MakeActiveObject(const std::string& parentPath, const std::string& name,
                                                           float x, float y, int width, int height,
                                                           const std::string& hintText,
                                                           boost::function<void(Brio::ActiveObject&)> onClick) override;
    void SetArrowHover(const boost::shared_ptr<Brio::ActiveObject>& object, const std::string& clipPath,
                       Brio::Scene* scene) override;
    void MoveCursorAlongPath(const boost::shared_ptr<Brio::Path>& path, float duration) override;
    float ShowTutorialAutoTime(const std::string& textId, float fade) override;
    void ShowTutorialPanel(const std::string& textId, boost::function<void()> callback, bool allowSkipping,
                           bool blocking) override;
    float ShowTutorialMessage(const std::string& textId, boost::function<void()> callback, bool blocking) override;
    float ShowTutorialMessageAt(const std::string& textId, float x, float y, boost::function<void()> callback,
                                bool blocking, bool showFrame) override;
    void ZoomOnWidget(Brio::Widget* widget, boost::function<void()> callback, int mouseImage, float zoom) override;
    float GetFadeTime() override { return 1.5f; }

    // A sub-view with its own scene and container becomes current.
    sSubGame& AddSubGame(const boost::shared_ptr<Brio::Scene>& scene);
    // The pick of a clicked item: it becomes the held item and the rules hear of it.
    void Pick(const boost::shared_ptr<Brio::BaseObject>& item);
    // Runs the close callback of the last tutorial or close-up and forgets it.
    bool CloseTutorial();

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        ar & boost::serialization::base_object<Brio::TakeUseHost>(*this);
    }

    GameLog log;
    bool inventoryActive = true;
    boost::shared_ptr<Brio::BaseObject> held;
    boost::shared_ptr<Brio::Path> cursorPath;
    boost::function<void()> tutorialClosed;
    // Runs after every pick, as a location hands the pick on.
    std::function<void()> afterPick;
    std::vector<std::unique_ptr<sSubGame>> subGames;

private:
    sSubGame* mCurrent = nullptr;
};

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

// A scene read from the text, written into the folder.
boost::shared_ptr<Brio::Scene> SceneFromText(const TempFolder& folder, const std::string& name,
                                             const std::string& text);

} // namespace BrioTest

BOOST_CLASS_EXPORT_KEY2(BrioTest::TestTakeUse, "TestTakeUse")
BOOST_CLASS_EXPORT_KEY2(BrioTest::TestItem, "TestItem")

#include "TakeUseTestSupport.h"

#include "framework/scene/Path.h"
#include "framework/scene/Scene.h"

#include <cstdio>
#include <fstream>

#include <boost/make_shared.hpp>

BOOST_CLASS_EXPORT_IMPLEMENT(BrioTest::TestTakeUse)
BOOST_CLASS_EXPORT_IMPLEMENT(BrioTest::TestItem)

namespace BrioTest {

namespace {

std::string Coords(float x, float y)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.0f,%.0f", x, y);
    return text;
}

} // namespace

Brio::ItemContainer* TestInventory()
{
    static int inventory = 0;
    return reinterpret_cast<Brio::ItemContainer*>(&inventory);
}

// --- TestItem ------------------------------------------------------------------------------

TestItem::TestItem(const std::string& name, std::string itemType, const boost::weak_ptr<Brio::Scene>& scene,
                   GameLog* log)
    : ActiveObject(name.c_str(), nullptr, scene), type(std::move(itemType)), mLog(log)
{
}

boost::shared_ptr<TestItem> TestItem::Make(const std::string& name, const std::string& type,
                                           const boost::weak_ptr<Brio::Scene>& scene, GameLog* log)
{
    const boost::shared_ptr<TestItem> item(new TestItem(name, type, scene, log));
    item->SetSelf(item);
    return item;
}

void TestItem::ApplyStateImage(int value)
{
    state = value;
    if (mLog)
        mLog->push_back(GetName() + ".state " + std::to_string(value));
}

void TestItem::PlayPickSound()
{
    if (mLog)
        mLog->push_back(GetName() + ".pickSound");
}

void TestItem::StartFloatingParticle()
{
    if (mLog)
        mLog->push_back(GetName() + ".float");
}

void TestItem::StopFloatingParticle()
{
    if (mLog)
        mLog->push_back(GetName() + ".arrived");
}

// --- TestTakeUse ---------------------------------------------------------------------------

bool TestTakeUse::PlaySoundNamed(const std::string& id, int /*pan*/, double /*volume*/, bool /*looping*/,
                                 float /*stopAfter*/, bool /*fade*/)
{
    log.push_back("sound " + id);
    return true;
}

float TestTakeUse::ShowMessage(const std::string& textId, int /*seconds*/, float /*fade*/)
{
    log.push_back("message " + textId);
    return 1.0f;
}

float TestTakeUse::ShowMessageAutoTime(const std::string& textId, float /*fade*/)
{
    log.push_back("message " + textId);
    return 1.0f;
}

std::shared_ptr<Brio::noxParticleSystem> TestTakeUse::SpawnParticles(const std::string& id, float x, float y,
                                                                     bool drawn)
{
    return TGameBaseWidget::SpawnParticles(id, x, y, drawn);
}

bool TestTakeUse::OnObjectClicked(Brio::ActiveObject* object)
{
    if (object)
        NotifyClick(*object);
    return false;
}

void TestTakeUse::ShowHintPointer(const std::string& particleId, float x, float y)
{
    log.push_back("pointer " + particleId + " " + Coords(x, y));
}

std::shared_ptr<Brio::noxParticleSystem> TestTakeUse::ShowCirclingHint(const std::string& particleId, float x, float y,
                                                                       float radius, float speed, float turns,
                                                                       bool rotate, bool drawAbsolute)
{
    log.push_back("circling " + particleId + " " + Coords(x, y) + " " + Coords(radius, speed) + " " +
                  Coords(turns, rotate ? 1.0f : 0.0f) + (drawAbsolute ? " absolute" : ""));
    return {};
}

void TestTakeUse::SetInventoryActive(bool active)
{
    inventoryActive = active;
    log.push_back(std::string("inventory ") + (active ? "on" : "off"));
}

void TestTakeUse::SetHasHiddenObjectsList(bool has)
{
    log.push_back(std::string("hasList ") + (has ? "true" : "false"));
}

void TestTakeUse::SetCurrentSubGame(sSubGame* subGame)
{
    mCurrent = subGame;
    SetScene(subGame ? subGame->scene : boost::shared_ptr<Brio::Scene>());
}

TestTakeUse::sSubGame& TestTakeUse::AddSubGame(const boost::shared_ptr<Brio::Scene>& scene)
{
    subGames.push_back(std::make_unique<sSubGame>());
    sSubGame& subGame = *subGames.back();
    subGame.scene = scene;
    subGame.container = boost::make_shared<Brio::ObjectsContainer>();
    SetCurrentSubGame(&subGame);
    return subGame;
}

boost::shared_ptr<Brio::BaseObject> TestTakeUse::CreateItemByName(const std::string& name, const std::string& type,
                                                                  const std::string& definition)
{
    if (!mCurrent || !mCurrent->scene || !mCurrent->scene->GetClip("_library." + definition))
        return boost::shared_ptr<Brio::BaseObject>();
    const boost::shared_ptr<TestItem> item = TestItem::Make(name, type, mCurrent->scene, &log);
    item->SetOwner(this);
    item->SetSize(40, 40, false);
    // Each found item is picked through its click.
    boost::weak_ptr<TestItem> link = item;
    item->SetClickHandler([this, link](Brio::ActiveObject&) { Pick(link.lock()); });
    return item;
}

bool TestTakeUse::AddObjectAt(const boost::shared_ptr<Brio::BaseObject>& item, float x, float y, bool /*align*/)
{
    if (!item || !mCurrent)
        return false;
    item->SetPosition(x, y);
    return mCurrent->container->AddObject(item);
}

boost::shared_ptr<Brio::ActiveObject> TestTakeUse::MakeActiveObject(const std::string& parentPath,
                                                                    const std::string& name, float x, float y,
                                                                    int width, int height, const std::string& hintText,
                                                                    boost::function<void(Brio::ActiveObject&)> onClick)
{
    if (!mCurrent)
        return boost::shared_ptr<Brio::ActiveObject>();
    const boost::shared_ptr<Brio::ActiveObject> object =
        Brio::ActiveObject::Create(name.c_str(), parentPath.c_str(), mCurrent->scene);
    object->SetOwner(this);
    object->SetPosition(x, y);
    object->SetSize(width, height, false);
    object->SetClickHandler(std::move(onClick));
    object->SetHintText(hintText);
    mCurrent->container->AddObject(object);
    return object;
}

void TestTakeUse::SetArrowHover(const boost::shared_ptr<Brio::ActiveObject>& object, const std::string& clipPath,
                                Brio::Scene* scene)
{
    if (object && scene && !clipPath.empty())
        log.push_back("arrowHover " + object->GetName() + " " + clipPath);
}

void TestTakeUse::MoveCursorAlongPath(const boost::shared_ptr<Brio::Path>& path, float duration)
{
    cursorPath = path;
    log.push_back("cursorPath " + std::to_string(duration).substr(0, 4));
}

float TestTakeUse::ShowTutorialAutoTime(const std::string& textId, float fade)
{
    log.push_back("tutorialText " + textId + " " + std::to_string(fade).substr(0, 4));
    return 1.0f;
}

void TestTakeUse::ShowTutorialPanel(const std::string& textId, boost::function<void()> callback, bool allowSkipping,
                                    bool blocking)
{
    log.push_back("tutorialPanel " + textId + (allowSkipping ? " skip" : "") + (blocking ? " block" : ""));
    tutorialClosed = std::move(callback);
}

float TestTakeUse::ShowTutorialMessage(const std::string& textId, boost::function<void()> callback, bool blocking)
{
    log.push_back("tutorialMessage " + textId + (blocking ? " block" : ""));
    if (callback)
        tutorialClosed = std::move(callback);
    return 1.0f;
}

float TestTakeUse::ShowTutorialMessageAt(const std::string& textId, float x, float y, boost::function<void()> callback,
                                         bool blocking, bool showFrame)
{
    log.push_back("tutorialMessageAt " + textId + " " + Coords(x, y) + (blocking ? " block" : "") +
                  (showFrame ? " frame" : ""));
    tutorialClosed = std::move(callback);
    return 1.0f;
}

void TestTakeUse::ZoomOnWidget(Brio::Widget* widget, boost::function<void()> callback, int mouseImage, float zoom)
{
    log.push_back(std::string("zoom ") + (widget ? "widget" : "none") + " " + std::to_string(mouseImage) + " " +
                  std::to_string(zoom).substr(0, 3));
    tutorialClosed = std::move(callback);
}

void TestTakeUse::Pick(const boost::shared_ptr<Brio::BaseObject>& item)
{
    if (!item)
        return;
    held = item;
    log.push_back("pick " + item->GetName());
    NotifyPick(*item);
    if (afterPick)
        afterPick();
}

bool TestTakeUse::CloseTutorial()
{
    if (!tutorialClosed)
        return false;
    const boost::function<void()> callback = tutorialClosed;
    tutorialClosed.clear();
    callback();
    return true;
}

// --- TestFont and scenes -------------------------------------------------------------------

TestFont::TestFont()
{
    mHeight = 20;
    mAscent = 15;
    mAscentPadding = 2;
}

void TestFont::DrawString(Brio::Graphics& /*g*/, float x, float y, const Brio::BrioTransform2D& /*transform*/,
                          const std::wstring& text, const Brio::Color& color)
{
    if (!drawn)
        return;
    char colour[16];
    std::snprintf(colour, sizeof colour, "%02x%02x%02x%02x", color.mRed, color.mGreen, color.mBlue, color.mAlpha);
    drawn->push_back(std::string(text.begin(), text.end()) + " " + Coords(x, y) + " " + colour);
}

boost::shared_ptr<Brio::Scene> SceneFromText(const TempFolder& folder, const std::string& name,
                                             const std::string& text)
{
    const std::string path = folder.Path() + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    const boost::shared_ptr<Brio::Scene> scene = Brio::Scene::Create();
    EXPECT_TRUE(scene->LoadFile(path)) << scene->GetLoadMessage();
    return scene;
}

} // namespace BrioTest

/*
 * Turns what game code asks of a screen into lines of text, kept in the order they arrive, so that
 * a test can compare strings. The sound, message and pointer overrides only log, while the
 * inventory, hidden-list and arrow-hover overrides run the base method first, so the real state
 * changes as well. Items come from MakeTestItem; CreateItemByName reaches it only once a sub-game
 * with a scene is current, which AddSubGame arranges. CloseTutorial acts for the player who
 * dismisses what is shown. The font logs drawn text in the same style.
 */
#include "TakeUseTestSupport.h"

#include "framework/scene/Path.h"
#include "game/core/HintEffects.h"
#include "support/RecordingRenderer.h"
#include "framework/scene/Scene.h"

#include <cstdio>

#include <boost/make_shared.hpp>

// Pairs with the export key in the header and instantiates the Boost serialization code for this
// class. It belongs in one source file and outside any namespace.
BOOST_CLASS_EXPORT_IMPLEMENT(BrioTest::TestTakeUse)

namespace BrioTest {

namespace {

// Rounds to whole numbers, so 12.4 is logged as 12 and differences in the fraction can vanish.
// ShowCirclingHint also uses it for pairs that are not positions, where a speed of 0.4 reads as 0.
std::string Coords(float x, float y)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.0f,%.0f", x, y);
    return text;
}

} // namespace

boost::shared_ptr<Brio::Item> MakeTestItem(TestTakeUse& screen, const std::string& name, const std::string& type,
                                           const boost::weak_ptr<Brio::Scene>& scene)
{
    // Static because Item::Create is given the image's address: the one image is shared by the
    // items made this way and outlives them.
    static SizedImage image(40, 40);
    return MakeTestItem(screen, name, type, scene, image);
}

boost::shared_ptr<Brio::Item> MakeTestItem(TestTakeUse& screen, const std::string& name, const std::string& type,
                                           const boost::weak_ptr<Brio::Scene>& scene, Brio::Image& image)
{
    const boost::shared_ptr<Brio::Item> item =
        Brio::Item::Create(name.c_str(), nullptr, scene, &image, &image, &image, "SND_PICK", "SND_DROP");
    item->SetType(type);
    item->SetOwner(&screen);
    item->CreateHitWidget(false);
    item->SetState(Brio::Item::kInScene);
    return item;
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

void TestTakeUse::ShowHintPointer(const std::string& particleId, float x, float y)
{
    log.push_back("pointer " + particleId + " " + Coords(x, y));
}

std::shared_ptr<Brio::noxParticleSystem> TestTakeUse::ShowCirclingHint(const std::string& particleId, float x, float y,
                                                                       float radius, float speed, float turns,
                                                                       bool rotate, bool drawAbsolute)
{
    // For example, id "P" at (10, 20) with radius 30, speed 2, one turn, rotating and drawn
    // absolutely gives "circling P 10,20 30,2 1,1 absolute".
    log.push_back("circling " + particleId + " " + Coords(x, y) + " " + Coords(radius, speed) + " " +
                  Coords(turns, rotate ? 1.0f : 0.0f) + (drawAbsolute ? " absolute" : ""));
    return {};
}

void TestTakeUse::SetInventoryActive(bool active)
{
    // The base runs first, so anything it logs through the other overrides stands before this
    // method's own line.
    TakeUseGamesBase::SetInventoryActive(active);
    log.push_back(std::string("inventory ") + (active ? "on" : "off"));
}

void TestTakeUse::SetHasHiddenObjectsList(bool has)
{
    TakeUseGamesBase::SetHasHiddenObjectsList(has);
    log.push_back(std::string("hasList ") + (has ? "true" : "false"));
}

void TestTakeUse::SetArrowHover(const boost::shared_ptr<Brio::ActiveObject>& object, const std::string& clipPath,
                                Brio::Scene* scene)
{
    TakeUseGamesBase::SetArrowHover(object, clipPath, scene);
    if (object && scene && !clipPath.empty())
        log.push_back("arrowHover " + object->GetName() + " " + clipPath);
}

TestTakeUse::sSubGame& TestTakeUse::AddSubGame(const boost::shared_ptr<Brio::Scene>& scene)
{
    // Each sub-game is allocated on its own, so the returned reference and the current pointer
    // stay valid when the vector grows.
    subGames.push_back(std::make_unique<sSubGame>());
    sSubGame& subGame = *subGames.back();
    subGame.scene = scene;
    SetCurrentSubGame(&subGame);
    return subGame;
}

boost::shared_ptr<Brio::Item> TestTakeUse::CreateItemByName(const std::string& name, const std::string& type,
                                                            const std::string& definition)
{
    sSubGame* current = GetCurrentSubGame();
    if (!current || !current->scene || !current->scene->GetClip("_library." + definition))
        return boost::shared_ptr<Brio::Item>();
    return MakeTestItem(*this, name, type, current->scene);
}

bool TestTakeUse::CloseTutorial()
{
    if (!mOnCloseUpEnd.empty()) {
        // The callback is copied and the member cleared before the call. A callback that sets a
        // new close-up handler therefore keeps it; clearing afterwards would wipe it out.
        const boost::function<void()> callback = mOnCloseUpEnd;
        mOnCloseUpEnd.clear();
        callback();
        return true;
    }
    if (!mOnTutorialClosed.empty()) {
        CloseOverlays();
        return true;
    }
    if (!mOnMessageClosed.empty()) {
        CloseMessage();
        return true;
    }
    return false;
}

std::string TestTakeUse::TutorialText() const
{
    return mTutorialHint && mTutorialHint->IsVisible() ? mTutorialHint->GetTextId() : std::string();
}

std::string TestTakeUse::MessageText() const
{
    return mMessageHint && mMessageHint->IsVisible() ? mMessageHint->GetTextId() : std::string();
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
    // Without a log the text is dropped, so the font also serves tests that do not look at
    // drawing.
    if (!drawn)
        return;
    char colour[16];
    std::snprintf(colour, sizeof colour, "%02x%02x%02x%02x", color.mRed, color.mGreen, color.mBlue, color.mAlpha);
    // Each wide character is narrowed on its own, so only plain ASCII text is logged faithfully.
    drawn->push_back(std::string(text.begin(), text.end()) + " " + Coords(x, y) + " " + colour);
}

} // namespace BrioTest

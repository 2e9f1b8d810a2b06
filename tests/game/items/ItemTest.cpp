// Items: what each place state looks like and does, layer moves under zoom, the tooltip and
// hint rules, drawing through a use animation's nodes, the swing animations, and the archive
// form with its cursor rule.
#include "ItemTestSupport.h"

#include "framework/scene/MemoryFiles.h"

#include "framework/functioninfo/BoundedIArchive.h"
#include "framework/functioninfo/FunctionByName.h"
#include "framework/functioninfo/StoredPtr.h"
#include "framework/particles/ParticleSystem.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Command.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/Transform.h"
#include "game/items/Inventory.h"
#include "game/items/ItemsUseAnimations.h"

#include <boost/archive/binary_oarchive.hpp>
#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>
#include <boost/serialization/shared_ptr.hpp>

#include <cmath>
#include <sstream>

using namespace BrioTest;
using Brio::Item;
using ItemPtr = boost::shared_ptr<Item>;
using boost::placeholders::_1;
using boost::placeholders::_2;

namespace {

// Writes through the shared pointer, so LoadItem has to read a shared pointer too.
std::string SaveItem(const ItemPtr& item)
{
    std::stringstream stream;
    {
        boost::archive::binary_oarchive out(stream);
        out << item;
    }
    return stream.str();
}

// The read or the check throws on a damaged record, so no half-loaded item is returned.
ItemPtr LoadItem(const std::string& bytes)
{
    ItemPtr item;
    Brio::BoundedIArchive in(bytes.data(), bytes.size());
    in >> item;
    in.CheckInStep();
    return item;
}

// No item is bound in: both arguments arrive at the call, so one function can serve any item and
// can be saved with it.
Item::UseAnimation Hammer()
{
    return boost::bind(&Brio::ItemsUseAnimations::mHammerAnim, _1, _2);
}

Item::UseAnimation Machete()
{
    return boost::bind(&Brio::ItemsUseAnimations::mMacheteAnim, _1, _2);
}

// The net turn of the animation's pivot in degrees, in (-180, 180].
float PivotTurn(const ItemPtr& item)
{
    // An item without a pivot counts as not turned.
    const auto pivot = item->GetTransform()->GetChild(0);
    float degrees = pivot ? pivot->GetRotationDegrees() : 0.0f;
    // A reading of 336 becomes -24, so left and right swings can be compared by sign.
    if (degrees > 180.0f)
        degrees -= 360.0f;
    return degrees;
}

} // namespace

TEST_F(ItemTest, EachStateHasItsImageLayerAndHitTest)
{
    struct Case {
        int state;
        Brio::Image* image;
        int width;
        int height;
        bool drawnByOwner;
        bool pixelMask;
        bool guiLayer;
        bool filtered;
    };
    // Only state 0 draws itself and tests its pixels. States 1 and 4 sit on the GUI layer, and
    // states 3 and 4 share the slot image. Width and height follow the image, so the same item is
    // 40 by 30 in state 0 and 20 by 20 in state 1.
    const Case cases[] = {
        {0, &sceneImage, 40, 30, false, true, false, false},
        {1, &iconImage, 20, 20, true, false, true, false},
        {2, &iconImage, 20, 20, false, false, false, true},
        {3, &slotImage, 30, 40, true, false, false, true},
        {4, &slotImage, 30, 40, true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("state " + std::to_string(c.state));
        const ItemPtr item = MakeItem("Key", 100, 100);
        item->SetState(c.state);
        ASSERT_TRUE(item->GetCurrentImage());
        EXPECT_EQ(item->GetCurrentImage()->GetImage(), c.image);
        EXPECT_EQ(item->GetWidth(), c.width);
        EXPECT_EQ(item->GetHeight(), c.height);
        EXPECT_EQ(item->IsDrawnByOwner(), c.drawnByOwner);
        EXPECT_EQ(item->GetUseHitMask(), c.pixelMask);
        EXPECT_EQ(item->GetButton()->GetGuiLayer(), c.guiLayer);
        EXPECT_EQ(item->GetCurrentImage()->GetLinearFiltering(), c.filtered);
        // For states 1 and 4 this has to undo the GUI layer; for the others the flag simply stays
        // off.
        item->SetState(Item::kInScene);
        EXPECT_FALSE(item->GetButton()->GetGuiLayer()) << "back on the scene layer";
    }

    // A state-3 mask turns pixel testing on in the slot; state 5 has no image.
    const ItemPtr item = MakeItem("Key", 100, 100);
    // The same size as the slot image, which is what the item shows in that state.
    SizedImage mask(30, 40);
    item->SetHitMaskImage(3u, &mask);
    item->SetState(Item::kInSlot);
    EXPECT_TRUE(item->GetUseHitMask());
    item->SetState(Item::kUnplaced);
    EXPECT_FALSE(item->GetCurrentImage());
    // With no image to measure, the width falls back to 1.
    EXPECT_EQ(item->GetWidth(), 1);
    EXPECT_TRUE(item->IsDrawnByOwner());
}

TEST_F(ItemTest, MaskImagesBeyondTheFourStatesAreIgnored)
{
    const ItemPtr item = MakeItem("Key", 100, 100);
    SizedImage mask(40, 30);
    // Valid indexes run from 0 to 3. Index 4 is dropped, and the loop checks that it did not land
    // in another state's place.
    item->SetHitMaskImage(4u, &mask);
    for (unsigned index = 0; index < 4; ++index)
        EXPECT_EQ(item->GetHitMaskImage(index), nullptr);
    // The new item is in state 0, so this mask applies right away without a state change.
    item->SetHitMaskImage(0u, &mask);
    EXPECT_EQ(item->GetHitMaskImage(0u), &mask);
    EXPECT_EQ(item->GetButton()->mHitMaskImage, &mask) << "the current state's mask goes to the widget at once";
}

TEST_F(ItemTest, TheHitWidgetTakesTheSlotImageAndInTheBarTheIcon)
{
    const ItemPtr item = MakeItem("Key", 100, 100);
    ASSERT_TRUE(item->GetButton());
    EXPECT_EQ(item->GetButton()->mNormalImage, &slotImage);
    // Building the widget again succeeds and chooses the slot image once more.
    EXPECT_TRUE(item->CreateHitWidget(true));
    EXPECT_EQ(item->GetButton()->mNormalImage, &slotImage);
    // Swaps the image on the existing widget; nothing has to be rebuilt.
    item->UseIconHitImage();
    EXPECT_EQ(item->GetButton()->mNormalImage, &iconImage);
    item->SetOwner(nullptr);
    EXPECT_FALSE(item->CreateHitWidget(true)) << "no widget without a screen";
}

TEST_F(ItemTest, TheCursorAndSoundsFollowTheHeldState)
{
    struct Step {
        int state;
        const char* sound;  // null: none
        bool cursor;
    };
    // The rows form a chain, each starting from the state the row before left. Entering state 2
    // gives the pick sound and leaving it gives the drop sound; 1 to 3 and 3 to 0 are silent. The
    // system cursor is off only in state 2.
    const Step steps[] = {
        {2, "sound SND_PICK", false}, {1, "sound SND_DROP", true}, {3, nullptr, true},
        {2, "sound SND_PICK", false}, {3, "sound SND_DROP", true}, {0, nullptr, true},
    };
    const ItemPtr item = MakeItem("Key", 100, 100);
    Take();
    for (const Step& step : steps) {
        SCOPED_TRACE("to state " + std::to_string(step.state));
        item->SetState(step.state);
        const EventLog expected = step.sound ? EventLog{step.sound} : EventLog{};
        EXPECT_EQ(Take(), expected);
        EXPECT_EQ(app->IsSystemCursorEnabled(), step.cursor);
    }
}

TEST_F(ItemTest, AnItemDestroyedRestoresTheCursorOnlyWhenItHidIt)
{
    {
        // The inner scope destroys the item while it is held, and that has to bring the cursor
        // back.
        const ItemPtr held = MakeItem("Key");
        held->SetState(Item::kHeld);
        EXPECT_FALSE(app->IsSystemCursorEnabled());
    }
    EXPECT_TRUE(app->IsSystemCursorEnabled());

    const ItemPtr held = MakeItem("Key");
    held->SetState(Item::kHeld);
    {
        // This one was never held, so its end must leave the cursor hidden for the item that still
        // is.
        const ItemPtr lying = MakeItem("Stone");
    }
    EXPECT_FALSE(app->IsSystemCursorEnabled()) << "another item going shows no second cursor";
}

TEST_F(ItemTest, ChangingLayerKeepsTheItemsPlaceOnTheScreen)
{
    // Under this zoom the scene point 100,50 shows at 200,100 on the screen, which is the factor
    // of two in the checks below.
    ZoomIn();
    const ItemPtr item = MakeItem("Key", 100, 50);
    // Entering the GUI layer turns scene coordinates into screen ones, so the item appears not to
    // move.
    item->SetState(Item::kInInventory);
    EXPECT_EQ(item->GetPosition(), Brio::BrioVector2(200, 100));
    item->SetState(Item::kSlotOnGui);
    EXPECT_EQ(item->GetPosition(), Brio::BrioVector2(200, 100)) << "already on the GUI layer";
    // A held item uses scene coordinates again, so 200,100 is halved to 100,50.
    item->SetState(Item::kHeld);
    EXPECT_EQ(item->GetPosition(), Brio::BrioVector2(100, 50));
    // The false argument skips the conversion, so the position numbers stay while the widget
    // changes layer. A caller that passes it must set the position itself.
    item->ApplyStateImage(Item::kInInventory, false);
    EXPECT_EQ(item->GetPosition(), Brio::BrioVector2(100, 50)) << "without the move only the widget changes layer";
    EXPECT_TRUE(item->GetButton()->GetGuiLayer());
}

TEST_F(ItemTest, TooltipsShowForItemsThatAreNeitherHeldNorPicked)
{
    const auto inventory = Brio::Inventory::Create();
    const ItemPtr item = MakeItem("Key", 100, 100);
    item->SetTooltipText("TIP_KEY");
    item->SetContainer(inventory);
    Take();

    item->OnMouseEnter();
    // The sound comes before the text is set, and the text is set before the tooltip is shown.
    EXPECT_EQ(Take(), (EventLog{"app sound SND_COMMON_GUI_OVER", "tooltip TIP_KEY", "tooltip show 4"}));
    EXPECT_TRUE(item->IsHovered());
    item->OnMouseLeave();
    EXPECT_EQ(Take(), (EventLog{"tooltip hide"}));

    // A picked item keeps the hover sound but shows no tooltip.
    item->SetPicked(true);
    item->OnMouseEnter();
    EXPECT_EQ(Take(), (EventLog{"app sound SND_COMMON_GUI_OVER"}));
    item->OnMouseLeave();
    item->SetPicked(false);
    item->SetState(Item::kHeld);
    // Drops the pick sound of becoming held, which would otherwise stand before the hover sound.
    Take();
    item->OnMouseEnter();
    EXPECT_EQ(Take(), (EventLog{"app sound SND_COMMON_GUI_OVER"}));
    item->OnMouseLeave();

    item->SetInputLocked(true);
    item->OnMouseEnter();
    EXPECT_EQ(Take(), EventLog{}) << "a locked item makes the bar no hover sound";
    item->OnMouseLeave();
    item->SetInputLocked(false);
    item->mSetActive(false);
    item->OnMouseEnter();
    EXPECT_EQ(Take(), EventLog{});
    EXPECT_FALSE(item->IsHovered()) << "an inactive item ignores the mouse";
    item->ClearContainer();
}

TEST_F(ItemTest, PressingAnItemShowsItsHint)
{
    const ItemPtr item = MakeItem("Key", 100, 100);
    Take();
    // With no hint text set, a press shows nothing.
    item->OnMouseDown();
    EXPECT_EQ(Take(), EventLog{});
    item->SetHintText("HINT_KEY");
    item->SetHintTime(7);
    item->OnMouseDown();
    EXPECT_EQ(Take(), (EventLog{"message HINT_KEY auto 0.2"}));
    // Showing the hint also resets the time, from 7 to -1.
    EXPECT_EQ(item->GetHintTime(), -1);
    EXPECT_TRUE(item->IsPressed());
}

TEST_F(ItemTest, ThePictureIsDrawnThroughTheDeepestFirstChildWithBothScales)
{
    const ItemPtr item = MakeItem("Key", 100, 100);
    // Gives the matrix of the last draw. If nothing was drawn it returns a default matrix, so the
    // test fails on the count and does not read an empty list.
    const auto drawn = [&] {
        const auto draws = DrawsOf(item);
        EXPECT_EQ(draws.size(), 1u);
        return draws.empty() ? Brio::cMatrix3x3() : draws.back().matrix;
    };
    const Brio::cMatrix3x3 plain = drawn();

    item->SetBaseScale(0.5f);
    item->SetAnimationScale(4.0f);
    const Brio::cMatrix3x3 scaled = drawn();
    // The two scales multiply: 0.5 times 4 gives 2.
    EXPECT_FLOAT_EQ(scaled.m00, 2.0f * plain.m00);
    // Both scales go back to 1 so that the shift measured below is not scaled.
    item->SetBaseScale(1.0f);
    item->SetAnimationScale(1.0f);

    const auto child = boost::make_shared<Brio::TTransformTree>();
    const auto grandchild = boost::make_shared<Brio::TTransformTree>();
    item->GetTransform()->AddChild(child);
    child->AddChild(grandchild);
    // Only the deepest node is moved, so a shift of 10,5 in the result proves that the drawing
    // goes down through both levels.
    grandchild->Translate(10, 5);
    item->GetTransform()->AddChild(boost::make_shared<Brio::TTransformTree>());  // a second child draws nothing
    const Brio::cMatrix3x3 moved = drawn();
    EXPECT_FLOAT_EQ(moved.m20, plain.m20 + 10);
    EXPECT_FLOAT_EQ(moved.m21, plain.m21 + 5);
    // The extra nodes have to go before the next part, or their shift would enter its matrices.
    item->GetTransform()->ClearChildren();

    // Held, the picture is drawn where the scene point shows on the screen.
    item->SetState(Item::kHeld);
    item->SetPosition(200, 100);
    const Brio::cMatrix3x3 unzoomed = drawn();
    ZoomIn();
    // Half of 200,100: under the zoom this scene point shows at the same place on the screen, so
    // the two matrices must agree.
    item->SetPosition(100, 50);
    const Brio::cMatrix3x3 zoomed = drawn();
    EXPECT_FLOAT_EQ(zoomed.m20, unzoomed.m20);
    EXPECT_FLOAT_EQ(zoomed.m21, unzoomed.m21);

    // Hidden or inactive items draw nothing.
    item->SetHidden(true);
    EXPECT_TRUE(DrawsOf(item).empty());
}

TEST_F(ItemTest, SwingAnimationsTurnThePivotAndRemoveIt)
{
    struct Probe {
        float time;
        float turn;
    };
    struct Case {
        const char* name;
        Item::UseAnimation animation;
        std::vector<Probe> probes;
        float end;
    };
    // Times are in seconds from the start and turns in degrees. The hammer draws back to -48 at
    // 0.4, strikes through 0 to 48 by 0.6 and is back at rest at 1.0. The machete swings out to 24
    // and back twice, each stroke taking 0.2.
    const Case cases[] = {
        {"hammer", Hammer(), {{0.2f, -24}, {0.4f, -48}, {0.5f, 0}, {0.6f, 48}, {0.8f, 24}}, 1.0f},
        {"machete", Machete(), {{0.1f, 12}, {0.2f, 24}, {0.4f, 0}, {0.6f, 24}}, 0.8f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ItemPtr item = MakeItem("Tool", 100, 100);
        item->SetUseAnimation(c.animation);
        Brio::TCommandManager& commands = screen->GetCommandManager();
        item->PlayUseAnimation();
        ASSERT_EQ(item->GetTransform()->GetChildCount(), 1);
        const auto pivot = item->GetTransform()->GetChild(0);
        // The pivot's 40,40 and its child's -40,-40 cancel out while the turn is zero, so the
        // picture does not jump when the swing starts. It then turns about the point 40,40.
        EXPECT_EQ(pivot->GetPosition(), Brio::BrioVector2(40, 40));
        ASSERT_EQ(pivot->GetChildCount(), 1);
        EXPECT_EQ(pivot->GetChild(0)->GetPosition(), Brio::BrioVector2(-40, -40));

        float now = 0.0f;
        for (const Probe& probe : c.probes) {
            // The small margin absorbs rounding in the repeated 0.05 steps; without it a sum just
            // short of the probe time would run one step too many. The clock carries on from probe
            // to probe.
            while (now < probe.time - 1e-4f) {
                commands.Update(0.05f);
                now += 0.05f;
            }
            EXPECT_NEAR(PivotTurn(item), probe.turn, 0.05f) << "at " << probe.time << " s";
        }
        // Stops one step before the end, at 0.95 for the hammer and 0.75 for the machete.
        while (now < c.end - 0.05f - 1e-4f) {
            commands.Update(0.05f);
            now += 0.05f;
        }
        EXPECT_EQ(item->GetTransform()->GetChildCount(), 1) << "still swinging just before the end";
        // One step reaches the end, and the second leaves room for the pivot's removal to follow
        // it.
        commands.Update(0.05f);
        commands.Update(0.05f);
        EXPECT_EQ(item->GetTransform()->GetChildCount(), 0);
        // The local pointer keeps the pivot alive after it has left the tree, so its last angle
        // can still be read.
        float turn = pivot->GetRotationDegrees();
        // An angle just below 360 has to count as just below zero for the comparison.
        if (turn > 180.0f)
            turn -= 360.0f;
        EXPECT_NEAR(turn, 0.0f, 0.05f) << "back at the starting angle";
        // The cases share the screen's command queue, so it is emptied before the next item uses
        // it.
        commands.Clear();
    }
}

TEST_F(ItemTest, ASwingSavedMidwayLeavesTheLoadedItemAtRest)
{
    const struct {
        const char* name;
        Item::UseAnimation animation;
        // Both times fall within a stroke: the hammer is striking through zero and the machete is
        // on its first way back.
        float saveAt;
    } cases[] = {{"hammer", Hammer(), 0.5f}, {"machete", Machete(), 0.3f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ItemPtr item = MakeItem("Tool", 100, 100);
        item->SetUseAnimation(c.animation);
        Brio::TCommandManager& commands = screen->GetCommandManager();
        item->PlayUseAnimation();
        for (float now = 0.0f; now < c.saveAt - 1e-4f; now += 0.05f)
            commands.Update(0.05f);
        ASSERT_EQ(item->GetTransform()->GetChildCount(), 1) << "swinging when saved";
        // The count is a running total, so only its change during this save means anything.
        const std::size_t unnamed = Brio::GetUnmatchedCallbackCount();
        std::stringstream stream;
        {
            boost::archive::binary_oarchive out(stream);
            // Item and commands go into one archive, so the commands' references to the item can
            // be matched to the loaded one.
            out << item << commands;
        }
        EXPECT_EQ(Brio::GetUnmatchedCallbackCount(), unnamed) << "no callback of the swing written without a name";
        commands.Clear();
        const std::string bytes = stream.str();

        ItemPtr loaded;
        // The loaded commands get a manager of their own, apart from the screen's.
        Brio::TCommandManager resumed;
        {
            // One scope covers both reads, as the commands follow the item in the same archive.
            Brio::StoredPtrLoadScope records;
            Brio::BoundedIArchive in(bytes.data(), bytes.size());
            in >> loaded >> resumed;
            in.CheckInStep();
        }
        ASSERT_TRUE(loaded);
        // The item was saved with a pivot in its tree, yet it loads without one.
        EXPECT_EQ(loaded->GetTransform()->GetChildCount(), 0) << "the loaded item at rest, as the swing ends";
        // A single short step must be enough to use up whatever commands were loaded; the rest of
        // the swing would take longer than that.
        resumed.Update(0.05f);
        EXPECT_TRUE(resumed.GetCommands().empty()) << "nothing of the swing runs on";
    }
}

TEST_F(ItemTest, ASecondSwingWaitsBehindTheFirstAndNothingPlaysWithoutAnimationOrScreen)
{
    const ItemPtr item = MakeItem("Hammer", 100, 100);
    // No animation has been set yet, so the call does nothing.
    item->PlayUseAnimation();
    EXPECT_EQ(item->GetTransform()->GetChildCount(), 0);
    item->SetUseAnimation(Hammer());
    item->PlayUseAnimation();
    // The second pivot joins the tree at once, although its swing has to wait in the queue.
    item->PlayUseAnimation();
    EXPECT_EQ(item->GetTransform()->GetChildCount(), 2) << "the second pivot comes after the first";
    // The queue is cleared before the nodes are, so no waiting command works on a pivot that has
    // been removed.
    screen->GetCommandManager().Clear();

    item->GetTransform()->ClearChildren();
    // Without an owner there is no command queue to play on, so not even the pivot is added.
    item->SetOwner(nullptr);
    item->PlayUseAnimation();
    EXPECT_EQ(item->GetTransform()->GetChildCount(), 0);
}

TEST_F(ItemTest, AHeldItemDrawsItsPictureAloneAtThePointer)
{
    const ItemPtr item = MakeItem("Ruby", 100, 100);
    const auto drawn = [&] { return DrawsOf(item); };
    EXPECT_EQ(drawn().size(), 1u) << "lying in the scene: the picture alone";

    item->SetState(Item::kHeld);
    item->SetPosition(200, 100);
    const auto held = drawn();
    ASSERT_EQ(held.size(), 1u) << "nothing drawn beside the picture";
    // Full opaque white leaves the picture's own colours unchanged.
    EXPECT_EQ(held[0].params.mColor, 0xFFFFFFFFu) << "in its own colour";
}

TEST_F(ItemTest, FloatingParticlesStopWithoutDyingAtOnceAndFollowTheItem)
{
    // The test screen hands out this system, so the item works with a particle system the test can
    // look at.
    screen->particle = std::make_shared<Brio::noxParticleSystem>();
    // It has to start as infinite, or the check after the stop would show nothing.
    screen->particle->SetInfinite(true);
    const ItemPtr item = MakeItem("Key", 100, 100);
    Take();
    item->StartFloatingParticle();
    EXPECT_EQ(Take(), (EventLog{"particles PARTICLE_ITEM_FLOATING at 100,100 (not drawn)"}));
    ASSERT_EQ(item->GetFloatingParticle(), screen->particle);
    // Moving the item carries its particles along to 150,120.
    item->MoveTo(150, 120);
    EXPECT_EQ(screen->particle->GetTransform().GetTranslation(), Brio::BrioVector2(150, 120));
    // Stopping returns the system and only ends its infinite run, so particles already in the air
    // can fade out.
    EXPECT_EQ(item->StopFloatingParticle(), screen->particle);
    EXPECT_FALSE(screen->particle->IsInfinite());

    item->SetHidden(true);
    item->StartFloatingParticle();
    EXPECT_EQ(Take(), EventLog{}) << "a hidden item starts no floating particle";
    item->SetOwner(nullptr);
    item->AttachUnderParticle("PARTICLE_UNDER");
    EXPECT_EQ(item->GetUnderParticle(), nullptr);
}

TEST_F(ItemTest, TheArchiveFormBringsTheItemBack)
{
    // The zoom makes a wrong second conversion visible: on loading, 200,100 would become 400,200.
    ZoomIn();
    ItemPtr saved = MakeItem("Key", 100, 50);
    saved->SetType("Tool");
    saved->SetPicked(true);
    saved->SetPickable(false);
    saved->SetGatherSound("SND_GATHER");
    saved->SetAnimationScale(0.75f);
    saved->SetBaseScale(0.35f);
    saved->SetTint(Brio::Color(10, 20, 30, 40));
    saved->SetUseAnimation(Hammer());
    // The state is set last, which turns the position 100,50 into 200,100 before the item is
    // saved.
    saved->SetState(Item::kInInventory);
    const std::string bytes = SaveItem(saved);
    saved.reset();
    // Starts from a visible cursor, so the check below shows that loading an item that is not held
    // leaves it alone.
    app->SetSystemCursorEnabled(true);

    const ItemPtr loaded = LoadItem(bytes);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetName(), "Key");
    EXPECT_EQ(loaded->GetState(), Item::kInInventory);
    EXPECT_EQ(loaded->GetType(), "Tool");
    EXPECT_TRUE(loaded->IsPicked());
    EXPECT_FALSE(loaded->IsPickable());
    EXPECT_EQ(loaded->GetPickSound(), "SND_PICK");
    EXPECT_EQ(loaded->GetDropSound(), "SND_DROP");
    EXPECT_EQ(loaded->GetGatherSound(), "SND_GATHER");
    EXPECT_EQ(loaded->GetAnimationScale(), 0.75f);
    EXPECT_EQ(loaded->GetBaseScale(), 0.35f);
    EXPECT_EQ(loaded->GetTint(), Brio::Color(10, 20, 30, 40));
    EXPECT_EQ(loaded->GetPosition(), Brio::BrioVector2(200, 100)) << "not converted a second time";
    EXPECT_TRUE(loaded->GetButton()->GetGuiLayer());
    EXPECT_FALSE(loaded->GetContainer());
    EXPECT_TRUE(app->IsSystemCursorEnabled());
    // A function cannot be compared directly, so the test plays it and looks for the pivot.
    loaded->PlayUseAnimation();
    EXPECT_EQ(loaded->GetTransform()->GetChildCount(), 1) << "the hammer swing came back by name";
    screen->GetCommandManager().Clear();
}

TEST_F(ItemTest, ALoadedHeldItemHidesTheCursorAgain)
{
    ItemPtr saved = MakeItem("Key", 100, 50);
    saved->SetState(Item::kHeld);
    const std::string bytes = SaveItem(saved);
    // Destroying the held original brings the cursor back, so when it is hidden below, the loading
    // did it.
    saved.reset();
    ASSERT_TRUE(app->IsSystemCursorEnabled());
    ItemPtr loaded = LoadItem(bytes);
    EXPECT_EQ(loaded->GetState(), Item::kHeld);
    EXPECT_FALSE(app->IsSystemCursorEnabled());
    // The loaded item also has to remember that it hid the cursor, or the cursor would stay hidden
    // after the item is gone.
    loaded.reset();
    EXPECT_TRUE(app->IsSystemCursorEnabled());
}

TEST_F(ItemTest, ADamagedItemRecordIsRefusedWithTheLoadError)
{
    ItemPtr saved = MakeItem("Key", 100, 50);
    std::string bytes = SaveItem(saved);
    saved.reset();
    const std::int32_t sentinel = Brio::kArchiveSentinel;
    const std::string pattern(reinterpret_cast<const char*>(&sentinel), sizeof sentinel);
    // Searches from the end, so the damage hits the last sentinel and everything before it still
    // reads normally.
    const std::size_t last = bytes.rfind(pattern);
    ASSERT_NE(last, std::string::npos);
    // Cutting just before the sentinel makes the data run out where the mark is expected.
    EXPECT_THROW(LoadItem(bytes.substr(0, last)), Brio::ArchiveLoadError);
    // Here the length stays right and one byte of the mark changes, so the error comes from the
    // comparison and not from missing data.
    bytes[last] = 0;
    EXPECT_THROW(LoadItem(bytes), Brio::ArchiveLoadError);
}

TEST_F(ItemTest, AGlowingItemDrawsItsScenesGlowTemplateUnderItself)
{
    boost::shared_ptr<Brio::Scene> scene;
    {
        // The in-memory files are needed only while the scene loads, so they live in this block.
        MemoryFiles files;
        files.Add("glow.xml", R"(<scene><library><clip name="PickedItemGlowTemplate"/></library><root/></scene>)");
        scene = Brio::Scene::Create();
        ASSERT_TRUE(scene->LoadFile("glow.xml")) << scene->GetLoadMessage();
    }
    SizedImage glowImage(64, 64);
    // The clip in the XML is empty, so it is given an image that can be recognised among the
    // draws.
    scene->GetClip("_library.PickedItemGlowTemplate")->SetContent(boost::make_shared<Brio::TImageExRenderable>(&glowImage));
    const ItemPtr item = MakeItem("Key", 100, 100, scene);
    Brio::Graphics g;
    // Collects the images in drawing order; an earlier entry lies under a later one.
    const auto images = [&] {
        renderer->ClearLog();
        item->Draw(g, Brio::BrioTransform2D());
        std::vector<Brio::Image*> drawn;
        for (const auto& draw : renderer->draws)
            drawn.push_back(draw.image);
        return drawn;
    };
    EXPECT_EQ(images(), std::vector<Brio::Image*>{&sceneImage});
    item->SetGlow(1);
    // The glow comes first in the list, so it is drawn beneath the picture.
    EXPECT_EQ(images(), (std::vector<Brio::Image*>{&glowImage, &sceneImage}));
    // The glow is placed at the item's own position, 100,100.
    EXPECT_FLOAT_EQ(renderer->draws.front().matrix.m20, 100);
    EXPECT_FLOAT_EQ(renderer->draws.front().matrix.m21, 100);
    // The test's pointer was what kept the scene alive: the item does not own it, and has to draw
    // on without the glow once it is gone.
    scene.reset();
    EXPECT_EQ(images(), std::vector<Brio::Image*>{&sceneImage}) << "no scene, no glow";
}


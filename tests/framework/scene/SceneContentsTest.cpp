/*
 * Loads small scene texts and checks what each kind of content element turns into: the clip, its
 * content object, and what the scene's owner is handed. Attributes may land on the clip, on the
 * content or nowhere, and much of the checking pins down which. Load() registers the text as a
 * file, sets the owner and reads the scene; the results are then fetched by paths such as
 * "_root.Menu.NoFont". The owner matters during reading: it supplies the particle manager and
 * decides whether items are reported to it. Other tests cover resources that cannot be found and
 * elements that refuse children.
 */
#include "SceneResources.h"

#include "framework/graphics/Font.h"
#include "framework/particles/ParticleManager.h"
#include "framework/particles/ParticleSystem.h"
#include "framework/scene/Fader.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/ObjectDesc.h"
#include "framework/scene/ParticleContent.h"
#include "framework/scene/Path.h"
#include "framework/scene/RectRenderable.h"
#include "framework/scene/RenderableString.h"
#include "framework/scene/Scene.h"
#include "framework/scene/SceneOwner.h"
#include "framework/scene/TransModifier.h"

#include <gtest/gtest.h>

namespace BrioTest {
namespace {

using Brio::Clip;
using Brio::ClipPtr;
using Brio::Color;
using Brio::Scene;

// Records what the reader hands the game.
class RecordingOwner : public Brio::ISceneOwner {
public:
    // Clearing hasManager makes this owner look like a screen without particles.
    Brio::noxParticleManager* GetParticleManager() override { return hasManager ? &manager : nullptr; }
    bool TakesSceneItems() const override { return takesItems; }
    void CreateHiddenObjectItem(const Brio::sHoItemDesc& desc, const std::string& parentPath,
                                const std::string& listName, const std::string& entryText) override
    {
        // Stores copies of the description and the strings, so the records stay readable after the
        // reader's own objects are gone.
        hoItems.push_back({desc, parentPath, listName, entryText});
    }
    void CreateSceneItem(const Brio::sSceneItemDesc& desc) override { items.push_back(desc); }

    struct HoItem {
        Brio::sHoItemDesc desc;
        std::string parentPath, listName, entryText;
    };
    bool hasManager = true;
    bool takesItems = true;
    Brio::noxParticleManager manager;
    std::vector<HoItem> hoItems;
    std::vector<Brio::sSceneItemDesc> items;
};

// Dereferences without a check and casts statically, so the clip must be non-null and really be a
// Clip.
const Clip& AsClip(const ClipPtr& clip)
{
    return static_cast<const Clip&>(*clip);
}

class SceneContentsTest : public ::testing::Test {
protected:
    boost::shared_ptr<Scene> Load(const std::string& name, const std::string& text, Brio::ISceneOwner* owner)
    {
        resources.files.Add(name, text);
        auto scene = Scene::Create();
        // The owner has to be set before LoadFile, since items are reported and the particle
        // manager is asked for while the scene is being read. It must stay alive that long.
        scene->SetOwner(owner);
        // A failed load is reported with the reader's message, but the scene is returned anyway
        // and the caller's checks still run.
        EXPECT_TRUE(scene->LoadFile(name)) << scene->GetLoadMessage();
        return scene;
    }

    // The table at the end gives each picture path its width and height. The expected positions in
    // the tests derive from the 100 x 50 of IMAGE_X, so changing that size changes them.
    SceneResources resources{R"(<Image id="IMAGE_X" path="images/x" cols="2" anim="loop" framedelay="10"/>
                                <Image id="IMAGE_BORDER" path="images/border"/>
                                <Image id="IMAGE_CORNER" path="images/corner"/>
                                <Font id="FONT_DEFAULT" path="fonts/main.txt"/>
                                <Particle id="PARTICLE_X" path="fx/spark.xml"/>)",
                             {{"images/x", {100, 50}}, {"images/border", {16, 4}}, {"images/corner", {4, 4}}}};
    // Declared after resources and therefore destroyed before them, particle manager included.
    RecordingOwner owner;
};

// One of each content element.
const char* const kContents = R"(<scene>
  <root>
    <clip name="Tinted" color="0x80FF0000">
      <ImageEx name="Ex" Path="IMAGE_X" transx="10" iStartFrame="1" Paused="true" color="0xFFFFFFFF"
               visible="false" group="10" ReversedAnim="true" Additive="true" Filtering="false" fUPan="3"/>
      <Image name="Still" Path="IMAGE_X" align="left" ScaleX="2" transx="5" visible="false" color="0xFF00FF00"/>
    </clip>
    <Image name="Strip" Path="IMAGE_X" cell="true"><clip name="Child"/></Image>
    <Image name="Column" Path="IMAGE_X" row="true" valign="top" transy="1"/>
    <text name="Title" sText="L#TEXT_TITLE" align="right" valign="top" WordWrap="300" color="0xFF0000FF"
          visible="false" group="1"/>
    <FilledRect name="Box" width="40" height="20" color="0x80000000" visible="false" align="right"
                valign="bottom" group="1"/>
    <Frame name="Panel" width="60" height="30" borderIm="IMAGE_BORDER" cornerIm="IMAGE_CORNER"/>
    <waver name="Wave" color="0xFF808080"><Image name="Inside" Path="IMAGE_X"/></waver>
    <int name="Count" value="12"/>
    <particle name="Fx" Path="PARTICLE_X" transx="30" transy="40" bMoveParticles="false" bInfinite="true"
              ScaleX="2" optional="true" visible="false" group="1"/>
    <InfFader name="Glow" Path="IMAGE_X" fFadeInTime="0.5" fWaitTime="2" fWaitTimeLow="7" fMinFade="0.2"
              fMaxFade="0.8" Cycles="3" Looping="false" bFadeInFirst="false" visible="false" additive="true"
              color="0xFF00FF00" Filtering="false" Paused="true" group="1"/>
    <Fader name="Shade" Path="IMAGE_X" fMaxFade="0.6" color="0x80FF0000" align="left"/>
    <Fader name="Hidden" Path="IMAGE_X" visible="false"/>
    <BezierPath name="Route" PointsCount="5" fTime="2" PX0="0" PY0="0" PX1="10" PY1="0" PX2="15" PX3="20"
                PY3="10" PX4="30" PY4="30" PX5="99" PY5="99" color="0xFF112233" visible="false" group="1"/>
    <BezierPath name="Long" PointsCount="2000000000" PX0="1" PY0="1" PX1="2" PY1="2" PX2="3" PY2="3" PX03="4"
                PY03="4"/>
  </root>
</scene>)";

TEST_F(SceneContentsTest, EveryContentElementMakesItsClip)
{
    const auto scene = Load("contents.xml", kContents, &owner);
    Brio::Image* x = resources.resources->GetImage("IMAGE_X");
    // The later comparisons with x would mean nothing if the image had failed to load, so the test
    // stops here in that case.
    ASSERT_NE(x, nullptr);

    // ImageEx: "visible" and "color" go to the content; the clip's colour comes after its
    // body, so the image inherits it.
    const auto ex = scene->GetContentAs<Brio::TImageExRenderable>("_root.Tinted.Ex");
    ASSERT_TRUE(ex);
    EXPECT_TRUE(scene->GetClip("_root.Tinted.Ex")->IsVisible());
    EXPECT_FALSE(ex->IsVisible());
    EXPECT_EQ(ex->GetImage(), x);
    EXPECT_TRUE(ex->GetUseOwnColor());
    // The element's own colour is opaque white, so the parent's half-transparent red comes through
    // unchanged.
    EXPECT_EQ(ex->GetEffectiveColor(), Color(0x80FF0000u));
    EXPECT_TRUE(ex->IsPlaying());
    EXPECT_TRUE(ex->IsPaused());
    EXPECT_TRUE(ex->IsReversed());
    EXPECT_EQ(ex->GetCurrentFrame(), 1);
    EXPECT_FALSE(ex->GetLinearFiltering());
    int source = 0, destination = 0;
    ex->GetBlendFactors(source, destination);
    // Additive="true" is checked through the destination factor; the source factor is fetched only
    // because the call returns both.
    EXPECT_EQ(destination, Brio::kBlendOne);
    // One second passes: the pan reaches 3 because fUPan="3" is a speed per second, 3 * 1.0, while
    // the frame time stays at 0.
    ex->Update(1.0f);
    EXPECT_EQ(ex->GetTime(), 0.0f);   // paused
    EXPECT_EQ(ex->GetPanU(), 3.0f);   // panning runs all the same
    // The attribute is not read as a decimal number: "10" comes out as 2, as binary digits would,
    // and "1" on other elements gives 1.
    EXPECT_EQ(scene->GetClip("_root.Tinted.Ex")->GetGroup(), 2);
    EXPECT_EQ(scene->GetClip("_root.Tinted.Ex")->GetPosition().x, 10.0f);

    // Image: "visible" and "color" are ignored; "align" left moves by half the scaled width.
    const ClipPtr still = scene->GetClip("_root.Tinted.Still");
    ASSERT_TRUE(scene->GetContentAs<Brio::TImageRenderable>("_root.Tinted.Still"));
    EXPECT_TRUE(still->IsVisible());
    // transx 5 plus half the scaled width, 100 * 2 / 2 = 100, makes 105. The full picture width
    // counts here, although the image has two columns.
    EXPECT_EQ(still->GetPosition().x, 105.0f);
    const auto strip = scene->GetContentAs<Brio::TImageCellRenderable>("_root.Strip");
    ASSERT_TRUE(strip);
    // cell="true" gives a horizontal strip and row="true" below a vertical one; both make the same
    // content class.
    EXPECT_TRUE(strip->IsHorizontal());
    EXPECT_TRUE(scene->GetClip("_root.Strip.Child"));
    const auto column = scene->GetContentAs<Brio::TImageCellRenderable>("_root.Column");
    ASSERT_TRUE(column);
    EXPECT_FALSE(column->IsHorizontal());
    EXPECT_FALSE(column->IsBottomUp());
    // transy 1 plus half the height, 50 / 2 = 25, makes 26: aligning to the top moves the clip
    // down.
    EXPECT_EQ(scene->GetClip("_root.Column")->GetPosition().y, 26.0f);

    // Text: the clip is hidden; the box, colour and alignments go to the text.
    const ClipPtr titleClip = scene->GetClip("_root.Title");
    const auto title = scene->GetContentAs<Brio::TRenderableString>("_root.Title");
    ASSERT_TRUE(title);
    EXPECT_FALSE(titleClip->IsVisible());
    EXPECT_EQ(titleClip->GetGroup(), 1);
    // The "L#" prefix marks the rest as a text id and is not part of it. The displayed text is the
    // id itself here.
    EXPECT_EQ(title->GetTextId(), "TEXT_TITLE");
    EXPECT_EQ(title->GetText(), L"TEXT_TITLE");
    // The element names no font, so it gets FONT_DEFAULT.
    EXPECT_EQ(title->GetFont(), resources.resources->GetFont("FONT_DEFAULT").get());
    EXPECT_EQ(title->GetBoxWidth(), 300.0f);
    EXPECT_EQ(title->GetJustification(), 1);
    // Right alignment moves the text by half its box to the left, -300 / 2 = -150. The shift is an
    // offset inside the text content, unlike for images, where the clip itself moves.
    EXPECT_EQ(title->GetOffsetX(), -150.0f);
    EXPECT_EQ(title->GetOffsetY(), -title->GetTextHeight() / 2.0f);
    EXPECT_EQ(title->GetColor(), Color(0xFF0000FFu));

    // Rectangle and frame: "visible" goes to the content; no group; box alignment.
    const ClipPtr boxClip = scene->GetClip("_root.Box");
    const auto box = scene->GetContentAs<Brio::TRectRenderable>("_root.Box");
    ASSERT_TRUE(box);
    EXPECT_TRUE(boxClip->IsVisible());
    EXPECT_FALSE(box->IsVisible());
    // The element does carry group="1"; -1 shows that the attribute was not applied.
    EXPECT_EQ(boxClip->GetGroup(), -1);
    EXPECT_EQ(box->GetColor(), Color(0x80000000u));
    // Half the 40 x 20 box, negated: right and bottom alignment move the clip left and up, just as
    // left and top move the images above right and down.
    EXPECT_EQ(boxClip->GetPosition(), Brio::BrioVector2(-20.0f, -10.0f));
    const auto panel = scene->GetContentAs<Brio::TFrameRenderable>("_root.Panel");
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->GetBorderImage(), resources.resources->GetImage("IMAGE_BORDER"));
    EXPECT_EQ(panel->GetCornerImage(), resources.resources->GetImage("IMAGE_CORNER"));
    EXPECT_EQ(panel->GetWidth(), 60.0f);

    // A modifier clip colours its children after reading them.
    ASSERT_TRUE(boost::dynamic_pointer_cast<Brio::TWaver>(scene->GetClip("_root.Wave")->GetTransModifier()));
    EXPECT_EQ(AsClip(scene->GetClip("_root.Wave.Inside")).GetParentColor(), Color(0xFF808080u));
    const auto count = scene->GetContentAs<Brio::TClipVar>("_root.Count");
    ASSERT_TRUE(count);
    // A number element is kept as a clip whose content holds the value, so it is reached by path
    // like any other content.
    EXPECT_EQ(count->GetInt(), 12);

    // Particle: a copy of the template fired at the clip's place.
    const ClipPtr fxClip = scene->GetClip("_root.Fx");
    const auto fx = scene->GetContentAs<Brio::TParticleControler>("_root.Fx");
    ASSERT_TRUE(fx);
    const auto system = fx->GetParticleSystem();
    ASSERT_TRUE(system);
    EXPECT_NE(system, resources.resources->GetParticle("PARTICLE_X"));
    EXPECT_EQ(system->GetName(), "PARTICLE_X");
    EXPECT_FALSE(fxClip->IsVisible());
    EXPECT_EQ(fxClip->GetGroup(), 1);
    EXPECT_FALSE(fx->GetMoveParticles());
    EXPECT_TRUE(system->IsInfinite());
    EXPECT_TRUE(system->IsOptional());
    EXPECT_EQ(system->GetScale(), 2.0f);
    // The clip's position is handed to the system's own transform, and ScaleX to its scale, even
    // though bMoveParticles is false.
    EXPECT_EQ(system->GetTransform().GetTranslation(), Brio::BrioVector2(30.0f, 40.0f));
    EXPECT_GT(system->GetAge(), Brio::noxParticleSystem::kDead);  // fired
}

TEST_F(SceneContentsTest, FaderAndPathElements)
{
    const auto scene = Load("contents.xml", kContents, &owner);
    Brio::Image* x = resources.resources->GetImage("IMAGE_X");

    // "visible" runs or stops an endless fader; "fWaitTime" replaces both waits.
    const ClipPtr glowClip = scene->GetClip("_root.Glow");
    const auto glow = scene->GetContentAs<Brio::TFaderInf>("_root.Glow");
    ASSERT_TRUE(glow);
    EXPECT_TRUE(glowClip->IsVisible());
    EXPECT_EQ(glowClip->GetGroup(), 1);
    EXPECT_EQ(glow->GetImage(), x);
    EXPECT_EQ(glow->GetFadeInTime(), 0.5f);
    // The element gives no fade-out time, so this is the default.
    EXPECT_EQ(glow->GetFadeOutTime(), 1.0f);
    // The element also has fWaitTimeLow="7", which loses to fWaitTime="2": both ends of the range
    // become 2.
    EXPECT_EQ(glow->mWaitTimeLow, 2.0f);
    EXPECT_EQ(glow->mWaitTimeHigh, 2.0f);
    EXPECT_EQ(glow->GetMinAlpha(), 0.2f);
    EXPECT_EQ(glow->GetMaxAlpha(), 0.8f);
    EXPECT_EQ(glow->GetCycles(), 3);
    EXPECT_FALSE(glow->IsLooping());
    EXPECT_FALSE(glow->IsFadingIn());
    // visible="false" leaves the fader finished and not running while its clip stays visible. Code
    // that wants to know whether it shows must ask the fader, not the clip.
    EXPECT_TRUE(glow->IsFinished());
    EXPECT_FALSE(glow->IsRunning());
    EXPECT_FALSE(glow->mFiltering);
    EXPECT_EQ(glow->GetColor(), Color(0xFF00FF00u));

    // A plain fader shows at its upper bound, or hides its clip.
    const auto shade = scene->GetContentAs<Brio::TFader>("_root.Shade");
    ASSERT_TRUE(shade);
    EXPECT_FALSE(boost::dynamic_pointer_cast<Brio::TFaderInf>(shade));
    EXPECT_EQ(shade->GetAlpha(), 0.6f);
    EXPECT_EQ(shade->GetColor(), Color(0x80FF0000u));
    // Half the picture's width, 100 / 2, with no transx to add.
    EXPECT_EQ(scene->GetClip("_root.Shade")->GetPosition().x, 50.0f);
    EXPECT_TRUE(scene->GetClip("_root.Shade")->IsVisible());
    const auto hidden = scene->GetContentAs<Brio::TFader>("_root.Hidden");
    ASSERT_TRUE(hidden);
    // Hidden twice over: the alpha starts at 0 and the clip is invisible as well. Without a colour
    // attribute the fader is white.
    EXPECT_EQ(hidden->GetAlpha(), 0.0f);
    EXPECT_EQ(hidden->GetColor(), Color::White);
    EXPECT_FALSE(scene->GetClip("_root.Hidden")->IsVisible());

    // Points 0, 1, 3 and 4 (the pair 2 is incomplete, 5 beyond the count): one segment.
    const ClipPtr routeClip = scene->GetClip("_root.Route");
    const auto route = scene->GetContentAs<Brio::cBezierPath>("_root.Route");
    ASSERT_TRUE(route);
    EXPECT_FALSE(routeClip->IsVisible());
    EXPECT_EQ(routeClip->GetGroup(), 1);
    // The four points used are (0,0), (10,0), (20,10) and (30,30), which is exactly what one cubic
    // segment takes.
    EXPECT_EQ(route->GetSegmentCount(), 1);
    EXPECT_EQ(route->GetDuration(), 2.0f);
    // The colour is stored as a signed number; with the top bit set, 0xFF112233 becomes negative,
    // hence the cast on the expected side.
    EXPECT_EQ(route->mColor, static_cast<std::int32_t>(0xFF112233u));
    EXPECT_EQ(route->GetPoint(0.0f), Brio::BrioVector2(0.0f, 0.0f));
    const Brio::BrioVector2 end = route->GetPoint(2.0f);
    // The path stops just short of its last point (30,30), so the end is compared with a
    // tolerance.
    EXPECT_NEAR(end.x, 30.0f, 0.1f);
    EXPECT_NEAR(end.y, 30.0f, 0.1f);
    // A huge count reads the points there are; "PX03" is not point 3, so no segment is complete.
    const auto longRoute = scene->GetContentAs<Brio::cBezierPath>("_root.Long");
    ASSERT_TRUE(longRoute);
    // Three points are complete, (1,1), (2,2) and (3,3), one short of the four a segment needs.
    // The count of two thousand million only sets a limit and does not make up points.
    EXPECT_EQ(longRoute->GetSegmentCount(), 0);
}

TEST_F(SceneContentsTest, ParticlesNeedAParticleManager)
{
    // The clip after the particle shows that reading goes on past it.
    const char* const text = R"(<scene><root><particle name="Fx" Path="PARTICLE_X"/><clip name="After"/></root></scene>)";
    owner.hasManager = false;
    // Without a manager the element leaves no clip at all. That differs from an unknown particle
    // name, which still gives a clip with an empty controller.
    EXPECT_FALSE(Load("fx1.xml", text, &owner)->GetClip("_root.Fx"));
    // Here there is neither an owner nor a current scene owner to fall back on.
    EXPECT_FALSE(Load("fx2.xml", text, nullptr)->GetClip("_root.Fx"));
    // The running screen's manager serves a scene without an owner.
    RecordingOwner running;
    Brio::SetCurrentSceneOwner(&running);
    const auto scene = Load("fx3.xml", text, nullptr);
    // Reset straight after loading, since running is a local object and the global pointer would
    // otherwise outlive it.
    Brio::SetCurrentSceneOwner(nullptr);
    EXPECT_TRUE(scene->GetClip("_root.Fx"));
    EXPECT_TRUE(scene->GetClip("_root.After"));
}

TEST_F(SceneContentsTest, MissingResourcesAreReportedAndTheSceneReadOn)
{
    const char* const text = R"(<scene><library><clip name="Tpl"/></library><root>
      <clip name="Menu">
        <Image name="NoImage" Path="IMAGE_NONE"><clip name="Kept"/></Image>
        <ImageEx name="NoImageEx" Path="IMAGE_NONE"/>
        <Image name="NoPath"><clip name="Dropped"/></Image>
        <text name="NoFont" sFont="FONT_NONE" sText="T"/>
        <Frame name="NoBorder" borderIm="IMAGE_NONE"/>
        <particle name="NoFx" Path="PARTICLE_NONE"/>
      </clip>
      <clip name="After"/>
    </root></scene>)";
    // Capturing has to be ended by the matching call below. Load() uses only non-fatal checks, so
    // a failed load cannot skip it.
    testing::internal::CaptureStderr();
    const auto scene = Load("missing.xml", text, &owner);
    const std::string report = testing::internal::GetCapturedStderr();

    // Each report names the file, the full path of the clip, the kind of resource and the id that
    // was asked for.
    for (const char* line : {"missing.xml: _root.Menu.NoImage: image 'IMAGE_NONE' not found",
                             "missing.xml: _root.Menu.NoImageEx: image 'IMAGE_NONE' not found",
                             "missing.xml: _root.Menu.NoFont: font 'FONT_NONE' not found",
                             "missing.xml: _root.Menu.NoBorder: image 'IMAGE_NONE' not found",
                             "missing.xml: _root.Menu.NoFx: particle 'PARTICLE_NONE' not found"})
        EXPECT_NE(report.find(line), std::string::npos) << line << " in\n" << report;
    EXPECT_TRUE(scene->GetClip("_library.Tpl"));
    EXPECT_TRUE(scene->GetClip("_root.After"));

    // Missing pictures are drawn as one placeholder; a missing font falls back to the default.
    const auto image = scene->GetContentAs<Brio::TImageRenderable>("_root.Menu.NoImage");
    ASSERT_TRUE(image);
    ASSERT_NE(image->GetImage(), nullptr);
    // None of the fixture's pictures is 32 wide, so this width identifies the placeholder. The
    // comparisons below show that all three elements share the same image object.
    EXPECT_EQ(image->GetImage()->GetWidth(), 32);
    // An image whose resource is unknown keeps its clip and children. One without a Path
    // attribute, like NoPath, gets no clip.
    EXPECT_TRUE(scene->GetClip("_root.Menu.NoImage.Kept"));
    const auto ex = scene->GetContentAs<Brio::TImageExRenderable>("_root.Menu.NoImageEx");
    ASSERT_TRUE(ex);
    EXPECT_EQ(ex->GetImage(), image->GetImage());
    EXPECT_EQ(scene->GetContentAs<Brio::TFrameRenderable>("_root.Menu.NoBorder")->GetBorderImage(), image->GetImage());
    EXPECT_EQ(scene->GetContentAs<Brio::TRenderableString>("_root.Menu.NoFont")->GetFont(),
              resources.resources->GetFont("FONT_DEFAULT").get());
    // An element without a picture named adds nothing, as before.
    EXPECT_FALSE(scene->GetClip("_root.Menu.NoPath"));
    // No system: the controller draws and steps nothing.
    const auto fx = scene->GetContentAs<Brio::TParticleControler>("_root.Menu.NoFx");
    // The load succeeds and the controller exists; only its system is null, so users of
    // GetParticleSystem have to check.
    ASSERT_TRUE(fx);
    EXPECT_FALSE(fx->GetParticleSystem());
}

// Hidden-object items and items go to a take-and-use owner.
const char* const kHo = R"(<scene>
  <variables><var name="HO_LIST_NAME" value="Old"/></variables>
  <root>
    <clip name="Items">
      <HoItem name="Cup" Path="IMAGE_X" InvNameID="INV_CUP" HintID="HINT_CUP" PickUpSnd="SND_PICK" HoList="List1"
              bEnabled="true" transx="10" group="1" visible="false" color="0xFF000000"/>
      <HoItem name="Pen" Path="IMAGE_PEN" UnhiddenImg="IMAGE_PEN_U" HoList="List2"/>
      <item name="Key" def="KeyDef" type="Key" bNoMaskCollision="true" bEnabled="false" transy="7" visible="false"/>
    </clip>
    <item name="Coin"/>
  </root>
</scene>)";

TEST_F(SceneContentsTest, HiddenObjectItemsAndItemsGoToTheOwner)
{
    const auto scene = Load("ho.xml", kHo, &owner);
    // Fatal on purpose: the elements are indexed next, and a wrong count would read past the end.
    ASSERT_EQ(owner.hoItems.size(), 2u);
    const RecordingOwner::HoItem& cup = owner.hoItems[0];
    EXPECT_EQ(cup.desc.mName, "Cup");
    // The type comes from InvNameID, which also serves as the entry text further down.
    EXPECT_EQ(cup.desc.mType, "INV_CUP");
    EXPECT_EQ(cup.desc.mSceneImage, "IMAGE_X");
    // With no UnhiddenImg given, Path fills the scene image, the icon and the texture alike. Pen
    // names one, so its icon and texture become IMAGE_PEN_U.
    EXPECT_EQ(cup.desc.mIcon, "IMAGE_X");
    EXPECT_EQ(cup.desc.mTexture, "IMAGE_X");
    EXPECT_EQ(cup.desc.mPickSound, "SND_PICK");
    // The single PickUpSnd attribute fills both the pick and the gather sound; the drop sound
    // stays empty.
    EXPECT_EQ(cup.desc.mGatherSound, "SND_PICK");
    EXPECT_EQ(cup.desc.mDropSound, "");
    EXPECT_EQ(cup.desc.mContext, "");
    EXPECT_EQ(cup.desc.mHint, "HINT_CUP");
    // For a hidden-object item bEnabled sets the glimmer, and leaving it out means false, as Pen
    // shows. For an item the same attribute defaults to true, as Coin shows below.
    EXPECT_TRUE(cup.desc.mGlimmering);
    // The path the parent clip has once the scene is read.
    EXPECT_EQ(cup.parentPath, "_root.Items");
    EXPECT_EQ(cup.listName, "List1");
    EXPECT_EQ(cup.entryText, "INV_CUP");
    EXPECT_EQ(owner.hoItems[1].desc.mIcon, "IMAGE_PEN_U");
    EXPECT_EQ(owner.hoItems[1].desc.mTexture, "IMAGE_PEN_U");
    EXPECT_FALSE(owner.hoItems[1].desc.mGlimmering);
    // The first list named in the scene.
    EXPECT_EQ(scene->GetVarString("HO_LIST_NAME", ""), "List1");

    ASSERT_EQ(owner.items.size(), 2u);
    const Brio::sSceneItemDesc& key = owner.items[0];
    EXPECT_EQ(key.mName, "Key");
    EXPECT_EQ(key.mType, "Key");
    EXPECT_EQ(key.mDescVar, "KeyDef");
    EXPECT_EQ(key.mParentPath, "_root.Items");
    EXPECT_FALSE(key.mEnabled);
    EXPECT_TRUE(key.mNoMaskCollision);
    EXPECT_TRUE(owner.items[1].mEnabled);
    EXPECT_FALSE(owner.items[1].mNoMaskCollision);
    // Coin stands directly under the root, so its parent path is just "_root".
    EXPECT_EQ(owner.items[1].mParentPath, "_root");

    // Their clips: transform, group and visibility; no colour.
    const ClipPtr cupClip = scene->GetClip("_root.Items.Cup");
    ASSERT_TRUE(cupClip);
    EXPECT_EQ(cupClip->GetPosition().x, 10.0f);
    EXPECT_EQ(cupClip->GetGroup(), 1);
    EXPECT_FALSE(cupClip->IsVisible());
    // The element asks for black, 0xFF000000, yet the clip keeps the default white.
    EXPECT_EQ(AsClip(cupClip).GetColor(), Color::White);
    EXPECT_EQ(scene->GetClip("_root.Items.Key")->GetPosition().y, 7.0f);
    EXPECT_FALSE(scene->GetClip("_root.Items.Key")->IsVisible());

    // Every scene gets its own list name.
    RecordingOwner next;
    // A separate owner receives this load, so the references into owner's vectors stay valid. The
    // variable starts as "Old" again, and List1 shows that the first scene's choice was not
    // remembered as already made.
    const auto again = Load("ho2.xml", kHo, &next);
    EXPECT_EQ(again->GetVarString("HO_LIST_NAME", ""), "List1");
    EXPECT_EQ(next.hoItems.size(), 2u);
}

TEST_F(SceneContentsTest, OtherOwnersGetOnlyTheClips)
{
    RecordingOwner screen;
    screen.takesItems = false;
    // The casts give the list one element type. The two cases are an owner that declines items and
    // no owner at all.
    for (Brio::ISceneOwner* other : {static_cast<Brio::ISceneOwner*>(&screen), static_cast<Brio::ISceneOwner*>(nullptr)}) {
        const auto scene = Load("ho.xml", kHo, other);
        EXPECT_TRUE(scene->GetClip("_root.Items.Cup"));
        EXPECT_TRUE(scene->GetClip("_root.Items.Key"));
        // The item lists are ignored as well: without an owner that takes items, the value from
        // the variables block stays.
        EXPECT_EQ(scene->GetVarString("HO_LIST_NAME", ""), "Old");
    }
    EXPECT_TRUE(screen.hoItems.empty());
    EXPECT_TRUE(screen.items.empty());
}

TEST_F(SceneContentsTest, ContentElementsTakeNoChildren)
{
    for (const char* element : {"text", "FilledRect", "Frame", "HoItem", "item", "particle"}) {
        // For "text" this builds <scene><root><text name='e'
        // Path='PARTICLE_X'><clip/></text></root></scene>, which is well-formed XML.
        const std::string text = std::string("<scene><root><") + element + " name='e' Path='PARTICLE_X'><clip/></" +
                                 element + "></root></scene>";
        // Load() is not used because it expects success, and here each scene must fail to load.
        resources.files.Add("children.xml", text);
        const auto scene = Scene::Create();
        scene->SetOwner(&owner);
        EXPECT_FALSE(scene->LoadFile("children.xml")) << element;
        // The message is Polish for an element that is not closed: for these elements the reader
        // wants the end tag right after the start tag, so a child in its place is reported as a
        // lacking end.
        EXPECT_EQ(scene->GetLoadMessage(), "Brak zamkniecia elementu") << element;
    }
}

} // namespace
} // namespace BrioTest

/*
 * Saves scene contents to bytes, loads them back and compares the copies with the originals, field
 * by field or by what they draw. The fixture's images, font and particle stay in place between
 * save and load, so a loaded content is expected to find the same resource pointers again.
 * Particle and widget contents differ: what they come back with depends on their kind and on the
 * spawner installed at load time. That spawner and the stored pointer records are global, so the
 * fixture resets them after each test.
 */
#include "ArchiveBytes.h"
#include "ContentFixtures.h"
#include "SceneResources.h"

#include "framework/functioninfo/FunctionByName.h"
#include "framework/functioninfo/StoredPtr.h"
#include "framework/graphics/Font.h"
#include "framework/particles/ParticleManager.h"
#include "framework/particles/ParticleSystem.h"
#include "framework/particles/ParticleSystemRef.h"
#include "framework/scene/Fader.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/ParticleContent.h"
#include "framework/scene/RectRenderable.h"
#include "framework/scene/RenderableString.h"
#include "framework/scene/Scene.h"
#include "framework/scene/SceneOwner.h"
#include "framework/scene/WidgetContent.h"
#include "framework/widgets/Widget.h"

#include <gtest/gtest.h>

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>
#include <boost/serialization/vector.hpp>

namespace BrioTest {
namespace {

using Brio::Color;
using Brio::Scene;
using Brio::TClipContent;
using Contents = std::vector<boost::shared_ptr<TClipContent>>;

// Casts a loaded content to the type that was saved at its index. A mismatch is recorded with the
// wanted type's name and gives a null pointer; it is an EXPECT because gtest's ASSERT macros
// cannot be used in a function that returns a value.
template <class T>
boost::shared_ptr<T> As(const boost::shared_ptr<TClipContent>& content)
{
    const auto cast = boost::dynamic_pointer_cast<T>(content);
    EXPECT_TRUE(cast) << typeid(T).name();
    return cast;
}

class ContentArchiveTest : public ::testing::Test {
protected:
    // Runs after the test body, even when that stopped at an ASSERT. The spawner one test installs
    // captures a particle manager local to that test, so leaving it set would give a later load a
    // dangling reference.
    ~ContentArchiveTest() override
    {
        Brio::ClearStoredPtrs();
        Brio::SetParticleRefSpawner(nullptr);
    }

    Brio::Image* ImageOf(const std::string& id) { return resources.resources->GetImage(id); }

    // IMAGE_X has two columns, so there are two frames to play. IMAGE_BORDER is a different image,
    // so a frame that came back with border and corner exchanged would be noticed.
    SceneResources resources{R"(<Image id="IMAGE_X" path="images/x" cols="2" anim="loop" framedelay="10"/>
                                <Image id="IMAGE_BORDER" path="images/border"/>
                                <Font id="FONT_DEFAULT" path="fonts/main.txt"/>
                                <Particle id="PARTICLE_X" path="fx/spark.xml"/>)",
                             {{"images/x", {100, 50}}, {"images/border", {16, 4}}}};
};

TEST_F(ContentArchiveTest, EveryContentComesBackFromAnArchive)
{
    Brio::Image* x = ImageOf("IMAGE_X");
    Brio::Image* border = ImageOf("IMAGE_BORDER");
    Brio::Font* font = resources.resources->GetFont("FONT_DEFAULT").get();
    ASSERT_TRUE(x && border && font);

    auto still = boost::make_shared<Brio::TImageRenderable>(x, true);
    still->SetVisible(false);
    auto colorized = boost::make_shared<Brio::TColorizedImageRenderable>(x, false);
    colorized->SetColor(Color(0xFF00FF00u));
    auto strip = boost::make_shared<Brio::TImageCellRenderable>(x, false, true);
    strip->Update(0.25f);
    auto ex = boost::make_shared<Brio::TImageExRenderable>(x);
    // The order matters: the timer has to move before Pause, because a paused content no longer
    // advances its animation time. The pan speed is likewise set before the second Update, so that
    // the step is taken with it.
    ex->Play(1);
    ex->Update(0.5f);
    ex->SetReversed(true);
    ex->SetUseOwnColor(true);
    ex->SetColor(Color(0x80102030u));
    ex->SetParentColor(Color(0xC0FFFFFFu));
    ex->SetBlendMode(1);
    ex->SetUseAlpha(false);
    ex->SetLinearFiltering(false);
    ex->SetSourceRect(2, 3, 20, 30);
    ex->SetPanSpeed(4, 5);
    ex->Update(0.25f);
    ex->Pause();
    ex->GetFader()->SetAlpha(0.5f);
    auto rect = boost::make_shared<Brio::TRectRenderable>(30.0f, 20.0f);
    rect->SetColor(Color(0x40FF0000u));
    rect->SetParentColor(Color(0x80FFFFFFu));
    rect->SetVisible(false);
    rect->GetFader()->SetAlpha(0.25f);
    auto frame = boost::make_shared<Brio::TFrameRenderable>(60.0f, 40.0f, border, x);
    // The doubled backslash leaves two characters in the id, a backslash and an n; they become a
    // line break in the text made from the id.
    auto text = boost::make_shared<Brio::TRenderableString>("LINE_ONE\\nLINE_TWO", font);
    text->SetBoxWidth(300.0f);
    text->SetJustification(1);
    text->SetColor(Color(0xFF0000FFu));
    text->SetParentColor(Color(0x80FFFFFFu));
    text->GetFader()->SetAlpha(0.75f);

    Contents saved = {still, colorized, strip, ex, rect, frame, text};
    Contents loaded;
    LoadFromBytes(SaveToBytes(saved), loaded);
    ASSERT_EQ(loaded.size(), saved.size());

    const auto still2 = As<Brio::TImageRenderable>(loaded[0]);
    EXPECT_EQ(still2->GetImage(), x);
    EXPECT_FALSE(still2->IsVisible());
    const auto colorized2 = As<Brio::TColorizedImageRenderable>(loaded[1]);
    EXPECT_EQ(colorized2->GetImage(), x);
    EXPECT_EQ(colorized2->GetColor(), Color::Black);  // not saved
    const auto strip2 = As<Brio::TImageCellRenderable>(loaded[2]);
    EXPECT_EQ(strip2->GetImage(), x);
    EXPECT_EQ(strip2->GetTime(), 0.25f);
    EXPECT_FALSE(strip2->IsHorizontal());
    EXPECT_TRUE(strip2->IsBottomUp());

    const auto ex2 = As<Brio::TImageExRenderable>(loaded[3]);
    EXPECT_EQ(ex2->GetImage(), x);
    EXPECT_EQ(ex2->GetTime(), ex->GetTime());
    EXPECT_TRUE(ex2->IsPlaying());
    EXPECT_TRUE(ex2->IsPaused());
    EXPECT_TRUE(ex2->IsReversed());
    EXPECT_TRUE(ex2->GetUseOwnColor());
    EXPECT_FALSE(ex2->GetUseAlpha());
    EXPECT_FALSE(ex2->GetLinearFiltering());
    EXPECT_EQ(ex2->GetColor(), ex->GetColor());
    EXPECT_EQ(ex2->GetEffectiveColor(), ex->GetEffectiveColor());
    EXPECT_EQ(RectText(ex2->GetSourceRect()), "2,3 20x30");
    EXPECT_EQ(ex2->GetPanU(), ex->GetPanU());
    EXPECT_EQ(ex2->GetPanV(), ex->GetPanV());
    EXPECT_EQ(ex2->GetColumns(), 2);
    EXPECT_EQ(ex2->GetFrameCount(), 2);
    int source = 0, destination = 0;
    // Blend mode 1 is the additive one, recognised here by its destination factor.
    ex2->GetBlendFactors(source, destination);
    EXPECT_EQ(destination, Brio::kBlendOne);
    EXPECT_EQ(ex2->GetFader()->GetAlpha(), 0.5f);
    EXPECT_EQ(ex2->GetFader()->GetImage(), x);

    const auto rect2 = As<Brio::TRectRenderable>(loaded[4]);
    EXPECT_EQ(rect2->GetColor(), Color(0x40FF0000u));
    EXPECT_FALSE(rect2->IsVisible());
    EXPECT_EQ(rect2->GetWidth(), 30.0f);
    EXPECT_EQ(rect2->GetHeight(), 20.0f);
    EXPECT_EQ(rect2->GetFader()->GetAlpha(), 0.25f);
    const auto frame2 = As<Brio::TFrameRenderable>(loaded[5]);
    EXPECT_EQ(frame2->GetBorderImage(), border);
    EXPECT_EQ(frame2->GetCornerImage(), x);
    EXPECT_EQ(frame2->GetWidth(), 60.0f);

    // The text is looked up again from its id; the layout is kept as saved.
    const auto text2 = As<Brio::TRenderableString>(loaded[6]);
    EXPECT_EQ(text2->GetTextId(), "LINE_ONE\\nLINE_TWO");
    EXPECT_EQ(text2->GetText(), L"LINE_ONE\nLINE_TWO");
    EXPECT_EQ(text2->GetFont(), font);
    EXPECT_EQ(text2->GetBoxWidth(), 300.0f);
    EXPECT_EQ(text2->GetJustification(), 1);
    EXPECT_EQ(text2->GetOffsetX(), text->GetOffsetX());
    EXPECT_EQ(text2->GetOffsetY(), text->GetOffsetY());
    EXPECT_EQ(text2->GetTextHeight(), text->GetTextHeight());
    // Own blue 0xFF0000FF times inherited 0x80FFFFFF keeps the blue and takes the parent's alpha:
    // 0x800000FF. The fader's 0.75 is not part of it.
    EXPECT_EQ(text2->GetEffectiveColor(), Color(0x800000FFu));
    EXPECT_EQ(text2->GetFader()->GetAlpha(), 0.75f);
}

// A controller saved with a particle system gets a new one from the spawner. Renderables and
// updatables that merely follow a system or widget come back with none, and so does the widget
// controller.
TEST_F(ContentArchiveTest, FollowersComeBackEmptyAndControllersRespawnTheirSystem)
{
    // A game screen running: the saved system is made again through its particle manager.
    Brio::noxParticleManager manager;
    // The new system is handed back through the reference parameter. It is spawned at 0, 0, so the
    // position checked below has to come from the archive.
    Brio::SetParticleRefSpawner([&manager, this](const std::string& id, bool, std::shared_ptr<Brio::noxParticleSystem>& system) {
        system = manager.SpawnPS(resources.resources->GetParticle(id), 0.0f, 0.0f);
        return true;
    });
    // Made outside the manager, so the system found there after the load is the one the load
    // spawned.
    auto system = std::make_shared<Brio::noxParticleSystem>(*resources.resources->GetParticle("PARTICLE_X"));
    system->FireAt(5.0f, 6.0f);
    const auto widget = boost::make_shared<Brio::Widget>();
    Contents saved = {boost::make_shared<Brio::TParticleControler>(system, false),
                      boost::make_shared<Brio::TParticleControler>(),
                      boost::make_shared<Brio::TParticleRenderable>(system),
                      boost::make_shared<Brio::TParticleUpdatable>(system, true),
                      boost::make_shared<Brio::TWidgetControler>(widget),
                      boost::make_shared<Brio::TWidgetUpdatable>(widget)};
    Contents loaded;
    LoadFromBytes(SaveToBytes(saved), loaded);
    ASSERT_EQ(loaded.size(), saved.size());

    const auto controler = As<Brio::TParticleControler>(loaded[0]);
    ASSERT_TRUE(controler->GetParticleSystem());
    EXPECT_EQ(controler->GetParticleSystem(), manager.GetSystem(0));
    EXPECT_EQ(controler->GetParticleSystem()->GetTransform().GetTranslation(), Brio::BrioVector2(5.0f, 6.0f));
    EXPECT_FALSE(controler->GetMoveParticles());
    EXPECT_FALSE(As<Brio::TParticleControler>(loaded[1])->GetParticleSystem());
    EXPECT_FALSE(As<Brio::TParticleRenderable>(loaded[2])->GetParticleSystem());
    EXPECT_FALSE(As<Brio::TParticleUpdatable>(loaded[3])->GetParticleSystem());
    EXPECT_FALSE(As<Brio::TWidgetControler>(loaded[4])->GetWidget());
    EXPECT_FALSE(As<Brio::TWidgetUpdatable>(loaded[5])->GetWidget());
    // Empty, they draw and follow nothing.
    Brio::Graphics g;
    for (const auto& content : loaded) {
        content->SetTransform(Brio::MakeTranslationTransform(1.0f, 2.0f));
        content->Draw(g, Brio::BrioTransform2D());
    }
}

// Two callbacks on one image go through the archive by name: hide carries its argument with it,
// show leaves it open for the caller. After the load both must act on the loaded image.
TEST_F(ContentArchiveTest, SavedCallbacksShowAndHideImagesByName)
{
    Brio::StoredPtrLoadScope records;
    auto ex = boost::make_shared<Brio::TImageExRenderable>(ImageOf("IMAGE_X"));
    const boost::function<void()> hide = boost::bind(&Brio::TImageExRenderable::mSetVisible, ex, false);
    const boost::function<void(bool)> show = boost::bind(&Brio::TImageExRenderable::mSetVisible, ex, boost::placeholders::_1);
    std::stringstream stream;
    {
        // The inner block destroys the archive before the stream is read, so that all it wrote has
        // reached the stream.
        boost::archive::binary_oarchive out(stream);
        // The image is written ahead of the callbacks and has to be read ahead of them too, since
        // an archive is read strictly in the order it was written.
        out << ex;
        Brio::SaveFunctionByName(out, hide);
        Brio::SaveFunctionByName(out, show);
    }
    const std::string bytes = stream.str();
    // The function must be found in the bytes under its registered name, which a saved address
    // would not give.
    EXPECT_NE(bytes.find("TImageExRenderable::mSetVisible"), std::string::npos);

    Brio::BoundedIArchive in(bytes.data(), bytes.size());
    boost::shared_ptr<Brio::TImageExRenderable> loaded;
    boost::function<void()> loadedHide;
    boost::function<void(bool)> loadedShow;
    in >> loaded;
    ASSERT_TRUE(Brio::LoadFunctionByName(in, loadedHide));
    ASSERT_TRUE(Brio::LoadFunctionByName(in, loadedShow));
    ASSERT_TRUE(loaded && loadedHide && loadedShow);
    // The change is seen on the loaded image, so the callback was bound to that one and not to the
    // original.
    loadedHide();
    EXPECT_FALSE(loaded->IsVisible());
    loadedShow(true);
    EXPECT_TRUE(loaded->IsVisible());
    EXPECT_TRUE(ex->IsVisible());
}

// Records nothing; gives the reader a particle manager.
class ScreenOwner : public Brio::ISceneOwner {
public:
    Brio::noxParticleManager* GetParticleManager() override { return &manager; }
    Brio::noxParticleManager manager;
};

TEST_F(ContentArchiveTest, ASavedSceneDrawsAsItDid)
{
    // The clip is moved and tinted, so its position and the inherited colour have to survive along
    // with the contents.
    resources.files.Add("saved.xml", R"(<scene><root>
      <clip name="Menu" transx="100" transy="50" color="0xC0FFFFFF">
        <ImageEx name="Ex" Path="IMAGE_X" iStartFrame="1" fUPan="3" color="0xFF808080"/>
        <Image name="Strip" Path="IMAGE_X" cell="true"/>
        <FilledRect name="Box" width="40" height="20" color="0x80000000"/>
        <Frame name="Panel" width="60" height="30" borderIm="IMAGE_BORDER" cornerIm="IMAGE_BORDER"/>
        <text name="Title" sText="AB" WordWrap="100"/>
        <particle name="Fx" Path="PARTICLE_X"/>
      </clip>
    </root></scene>)");
    // Declared ahead of the scenes and so destroyed after them, which keeps the pointer given to
    // SetOwner valid for as long as they live.
    ScreenOwner owner;
    const auto scene = Scene::Create();
    scene->SetOwner(&owner);
    ASSERT_TRUE(scene->LoadFile("saved.xml"));
    // Moves the animation off its start, so that a copy which began again from zero could be told
    // apart.
    scene->Update(0.15f);

    boost::shared_ptr<Scene> loaded;
    LoadFromBytes(SaveToBytes(scene), loaded);
    ASSERT_TRUE(loaded);

    Brio::Graphics g;
    resources.renderer->ClearLog();
    scene->Draw(g);
    const auto before = resources.renderer->DrawLog();
    resources.renderer->ClearLog();
    loaded->Draw(g);
    const auto after = resources.renderer->DrawLog();
    // Two empty logs would be equal as well. The two images, the box and the frame's fill with its
    // eight pieces already come to 12.
    EXPECT_GE(before.size(), 12u);
    EXPECT_EQ(after, before);
    // Both scenes get the same step, so the copy must also run on in time with the original.
    loaded->Update(0.1f);
    scene->Update(0.1f);
    EXPECT_EQ(loaded->GetContentAs<Brio::TImageExRenderable>("_root.Menu.Ex")->GetCurrentFrame(),
              scene->GetContentAs<Brio::TImageExRenderable>("_root.Menu.Ex")->GetCurrentFrame());
}

} // namespace
} // namespace BrioTest

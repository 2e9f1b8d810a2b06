/*
 * Checks how pointers to images and fonts survive a binary archive: they are written as names and
 * looked up again in the resource manager on loading. The fixture registers one image and one
 * font, whose ids differ from their paths, so a test can tell which was written. Write() runs a
 * save callback on a real archive and returns the bytes, which the tests inspect or read back
 * through a BoundedIArchive. The renderer counts the images it makes, which shows whether loading
 * reused one.
 */
#include "ArchiveBytes.h"

#include "framework/resources/SimpleFont.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/Fader.h"
#include "framework/scene/ResourceRef.h"
#include "support/RecordingRenderer.h"
#include "support/ServiceFakes.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include <boost/make_shared.hpp>

namespace BrioTest {
namespace {

using Brio::Font;
using Brio::Image;
using Brio::ResourceManager;

// Images that are loaded as soon as they are made.
class RefSizedImageRenderer : public NullRenderer {
public:
    std::shared_ptr<Image> CreateImage() override
    {
        ++created;
        return std::make_shared<SizedImage>(16, 16);
    }
    int created = 0;
};

class ResourceRefTest : public ::testing::Test {
protected:
    ResourceRefTest()
    {
        mSystem->mRenderer = mRenderer;
        mSystem->mResourceManager = mResources;
        mResources->ParseResourcesData("refs.xml", R"(<ResourceManifest><Resources id="g">
            <Image id="IMAGE_DOOR" path="images/door"/>
            <Font id="FONT_TITLE" path="fonts/title"/>
            </Resources></ResourceManifest>)");
        // The cast is unchecked and relies on the font record being first in the returned list,
        // although the image stands first in the manifest. Check this when adding resources to the
        // group.
        auto* font = static_cast<ResourceManager::FontRes*>(mResources->StartLoadResources("g").front());
        font->mFont = std::make_shared<Brio::SimpleFont>();
        // The font is put in by hand under its record's path; this name is what the font tests
        // expect to resolve again.
        font->mFont->SetName("fonts/title");
    }

    template <class Save>
    std::string Write(Save save)
    {
        std::stringstream stream;
        {
            // The inner block destroys the archive before the stream is read, so everything it
            // holds back is in the string. A callback that writes nothing yields just the archive
            // header.
            boost::archive::binary_oarchive out(stream);
            save(out);
        }
        return stream.str();
    }

    ScopedTestSystem mSystem;
    std::shared_ptr<RefSizedImageRenderer> mRenderer = std::make_shared<RefSizedImageRenderer>();
    std::shared_ptr<ResourceManager> mResources = std::make_shared<ResourceManager>();
};

TEST_F(ResourceRefTest, ImagesAreWrittenByTheirRecordsPath)
{
    Image* door = mResources->GetImage("IMAGE_DOOR");
    ASSERT_NE(door, nullptr);
    const std::string header = Write([](auto&) {});

    const std::string absent = Write([](auto& out) { Brio::SaveImageRef(out, nullptr); });
    // After the header comes a single zero byte, the "present" flag set to false, and no path.
    EXPECT_EQ(absent.substr(header.size()), std::string(1, '\0'));
    // An image that no record loaded has no name to go by.
    SizedImage loose(4, 4);
    EXPECT_EQ(Write([&](auto& out) { Brio::SaveImageRef(out, &loose); }), absent);

    const std::string present = Write([&](auto& out) { Brio::SaveImageRef(out, door); });
    EXPECT_NE(present.find("images/door"), std::string::npos);
    EXPECT_EQ(present.find("IMAGE_DOOR"), std::string::npos);

    // Starts non-null, so the check below proves that loading an absent image overwrites the
    // pointer.
    Image* loaded = &loose;
    Brio::BoundedIArchive in(absent.data(), absent.size());
    Brio::LoadImageRef(in, loaded);
    EXPECT_EQ(loaded, nullptr);
    Brio::BoundedIArchive again(present.data(), present.size());
    Brio::LoadImageRef(again, loaded);
    EXPECT_EQ(loaded, door);
    // The one image was made by GetImage above; loading found that same one and created no second.
    EXPECT_EQ(mRenderer->created, 1);
}

TEST_F(ResourceRefTest, SavedPathsStayInsideTheDataFolder)
{
    struct Case {
        const char* path;
        bool loads;
    };
    // Both slashes separate folders: "images\..\..\x" goes down one level and up two, so it leaves
    // the folder. "..hidden" is an ordinary name, not a step up. "images/new" has no record in the
    // manifest and still loads.
    const Case cases[] = {
        {"images/new", true},        {"images\\..hidden", true}, {"../outside", false},
        {"images\\..\\..\\x", false}, {"/etc/passwd", false},      {"\\\\server\\share", false},
        {"c:/windows/x", false},      {"", false},
    };
    for (const Case& c : cases) {
        // Writes by hand the layout that LoadImageRef reads, a flag and then the path, since
        // SaveImageRef could only write the path of a loaded record. It has to follow any change
        // of that layout.
        const std::string bytes = Write([&](auto& out) {
            const bool present = true;
            out << present << std::string(c.path);
        });
        Image* image = nullptr;
        Brio::BoundedIArchive in(bytes.data(), bytes.size());
        Brio::LoadImageRef(in, image);
        EXPECT_EQ(image != nullptr, c.loads) << c.path;
    }
}

TEST_F(ResourceRefTest, FontsAreWrittenByName)
{
    const std::shared_ptr<Font> title = mResources->GetFont("FONT_TITLE");
    ASSERT_TRUE(title);
    const std::string present = Write([&](auto& out) { Brio::SaveFontRef(out, title.get()); });
    Font* loaded = nullptr;
    Brio::BoundedIArchive in(present.data(), present.size());
    Brio::LoadFontRef(in, loaded);
    EXPECT_EQ(loaded, title.get());

    // A name that no longer resolves, and an absent font, load as null.
    Brio::SimpleFont gone;
    gone.SetName("fonts/gone");
    // The casts give the list a single element type; a SimpleFont pointer and nullptr would not
    // deduce one.
    for (const Font* font : {static_cast<const Font*>(&gone), static_cast<const Font*>(nullptr)}) {
        const std::string bytes = Write([&](auto& out) { Brio::SaveFontRef(out, font); });
        Brio::BoundedIArchive back(bytes.data(), bytes.size());
        Brio::LoadFontRef(back, loaded);
        EXPECT_EQ(loaded, nullptr);
    }
}

TEST_F(ResourceRefTest, AFaderComesBackWithItsImage)
{
    auto fader = boost::make_shared<Brio::TFader>(mResources->GetImage("IMAGE_DOOR"));
    fader->SetAlpha(0.5f);
    boost::shared_ptr<Brio::TFader> loaded;
    LoadFromBytes(SaveToBytes(fader), loaded);
    EXPECT_EQ(loaded->GetImage(), fader->GetImage());
    // The width comes from the 16 x 16 image the renderer makes, so the fader has found its image
    // again.
    EXPECT_EQ(loaded->GetWidth(), 16);
    EXPECT_EQ(loaded->GetAlpha(), 0.5f);
}

} // namespace
} // namespace BrioTest

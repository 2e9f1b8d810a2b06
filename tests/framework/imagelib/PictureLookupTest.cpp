// Which file a picture name decodes from, wherever the files lie (an archive, a mounted folder,
// the real file system), and resource groups of real pictures loaded, released and loaded
// again through the resource manager and the renderer.
#include "framework/graphics/ImageLib.h"

#include "ImageFixtures.h"
#include "Renderer/Renderer/DirectX/D3D9Renderer.h"
#include "framework/files/PakInterface.h"
#include "framework/resources/ResourceManager.h"
#include "support/OffscreenRenderer.h"
#include "support/PakFixtures.h"
#include "support/ServiceFakes.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using Brio::ImageLib::Image;
using BrioTest::Bytes;
using BrioTest::PngKind;

namespace {

// One picture of each format, width x 1 (JPEG width x 8), so that its width tells which file
// was decoded; width 0 stands for a file that does not decode.
Bytes Picture(const std::string& extension, int width)
{
    if (width == 0) return Bytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};
    const std::vector<std::uint32_t> row(static_cast<std::size_t>(width), 0xFF102030u);
    if (extension == ".tga") return BrioTest::Tga(width, 1, row);
    if (extension == ".png") return BrioTest::Png(width, 1, row, PngKind::Rgba);
    if (extension == ".jpg") return BrioTest::Jpeg(width, 8, 0x80C040);
    return BrioTest::Gif(width, 1, std::vector<std::uint8_t>(static_cast<std::size_t>(width), 1),
                         BrioTest::GifOptions{{0x000000, 0x405060}});
}

// What opening each name of a picture in turn finds: the first file of base + ".tga", ".jpg",
// ".png", ".gif" that opens and decodes.
std::unique_ptr<Image> OpenEachInTurn(const std::string& base)
{
    using Decode = std::unique_ptr<Image> (*)(Brio::ReadStream&);
    const struct {
        const char* extension;
        Decode decode;
    } formats[] = {{".tga", Brio::ImageLib::LoadTGA}, {".jpg", Brio::ImageLib::LoadJPEG},
                   {".png", Brio::ImageLib::LoadPNG}, {".gif", Brio::ImageLib::LoadGIF}};
    for (const auto& f : formats)
        if (const std::unique_ptr<Brio::ReadStream> stream = Brio::OpenDataStream(base + f.extension))
            if (auto image = f.decode(*stream)) return image;
    return nullptr;
}

enum class Where { Archive, MountedFolder, RealFile };

struct File {
    Where where;
    const char* extension;
    int width;  // 0: does not decode
};

TEST(PictureLookup, NamesAreFoundWhereOpeningEachInTurnFindsThem)
{
    // The archive and the mounted folder are mounted under the scratch folder's own name, so
    // one picture name reaches a directory entry or, without one, the real file.
    BrioTest::TempFolder dir;
    BrioTest::TempFolder elsewhere;
    const std::string root = dir.Path() + "/";
    const std::string prefix = Brio::NormalizePakPath(dir.Path()) + "\\";
    const struct {
        const char* what;
        std::vector<File> files;
        const char* request;  // relative to the case's folder
        int width;            // of the picture found; 0: none
    } cases[] = {
        {"in the archive", {{Where::Archive, ".png", 3}}, "pic.png", 3},
        {"the extension asked for is dropped", {{Where::Archive, ".tga", 4}}, "pic.png", 4},
        {"formats in order", {{Where::Archive, ".gif", 5}, {Where::Archive, ".jpg", 6}}, "pic", 6},
        {"a real file of an earlier format comes first", {{Where::RealFile, ".tga", 7}, {Where::Archive, ".png", 8}},
         "pic.png", 7},
        {"the directory's entry before the real file of its name",
         {{Where::Archive, ".tga", 9}, {Where::RealFile, ".tga", 10}}, "pic", 9},
        {"a file that does not decode hands over to the next that exists",
         {{Where::Archive, ".tga", 0}, {Where::RealFile, ".jpg", 0}, {Where::Archive, ".gif", 11}}, "pic", 11},
        {"only real files", {{Where::RealFile, ".gif", 12}}, "pic.gif", 12},
        {"a mounted folder", {{Where::MountedFolder, ".jpg", 13}, {Where::Archive, ".png", 14}}, "pic", 13},
        {"a folder reached through ..", {{Where::RealFile, ".png", 15}}, "sub/../pic", 15},
        {"nothing decodes", {{Where::Archive, ".png", 0}, {Where::RealFile, ".gif", 0}}, "pic", 0},
        {"nothing there", {}, "pic", 0},
    };
    std::vector<Brio::PakWriterEntry> archive;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string folder = "case" + std::to_string(i);
        for (const File& file : cases[i].files) {
            const Bytes bytes = Picture(file.extension, file.width);
            const std::string name = folder + "/pic" + file.extension;
            if (file.where == Where::Archive)
                archive.push_back({folder + "\\pic" + file.extension, std::string(bytes.begin(), bytes.end()), 0});
            else if (file.where == Where::MountedFolder)
                elsewhere.Write(name, bytes);
            else
                dir.Write(name, bytes);
        }
        dir.Write(folder + "/sub/placeholder", std::string("x"));
    }
    ASSERT_TRUE(Brio::GetPakInterface()->MountArchive(BrioTest::WritePak(elsewhere, "lookup.pak", archive), prefix));
    ASSERT_TRUE(Brio::GetPakInterface()->MountFolder(elsewhere.Path(), prefix));

    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string path = root + "case" + std::to_string(i) + "/" + cases[i].request;
        std::uint32_t* pixels = nullptr;
        int width = 0, height = 0;
        const bool found = Brio::LoadImagePixels(path, pixels, width, height);
        delete[] pixels;
        EXPECT_EQ(found ? width : 0, cases[i].width) << cases[i].what;
        const std::unique_ptr<Image> probed = OpenEachInTurn(path.substr(0, path.rfind('.') > path.rfind('/')
                                                                                  ? path.rfind('.')
                                                                                  : path.size()));
        EXPECT_EQ(probed ? probed->mWidth : 0, cases[i].width) << cases[i].what << ": opening each name in turn";
    }
}

TEST(PictureLookup, AMountedFileThatIsGoneIsNotTriedUnderItsOwnName)
{
    BrioTest::TempFolder dir;
    BrioTest::TempFolder elsewhere;
    const std::string prefix = Brio::NormalizePakPath(dir.Path()) + "\\";
    const std::string gone = elsewhere.Write("pic.jpg", Picture(".jpg", 3));
    dir.Write("pic.jpg", Picture(".jpg", 4));
    dir.Write("pic.gif", Picture(".gif", 5));
    ASSERT_TRUE(Brio::GetPakInterface()->MountFolder(elsewhere.Path(), prefix));
    std::filesystem::remove(gone);

    const std::string base = dir.Path() + "/pic";
    const std::unique_ptr<Image> image = Brio::ImageLib::LoadImage(base);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->mWidth, 5);
    const std::unique_ptr<Image> probed = OpenEachInTurn(base);
    ASSERT_TRUE(probed);
    EXPECT_EQ(probed->mWidth, 5);
}

TEST(PictureLookup, TheAlphaPictureFollowsTheSameRules)
{
    BrioTest::TempFolder dir;
    const std::string prefix = Brio::NormalizePakPath(dir.Path()) + "\\";
    const std::vector<std::uint32_t> colour(4, 0xFF336699u);
    const std::vector<std::uint32_t> alphaTga(4, 0xFF000040u);
    const std::vector<std::uint32_t> alphaPng(4, 0xFF000080u);
    const Bytes picture = BrioTest::Png(4, 1, colour, PngKind::Rgba);
    const Bytes companion = BrioTest::Png(4, 1, alphaPng, PngKind::Rgba);
    // The companion of pic.png is pic_.png: its TGA (a real file) comes before its PNG (in the
    // archive).
    ASSERT_TRUE(Brio::GetPakInterface()->MountArchive(
        BrioTest::WritePak(dir, "alpha.pak",
                           {{"pic.png", std::string(picture.begin(), picture.end()), 0},
                            {"pic_.png", std::string(companion.begin(), companion.end()), 0}}),
        prefix));
    const std::string path = dir.Path() + "/pic.png";
    const std::string alphaPath = Brio::ResourceManager::CompanionPath(path);

    int width = 0, height = 0;
    std::unique_ptr<std::uint32_t[]> merged = Brio::LoadImageWithAlpha(path, alphaPath, width, height);
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged[0], 0x80336699u);

    dir.Write("pic_.tga", BrioTest::Tga(4, 1, alphaTga));
    merged = Brio::LoadImageWithAlpha(path, alphaPath, width, height);
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged[0], 0x40336699u);
}

// --- groups ----------------------------------------------------------------------------------

// The pixels of every image record of a group, in record order.
std::vector<std::vector<std::uint32_t>> GroupPixels(Brio::ResourceManager& resources, const std::vector<std::string>& ids)
{
    std::vector<std::vector<std::uint32_t>> out;
    for (const std::string& id : ids) {
        Brio::Image* image = resources.GetImage(id);
        std::vector<std::uint32_t> pixels;
        if (image && image->IsLoaded()) {
            pixels.resize(static_cast<std::size_t>(image->GetWidth()) * image->GetHeight());
            if (!image->GetPixels(pixels.data(), pixels.size() * 4)) pixels.clear();
        }
        out.push_back(std::move(pixels));
    }
    return out;
}

TEST(PictureGroups, AGroupLoadedAgainInMemoryAnotherGroupLeftHasTheSamePictures)
{
    // Two groups of pictures of the same sizes and formats but other pixels: the second group
    // is loaded into the memory the first released, and the first again into the second's.
    // Each picture must hold its own pixels only: those its file gives, and transparent black
    // where a cut GIF gives none.
    BrioTest::TempFolder dir;
    std::vector<Brio::PakWriterEntry> entries;
    std::string manifest = "<ResourceManifest>\n";
    struct Record {
        std::string id;
        std::string path;
    };
    std::vector<Record> records[2];
    std::uint32_t firstPixel[2] = {};
    for (int group = 0; group < 2; ++group) {
        const std::string name = group == 0 ? "First" : "Second";
        manifest += "<Resources id=\"" + name + "\">\n";
        const std::uint32_t tint = group == 0 ? 0x00102030u : 0x00A0B0C0u;
        std::vector<std::uint32_t> argb(40 * 30);
        for (std::size_t i = 0; i < argb.size(); ++i)
            argb[i] = 0xFF000000u | (((static_cast<std::uint32_t>(i) * 2654435761u) & 0x00FFFFFFu) ^ tint);
        firstPixel[group] = argb[0];
        std::vector<std::uint32_t> few(argb.size());  // colours enough for a palette
        for (std::size_t i = 0; i < few.size(); ++i)
            few[i] = (static_cast<std::uint32_t>(0x40 + (i % 4) * 0x30) << 24) | (((i * 7) % 6) * 0x202020u ^ tint);
        std::vector<std::uint8_t> indices(40 * 30);
        for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<std::uint8_t>((i + group) % 3);
        Bytes gif = BrioTest::Gif(40, 30, indices, BrioTest::GifOptions{{0x102030, 0x405060, 0x708090}});
        gif.resize(gif.size() - 40);  // the last rows are not in the file
        const std::vector<std::pair<std::string, Bytes>> pictures = {
            {"rgba.png", BrioTest::Png(40, 30, argb, PngKind::Rgba)},
            {"interlaced.png", BrioTest::Png(40, 30, argb, PngKind::Rgba, true)},
            {"palette.png", BrioTest::Png(40, 30, few, PngKind::PaletteWithTransparency)},
            {"rgb16.png", BrioTest::Png(40, 30, argb, PngKind::Rgb16)},
            {"photo.jpg", BrioTest::Jpeg(40, 30, tint | 0x404040u)},
            {"cut.gif", gif},
            {"plain.tga", BrioTest::Tga(40, 30, argb)},
            {"masked.png", BrioTest::Png(40, 30, argb, PngKind::Grey)},
            {"masked_.png", BrioTest::Png(40, 30, argb, PngKind::Rgba)},  // masked.png's alpha picture
        };
        for (const auto& [file, bytes] : pictures) {
            entries.push_back({"groups\\" + name + "\\" + file, std::string(bytes.begin(), bytes.end()), 0});
            if (file.find('_') != std::string::npos) continue;
            const Record record{name + "_" + file.substr(0, file.find('.')), "groups/" + name + "/" + file};
            manifest += "<Image id=\"" + record.id + "\" path=\"" + record.path + "\"/>\n";
            records[group].push_back(record);
        }
        manifest += "</Resources>\n";
    }
    manifest += "</ResourceManifest>\n";
    entries.push_back({"groups\\manifest.xml", manifest, 0});
    ASSERT_TRUE(Brio::GetPakInterface()->MountArchive(BrioTest::WritePak(dir, "groups.pak", entries), ""));

    BrioTest::ScopedTestSystem system;
    const std::shared_ptr<Brio::D3D9Renderer> renderer = BrioTest::OffscreenRenderer(64, 64);
    ASSERT_NE(renderer, nullptr);
    system->mRenderer = renderer;
    auto resources = std::make_shared<Brio::ResourceManager>();
    system->mResourceManager = resources;
    ASSERT_TRUE(resources->ParseResourcesFile("groups/manifest.xml")) << resources->GetErrorText();

    // Each picture as the decoder gives it on its own.
    std::vector<std::string> ids[2];
    std::vector<std::vector<std::uint32_t>> expected[2];
    for (int group = 0; group < 2; ++group)
        for (const Record& record : records[group]) {
            int width = 0, height = 0;
            std::unique_ptr<std::uint32_t[]> pixels = Brio::LoadImageWithAlpha(
                record.path, Brio::ResourceManager::CompanionPath(record.path), width, height);
            ASSERT_TRUE(pixels) << record.path;
            ASSERT_EQ(width * height, 40 * 30) << record.path;
            ids[group].push_back(record.id);
            expected[group].emplace_back(pixels.get(), pixels.get() + width * height);
        }
    // The masked picture's alpha is its companion's blue channel.
    EXPECT_EQ(expected[0].back()[0] >> 24, firstPixel[0] & 0xFF);

    for (int round = 0; round < 3; ++round) {
        const int group = round % 2;
        const std::string name = group == 0 ? "First" : "Second";
        ASSERT_TRUE(resources->LoadResources(name)) << resources->GetErrorText();
        EXPECT_EQ(GroupPixels(*resources, ids[group]), expected[group]) << "round " << round;
        resources->DeleteResources(name);
    }
}

} // namespace

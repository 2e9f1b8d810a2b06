// datagen <data folder> <output.pak>: draws the images, fonts and sounds that the folder's
// DrawList.txt lists, writes the labyrinth levels of its LabyrinthLevels.txt, and packs them
// with the folder's other files into a pak archive. The archive depends only on the inputs:
// entries in name order, file times 0.

#include "tools/datagen/DrawList.h"
#include "tools/datagen/Encoders.h"
#include "tools/datagen/LabyrinthLevels.h"
#include "tools/datagen/LocationData.h"
#include "tools/datagen/TextPainter.h"
#include "tools/datagen/WordImage.h"
#include "tools/pakwriter/PakWriter.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <map>

namespace {

using namespace Brio;
using namespace Brio::DataGen;

constexpr const char* kDrawListName = "DrawList.txt";
constexpr int kJpegQuality = 90;

std::string PakName(std::string path)
{
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

std::string UpperCase(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool DrawImage(const ImageItem& item, TextPainter& painter, std::string& bytes, std::string& error)
{
    Canvas canvas(item.width, item.height);
    if (!item.words.empty()) {
        if (!DrawWordImage(canvas, item, painter, error))
            return false;
    } else if (item.panel != Panel::None) {
        DrawPanelImage(canvas, item);
    } else {
        DrawShape(canvas, item.shape, item.rgb);
        DrawLabel(canvas, item.label, item.shape, item.rgb);
    }
    if (EndsWith(item.path, ".jpg"))
        return EncodeJpeg(canvas, kJpegQuality, bytes, error);
    return EncodePng(canvas, bytes, error);
}

bool Fail(const std::string& message)
{
    std::fprintf(stderr, "datagen: %s\n", message.c_str());
    return false;
}

bool Run(const std::string& folder, const std::string& output)
{
    const auto start = std::chrono::steady_clock::now();
    std::string error;
    std::vector<PakWriterEntry> entries;
    if (!CollectPakFolder(folder, entries, &error))
        return Fail(error);
    const auto list = std::find_if(entries.begin(), entries.end(),
                                   [](const PakWriterEntry& e) { return e.name == kDrawListName; });
    if (list == entries.end())
        return Fail(folder + " has no " + kDrawListName);
    DrawList items;
    if (!ParseDrawList(list->data, items, error))
        return Fail(std::string(kDrawListName) + " " + error);
    entries.erase(list);
    std::vector<PakWriterEntry> drawn;
    if (!AddLabyrinthLevels(entries, drawn, error))
        return Fail(error);
    // The locations' data, written from their descriptions in locations/.
    if (!AddLocationData(entries, drawn, items, error))
        return Fail(error);
    const std::size_t dataFiles = entries.size();
    TextPainter painter;
    if (!painter.Open(error))
        return Fail(error);

    for (const ImageItem& item : items.images) {
        PakWriterEntry entry{PakName(item.path), {}, 0};
        if (!DrawImage(item, painter, entry.data, error))
            return Fail(item.path + ": " + error);
        drawn.push_back(std::move(entry));
    }
    for (const FontItem& item : items.fonts) {
        FontStyle style;
        style.pixelSize = item.pixelSize;
        style.outline = item.outline;
        FontSheet sheet;
        if (!ParseTypeface(item.typeface, style.face) || !DrawFontSheet(painter, style, FontImageName(item.path), sheet, error))
            return Fail(item.path + ": " + error);
        PakWriterEntry image{PakName(FontImagePath(item.path)), {}, 0};
        if (!EncodePng(sheet.image, image.data, error))
            return Fail(item.path + ": " + error);
        drawn.push_back(std::move(image));
        drawn.push_back({PakName(item.path), sheet.script, 0});
    }
    for (const SoundItem& item : items.sounds)
        drawn.push_back({PakName(item.path), EncodeToneWav(item.frequency, item.milliseconds), 0});

    // The archive's keys ignore letter case, so a drawn file must not shadow a data file.
    std::map<std::string, std::string> names;
    for (PakWriterEntry& entry : entries) {
        entry.fileTime = 0;
        names.emplace(UpperCase(entry.name), entry.name);
    }
    for (const PakWriterEntry& entry : drawn)
        if (const auto it = names.find(UpperCase(entry.name)); it != names.end())
            return Fail(entry.name + " is drawn, but the data folder holds " + it->second);
    for (PakWriterEntry& entry : drawn)
        entries.push_back(std::move(entry));
    std::sort(entries.begin(), entries.end(),
              [](const PakWriterEntry& a, const PakWriterEntry& b) { return a.name < b.name; });

    // Written aside and moved into place, so an interrupted build leaves no half archive.
    const std::string temporary = output + ".part";
    if (!WritePakArchive(temporary, entries, &error))
        return Fail(error);
    std::error_code ec;
    std::filesystem::rename(temporary, output, ec);
    if (ec)
        return Fail("cannot replace " + output + ": " + ec.message());

    std::size_t bytes = 0;
    for (const PakWriterEntry& entry : entries)
        bytes += entry.data.size();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    std::printf("datagen: %zu data files, %zu images, %zu fonts, %zu sounds (%zu KB) into %s in %lld ms\n", dataFiles,
                items.images.size(), items.fonts.size(), items.sounds.size(), bytes / 1024, output.c_str(),
                static_cast<long long>(ms.count()));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: datagen <data folder> <output.pak>\n");
        return 2;
    }
    return Run(argv[1], argv[2]) ? 0 : 1;
}

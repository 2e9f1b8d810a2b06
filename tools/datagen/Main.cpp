// datagen <data folder> <output.pak>: draws the images, fonts and sounds that the folder's
// DrawList.txt lists, writes the labyrinth levels of its LabyrinthLevels.txt, and packs them
// with the folder's other files into a pak archive. The archive depends only on the inputs:
// entries in name order, file times 0.

#include "tools/datagen/DrawList.h"
#include "tools/datagen/Encoders.h"
#include "tools/datagen/LabyrinthLevels.h"
#include "tools/datagen/LocationData.h"
#include "tools/datagen/PicturePainter.h"
#include "tools/datagen/TextPainter.h"
#include "tools/datagen/WordImage.h"
#include "tools/pakwriter/PakWriter.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>

namespace {

using namespace Brio;
using namespace Brio::DataGen;

constexpr const char* kDrawListName = "DrawList.txt";
constexpr int kJpegQuality = 90;
// The threads that draw the images, at most.
constexpr unsigned kMostThreads = 4;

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

// The colour emoji font the pictures draw from (Debian: fonts-noto-color-emoji).
#ifndef BRIO_EMOJI_FONT
#define BRIO_EMOJI_FONT "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"
#endif

// The text painter keeps the typeface and size in use, so one thread at a time writes words.
bool DrawImage(const ImageItem& item, const PictureTable& pictures, PicturePainter& picturePainter,
               TextPainter& textPainter, std::mutex& textLock, std::string& bytes, std::string& error)
{
    Canvas canvas(item.width, item.height);
    std::unique_lock<std::mutex> lock(textLock, std::defer_lock);
    if (!item.words.empty())
        lock.lock();
    if (!DrawListedImage(canvas, item, pictures, picturePainter, textPainter, error))
        return false;
    if (lock.owns_lock())
        lock.unlock();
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
    TextPainter textPainter;
    if (!textPainter.Open(error))
        return Fail(error);

    // The images on a few threads: the pictures are most of the builder's work.
    PicturePainter picturePainter(BRIO_EMOJI_FONT);
    std::mutex textLock;
    std::vector<PakWriterEntry> images(items.images.size());
    std::vector<std::string> failures(items.images.size());
    std::atomic<std::size_t> next{0};
    const auto drawSome = [&] {
        for (std::size_t i = next++; i < items.images.size(); i = next++) {
            const ImageItem& item = items.images[i];
            images[i] = {PakName(item.path), {}, 0};
            std::string why;
            if (!DrawImage(item, items.pictures, picturePainter, textPainter, textLock, images[i].data, why))
                failures[i] = item.path + ": " + why;
        }
    };
    std::vector<std::thread> helpers;
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads);
    for (unsigned i = 1; i < threads; ++i)
        helpers.emplace_back(drawSome);
    drawSome();
    for (std::thread& helper : helpers)
        helper.join();
    for (std::size_t i = 0; i < images.size(); ++i) {
        if (!failures[i].empty())
            return Fail(failures[i]);
        drawn.push_back(std::move(images[i]));
    }
    for (const FontItem& item : items.fonts) {
        FontStyle style;
        style.pixelSize = item.pixelSize;
        style.outline = item.outline;
        FontSheet sheet;
        if (!ParseTypeface(item.typeface, style.face) || !DrawFontSheet(textPainter, style, FontImageName(item.path), sheet, error))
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

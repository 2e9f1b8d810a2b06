#include "game/core/LocationSave.h"

#include "framework/core/DataText.h"
#include "framework/core/WideText.h"
#include "framework/functioninfo/BoundedIArchive.h"
#include "framework/functioninfo/StoredPtr.h"
#include "game/core/GameServices.h"
#include "game/core/GamesBase.h"
#include "platform/Files.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <sstream>
#include <typeinfo>

#include <boost/archive/binary_oarchive.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/string.hpp>

#include <zlib.h>

namespace Brio {

namespace {

constexpr char kLocationSaveMagic[4] = {'B', 'L', 'S', 'V'};

void PutLittleEndianField(std::string& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::uint64_t GetLittleEndianField(const char* in, int bytes)
{
    std::uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(in[i]);
    return value;
}

std::uint32_t LocationSaveCrc(const char* data, std::size_t size)
{
    return static_cast<std::uint32_t>(
        crc32_z(crc32_z(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(data), size));
}

void ReportSaveProblem(const std::string& message)
{
    // What a damaged save says of itself may hold any bytes.
    std::fprintf(stderr, "%s\n", ValidUtf8(message).c_str());
}

// The screen's state as its save writes it; empty when it cannot be written.
std::string SaveToMemory(GamesBase& screen)
{
    std::ostringstream archive;
    try {
        boost::archive::binary_oarchive ar(archive);
        screen.SaveGame(ar);
    } catch (...) {
        return std::string();
    }
    return archive.str();
}

// The screen's load of an archive; false with the reason. The fix-up records and what the
// archive made are gone when it returns.
bool LoadFromMemory(GamesBase& screen, const char* archive, std::size_t size, std::string& why)
{
    try {
        StoredPtrLoadScope fixups;
        BoundedIArchive ar(archive, size);
        screen.LoadGame(ar);
        return true;
    } catch (const std::exception& error) {
        why = error.what();
    } catch (...) {
        why = "an unknown error";
    }
    return false;
}

} // namespace

// --- the envelope -------------------------------------------------------------------------

std::string LocationSave::Seal(const std::string& archive)
{
    std::string file;
    file.reserve(kEnvelopeSize + archive.size());
    file.append(kLocationSaveMagic, sizeof(kLocationSaveMagic));
    PutLittleEndianField(file, kEnvelopeVersion, 4);
    PutLittleEndianField(file, archive.size(), 8);
    PutLittleEndianField(file, LocationSaveCrc(archive.data(), archive.size()), 4);
    file += archive;
    return file;
}

bool LocationSave::Unseal(const std::string& file, const char*& archive, std::size_t& size, std::string& why)
{
    if (file.size() < kEnvelopeSize) {
        why = "the file is shorter than its header";
        return false;
    }
    if (std::memcmp(file.data(), kLocationSaveMagic, sizeof(kLocationSaveMagic)) != 0) {
        why = "the file is not a saved game";
        return false;
    }
    const std::uint64_t version = GetLittleEndianField(file.data() + 4, 4);
    if (version != kEnvelopeVersion) {
        why = "the file is a saved game of another version (" + std::to_string(version) + ")";
        return false;
    }
    const std::uint64_t length = GetLittleEndianField(file.data() + 8, 8);
    if (length != file.size() - kEnvelopeSize) {
        why = "the file is " + std::to_string(file.size()) + " bytes long, its header says "
              + std::to_string(length + kEnvelopeSize) + " (cut or damaged)";
        return false;
    }
    archive = file.data() + kEnvelopeSize;
    size = static_cast<std::size_t>(length);
    if (LocationSaveCrc(archive, size) != static_cast<std::uint32_t>(GetLittleEndianField(file.data() + 16, 4))) {
        why = "the file is damaged (its checksum does not match)";
        return false;
    }
    return true;
}

// --- the body -----------------------------------------------------------------------------

void LocationSave::SaveBody(GamesBase& screen, LocationSaveParts& parts, boost::archive::binary_oarchive& ar)
{
    const std::string tag = screen.GetClassName();
    ar << tag;
    GamesBase* const self = &screen;
    ar << self;
    const boost::shared_ptr<GamesBase> shared = parts.GetSharedScreen();
    ar << shared;
    ar << screen.GetHud();
    parts.SaveSubViews(ar);
    const std::int32_t subView = parts.GetCurrentSubViewIndex();
    ar << subView;
    screen.SaveStatePart(ar);
    parts.SaveItemsPart(ar);
    parts.SaveTakeUsePart(ar);
    parts.SaveHintRules(ar);
    parts.SaveOwnState(ar);
    if (screen.GetHud())
        screen.GetHud()->SaveState(ar);
    screen.SaveShownMessage(ar);
}

bool LocationSave::LoadBody(GamesBase& screen, LocationSaveParts& parts, BoundedIArchive& ar)
{
    std::string tag;
    ar >> tag;
    if (tag != screen.GetClassName())
        return false;

    StoredPtrLoadScope fixups;
    screen.mSavedMessage = GamesBase::sSavedMessage();
    // The lists the load replaces end without a word: the loaded lists and their timers are
    // the ones that go on and report.
    screen.DisownHiddenObjectsLists();
    // The clearing leaves the HUD alone.
    screen.mHudNotifyOnClear = false;
    screen.ClearScene();
    screen.HideTutorial();
    screen.HideOverlays();
    screen.GetCommandManager().Clear();

    // The archived screen and HUD stand for the live ones until the fix-ups; the archive's
    // shared-pointer helper keeps them until it goes.
    GamesBase* archivedRaw = nullptr;
    ar >> archivedRaw;
    if (archivedRaw == nullptr)
        ar.Refuse("the file holds no screen");
    if (typeid(*archivedRaw) != typeid(screen))
        ar.Refuse("the saved screen is not of the screen's class");
    boost::shared_ptr<GamesBase> archivedScreen;
    ar >> archivedScreen;
    if (archivedScreen.get() != archivedRaw)
        ar.Refuse("the screen's second reference is not the screen");
    boost::shared_ptr<TMenuIntereface> archivedHud;
    ar >> archivedHud;

    parts.LoadSubViews(ar);
    std::int32_t subView = -1;
    ar >> subView;
    parts.SetCurrentSubViewByIndex(subView);
    screen.LoadStatePart(ar);
    parts.LoadItemsPart(ar);
    parts.LoadTakeUsePart(ar);
    parts.LoadHintRules(ar);
    parts.LoadOwnState(ar);
    // The HUD's part belongs to the HUD the screen had when it saved.
    if (archivedHud) {
        if (!screen.GetHud())
            ar.Refuse("the save holds a HUD, the screen has none");
        screen.GetHud()->LoadState(ar);
    }
    // The message shown at the save; a save written before messages were kept ends here.
    if (ar.Remaining() != 0)
        screen.LoadShownMessage(ar);
    // A record skipped as unusable leaves the archive out of step even when nothing follows.
    ar.CheckInStep();
    if (ar.Remaining() != 0)
        ar.Refuse(std::to_string(ar.Remaining()) + " bytes follow the saved location");
    // An object that only a raw pointer holds (a callback's, say) would never be freed.
    ar.RefuseUnowned();

    // Fields that hold the archived HUD or screen now hold the live ones; a save without a HUD
    // gives no field the live HUD.
    if (archivedHud)
        ReplaceStoredSharedPtrs(archivedHud, screen.GetHud());
    ReplaceStoredSharedPtrs(archivedScreen, parts.GetSharedScreen());
    ReplaceStoredRawPtrs(archivedRaw, &screen);
    ClearStoredPtrs();
    screen.HideTutorial();
    screen.HideOverlays();
    screen.ReshowSavedMessage();
    parts.OnStateLoaded();
    return true;
}

// --- the file -----------------------------------------------------------------------------

bool LocationSave::WriteFile(GamesBase& screen, const std::string& path, std::string& why)
{
    std::ostringstream archive;
    try {
        boost::archive::binary_oarchive ar(archive);
        screen.SaveGame(ar);
    } catch (const std::exception& error) {
        why = error.what();
        return false;
    } catch (...) {
        why = "its state could not be written";
        return false;
    }
    if (!platform::WriteFileReplacing(path, Seal(archive.str()), &why)) {
        if (why.empty())
            why = "the file could not be written";
        return false;
    }
    return true;
}

LocationLoadResult LocationSave::ReadBytes(GamesBase& screen, const std::string& bytes)
{
    LocationLoadResult result;
    result.status = LocationLoadResult::Refused;
    const char* archive = nullptr;
    std::size_t size = 0;
    if (!Unseal(bytes, archive, size, result.message))
        return result;
    // The load clears the screen before it reads: what the screen holds now is put back when
    // the file turns out not to read.
    const std::string fresh = SaveToMemory(screen);
    if (LoadFromMemory(screen, archive, size, result.message)) {
        result.status = LocationLoadResult::Read;
        return result;
    }
    result.message = "it does not read: " + result.message;
    std::string why;
    if (!fresh.empty() && LoadFromMemory(screen, fresh.data(), fresh.size(), why))
        return result;
    ReportSaveProblem("The location's state could not be put back after a failed load"
                      + (why.empty() ? std::string() : ": " + why));
    if (auto* parts = dynamic_cast<LocationSaveParts*>(&screen)) {
        try {
            parts->RestartAfterFailedLoad();
        } catch (const std::exception& error) {
            ReportSaveProblem(std::string("The location could not be built again after a failed load: ")
                              + error.what());
        } catch (...) {
            ReportSaveProblem("The location could not be built again after a failed load");
        }
    }
    return result;
}

LocationLoadResult LocationSave::ReadFile(GamesBase& screen, const std::string& path)
{
    LocationLoadResult result;
    std::string bytes;
    std::string error;
    switch (platform::ReadWholeFile(path, bytes, kMaxFileSize, &error)) {
    case platform::ReadResult::Missing:
        return result;
    case platform::ReadResult::TooLarge:
        result.status = LocationLoadResult::Refused;
        result.message = "it is longer than " + GroupedCount(kMaxFileSize) + " bytes, which no save is";
        break;
    case platform::ReadResult::Failed:
        result.status = LocationLoadResult::Refused;
        result.message = "it cannot be read: " + error;
        break;
    case platform::ReadResult::Ok:
        result = ReadBytes(screen, bytes);
        break;
    }
    if (result.status != LocationLoadResult::Refused)
        return result;
    // Never overwritten by the next save: the player or a developer may still want it.
    result.keptAs = KeepAside(path);
    ReportSaveProblem("The saved game " + path + " is refused: " + result.message + ". "
                      + (result.keptAs.empty() ? std::string("It could not be moved aside")
                                               : "It is kept as " + result.keptAs)
                      + "; the location starts afresh.");
    return result;
}

namespace {

constexpr int kKeptAsideNames = 1000;

// The n-th name KeepAside tries for path, from 1.
std::string KeptAsideName(const std::string& path, int n)
{
    return path + ".damaged" + (n == 1 ? std::string() : "-" + std::to_string(n));
}

} // namespace

std::string LocationSave::KeepAside(const std::string& path)
{
    for (int attempt = 1; attempt <= kKeptAsideNames; ++attempt) {
        const std::string target = KeptAsideName(path, attempt);
        if (platform::FileExists(target))
            continue;
        if (platform::RenameNoReplace(path, target) == platform::RenameResult::Ok)
            return target;
        if (!platform::FileExists(path))
            return std::string();
    }
    return std::string();
}

int LocationSave::RemoveKeptAside(const std::string& path)
{
    // Names may have gaps (a kept file the player removed), so every name is tried.
    int removed = 0;
    for (int n = 1; n <= kKeptAsideNames; ++n) {
        const std::string name = KeptAsideName(path, n);
        if (platform::FileExists(name) && platform::RemoveFileIfPresent(name))
            ++removed;
    }
    return removed;
}

} // namespace Brio

// The game in progress: a location's save body read as the location loader reads it (its class
// tag, the archived screen by raw and by shared pointer, the HUD, the screen's state part),
// through the bounded archive.
#include "FuzzSupport.h"
#include "framework/functioninfo/BoundedIArchive.h"
#include "framework/functioninfo/StoredPtr.h"
#include "game/core/GamesBase.h"
#include "game/core/HiddenObjectsList.h"
#include "game/core/LocationSave.h"

#include <boost/archive/binary_oarchive.hpp>
#include <boost/bind/bind.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/make_shared.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/export.hpp>

namespace {

class FuzzScreen : public Brio::GamesBase,
                   public Brio::LocationSaveParts,
                   public boost::enable_shared_from_this<FuzzScreen> {
public:
    FuzzScreen() : GamesBase(nullptr) {}

    const char* GetClassName() const override { return "FuzzScreen"; }
    void SaveGame(boost::archive::binary_oarchive& ar) override { Brio::LocationSave::SaveBody(*this, *this, ar); }
    void LoadGame(Brio::BoundedIArchive& ar) override { Brio::LocationSave::LoadBody(*this, *this, ar); }

    boost::shared_ptr<Brio::GamesBase> GetSharedScreen() override { return shared_from_this(); }
    void RestartAfterFailedLoad() override {}

    template <class Archive>
    void serialize(Archive& ar, const unsigned int)
    {
        ar & boost::serialization::base_object<Brio::GamesBase>(*this);
    }
};

} // namespace

BOOST_CLASS_EXPORT_KEY2(FuzzScreen, "FuzzScreen")
BOOST_CLASS_EXPORT_IMPLEMENT(FuzzScreen)

std::vector<BrioFuzz::Seed> BrioFuzz::Seeds()
{
    const auto save = [](const std::function<void(FuzzScreen&)>& prepare) {
        const auto screen = boost::make_shared<FuzzScreen>();
        prepare(*screen);
        std::string bytes = ArchiveBytes([&](boost::archive::binary_oarchive& ar) { screen->SaveGame(ar); });
        Brio::GamesBase::TrophyNotices().clear();
        return bytes;
    };
    return {
        {"empty", save([](FuzzScreen&) {})},
        {"state", save([](FuzzScreen& screen) {
             screen.StartTimer("Shelf");
             screen.UpdateTime(1.5f);
             screen.RegisterHiddenObjectsList(boost::make_shared<Brio::HiddenObjectsList>("Shelf"));
             screen.SetOnCloseCallback(boost::bind(&Brio::GamesBase::RunEnableImage,
                                                   static_cast<Brio::GamesBase*>(&screen),
                                                   std::string("_root.Door"), false));
             Brio::PushTrophyNotice(L"Keen Eye", 4);
         })},
    };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string fresh = BrioFuzz::Seeds().front().bytes;
    const auto screen = boost::make_shared<FuzzScreen>();
    try {
        Brio::BoundedIArchive ar(data, size);
        screen->LoadGame(ar);
    } catch (const std::exception&) {
    }
    // A state read may bind the screen's own fields to the screen by shared pointer, as a live
    // screen may bind them: the fresh state read back, as after a refused file, lets it go.
    Brio::BoundedIArchive ar(fresh.data(), fresh.size());
    screen->LoadGame(ar);
    Brio::GamesBase::TrophyNotices().clear();
    return 0;
}

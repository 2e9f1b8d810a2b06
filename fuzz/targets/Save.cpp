// The game in progress: a screen's save read back as a location reads it (its class tag, the
// archived screen, the screen's state part), through the bounded archive.
#include "FuzzSupport.h"
#include "framework/functioninfo/BoundedIArchive.h"
#include "framework/functioninfo/StoredPtr.h"
#include "game/core/GamesBase.h"
#include "game/core/HiddenObjectsList.h"

#include <boost/archive/binary_oarchive.hpp>
#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/string.hpp>

#include <sstream>

namespace {

class FuzzScreen : public Brio::GamesBase {
public:
    FuzzScreen() : GamesBase(nullptr) {}

    const char* GetClassName() const override { return "FuzzScreen"; }

    void SaveGame(boost::archive::binary_oarchive& ar) override
    {
        const std::string tag = GetClassName();
        ar << tag;
        Brio::GamesBase* self = this;
        ar << self;
        SaveStatePart(ar);
    }

    void LoadGame(Brio::BoundedIArchive& ar) override
    {
        std::string tag;
        ar >> tag;
        if (tag != GetClassName())
            return;
        Brio::StoredPtrLoadScope fixups;
        // The archived screen is left to the archive: a callback record may have made a shared
        // pointer of it (the location loader reads the screen's shared pointer right after
        // it, which then owns it).
        Brio::GamesBase* archived = nullptr;
        ar >> archived;
        LoadStatePart(ar);
        Brio::ReplaceStoredRawPtrs(archived, static_cast<Brio::GamesBase*>(this));
    }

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
        FuzzScreen screen;
        prepare(screen);
        std::ostringstream out;
        {
            boost::archive::binary_oarchive ar(out);
            screen.SaveGame(ar);
        }
        Brio::GamesBase::TrophyNotices().clear();
        return out.str();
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
    FuzzScreen screen;
    try {
        Brio::BoundedIArchive ar(data, size);
        screen.LoadGame(ar);
    } catch (const std::exception&) {
    }
    Brio::GamesBase::TrophyNotices().clear();
    return 0;
}

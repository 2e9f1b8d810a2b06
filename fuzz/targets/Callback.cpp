// Callback records: a record read into a callback of the signature the first byte picks, the
// owner of its object after it (as a save holds it), then the callback called when it loaded.
// The registered functions and classes are those of the callback tests.
#include "FuzzSupport.h"
#include "framework/functioninfo/TestClasses.h"
#include "framework/functioninfo/FunctionByName.h"
#include "framework/functioninfo/StoredPtr.h"

namespace {

using namespace BrioTest;
using boost::placeholders::_1;
using boost::placeholders::_2;

using UseSignature = eUseResult(ActiveObject&, boost::shared_ptr<Item>&);
using AnimSignature = void(boost::shared_ptr<TransformTree>, CommandManager&);

// Loads a callback of one signature and its owner, as a save goes on after a refused record,
// and calls the callback when it loaded. A raw object that no shared pointer took over is
// refused, as nothing would free it.
template <class Sig, class Owner = TestLocation>
void LoadAndCall(InArchive& in)
{
    boost::function<Sig> callback;
    const bool loaded = Brio::LoadFunctionByName(*in, callback);
    boost::shared_ptr<Owner> owner;
    *in >> owner;
    in->RefuseUnowned();
    if (loaded && !callback.empty())
        CallWithDefaults(callback);
}

template <class Sig, class Owner>
BrioFuzz::Seed Record(std::string name, int signature, const boost::function<Sig>& callback,
                      const boost::shared_ptr<Owner>& owner)
{
    OutArchive out;
    Brio::SaveFunctionByName(*out, callback);
    *out << owner;
    return BrioFuzz::MakeSeed(std::move(name), static_cast<char>(signature), out.Bytes());
}

// A record of a name no function is registered as.
BrioFuzz::Seed UnknownRecord(std::string seed, const std::string& name)
{
    OutArchive out;
    const unsigned char present = 0;
    *out << present;
    Brio::nsFunctionInfo::SaveRecordHeader(*out, name, 4, 4);
    return BrioFuzz::MakeSeed(std::move(seed), 0, out.Bytes());
}

} // namespace

std::vector<BrioFuzz::Seed> BrioFuzz::Seeds()
{
    const auto live = boost::make_shared<TestLocation>(7);
    const auto game = boost::make_shared<TestGame>();
    const auto scene = boost::make_shared<Scene>();
    return {
        Record<void()>("absent", 0, {}, live),
        Record<void()>("raw_at_call", 0, boost::bind(&TestLocation::mVoid, live.get()), live),
        Record<void()>("shared_bound", 0, boost::bind(&TestLocation::mIntBool, live, 3, true), live),
        Record<void()>("raw_bound_text", 0,
                       boost::bind(&TestLocation::mArrow, live.get(), std::string("arrow"), false,
                                   static_cast<Scene*>(nullptr)), live),
        Record<void(int)>("shared_at_call", 1, boost::bind(&TestLocation::mInt, live, _1), live),
        Record<void(ActiveObject&)>("click", 2, boost::bind(&TestLocation::mClick, live, _1), live),
        Record<UseSignature>("use", 3, boost::bind(&TestLocation::mUse, live.get(), _1, _2), live),
        Record<bool()>("scene_bound", 4,
                       boost::bind(&TestLocation::mTextScene, live, std::string("s"),
                                   boost::weak_ptr<Scene>(scene), true), live),
        Record<bool()>("second_base", 5,
                       boost::bind(static_cast<GameFireParticle>(&SceneHelper::mFireParticle), game,
                                   std::string("sparks")), game),
        Record<AnimSignature>("free", 6, boost::bind(&MacheteAnim, _1, _2), live),
        Record<void()>("free_bound", 0, boost::bind(&FreeValues, 4, 0.5f), live),
        UnknownRecord("unknown_control_bytes", "TestLocation::\x1b[2J\x07\xff"),
    };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    Brio::StoredPtrLoadScope scope;
    InArchive in(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    try {
        switch (data[0] % 7) {
        case 0: LoadAndCall<void()>(in); break;
        case 1: LoadAndCall<void(int)>(in); break;
        case 2: LoadAndCall<void(ActiveObject&)>(in); break;
        case 3: LoadAndCall<UseSignature>(in); break;
        case 4: LoadAndCall<bool()>(in); break;
        case 5: LoadAndCall<bool(), TestGame>(in); break;
        case 6: LoadAndCall<AnimSignature>(in); break;
        }
    } catch (const boost::archive::archive_exception&) {
    }
    return 0;
}

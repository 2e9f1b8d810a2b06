// The parts of a location's saved state that the take-and-use screen keeps, each read through
// its archive form as the screen's load reads it: the hint list (then offered actions and
// shown), the inventory with loose items and slots, the found-item records, and the
// hidden-object lists, and a location's hidden-object sub-game. The first byte picks the part.
// The lists read (also the sub-game's) then run a few frames and are drawn.
#include "FuzzSupport.h"
#include "framework/functioninfo/BoundedIArchive.h"
#include "framework/functioninfo/FunctionByName.h"
#include "framework/functioninfo/StoredPtr.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/scene/Scene.h"
#include "game/core/HOSubgame.h"
#include "game/core/HiddenObjectsList.h"
#include "game/hints/HintRules.h"
#include "game/items/Inventory.h"
#include "game/items/Item.h"
#include "game/items/ItemCondition.h"
#include "game/items/ItemRecords.h"
#include "game/items/ItemSlot.h"

#include <boost/archive/binary_oarchive.hpp>
#include <boost/make_shared.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/vector.hpp>

#include <type_traits>

namespace {

// The values are stored as the first byte of a seed, so the order is part of the input format: a
// part inserted in the middle makes existing inputs reach a different one. kPartCount stays last
// because the fuzz entry takes the byte modulo it; with five parts, byte 7 gives 7 % 5 = 2,
// kRecords.
enum Part : char { kHints, kItems, kRecords, kLists, kSubgame, kPartCount };

// Each part as the save writes it.
struct Parts {
    std::vector<Brio::HintPtr> hints;
    boost::shared_ptr<Brio::Inventory> inventory;
    std::vector<boost::shared_ptr<Brio::BaseObject>> objects;
    std::vector<Brio::sFloatingItem> flying;
    std::vector<Brio::sSizingItem> pulsing;
    std::vector<boost::shared_ptr<Brio::HiddenObjectsList>> lists;
    Brio::HOSubgame subgame;

    // One body serves both directions: operator& writes to an output archive and reads from
    // BoundedIArchive, so the seeds and the reader keep the same field order. Only the chosen
    // part's members are touched; the others stay as constructed.
    template <class Archive>
    void Serialize(Archive& ar, Part part)
    {
        switch (part) {
        case kHints: ar & hints; break;
        case kItems: ar & inventory & objects; break;
        case kRecords: ar & flying & pulsing; break;
        case kLists: ar & lists; break;
        case kSubgame:
            // The choice has to be made at compile time. With a plain if, both calls would be
            // compiled for both archive types, and LoadState would have to accept an output
            // archive.
            if constexpr (std::is_same_v<Archive, Brio::BoundedIArchive>)
                subgame.LoadState(ar);
            else
                subgame.SaveState(ar);
            break;
        case kPartCount: break;
        }
    }
};

// Takes the parts by non-const reference because Serialize also has to be able to fill them.
BrioFuzz::Seed Save(std::string name, Part part, Parts& parts)
{
    return BrioFuzz::MakeSeed(std::move(name), part,
                              BrioFuzz::ArchiveBytes([&](boost::archive::binary_oarchive& ar) { parts.Serialize(ar, part); }));
}

// What the screen does with the rules it read: offers them actions and asks them to show.
void UseHints(const std::vector<Brio::HintPtr>& hints)
{
    for (const Brio::HintPtr& hint : hints) {
        // A null pointer is a valid element of a saved list; the "hints" seed ends with one.
        if (!hint)
            continue;
        hint->IsConditionMet();
        hint->OnPick("Key");
        hint->OnClick("Door");
        hint->OnUse("Key", "Door");
        hint->Show();
        hint->SetCount(1);
    }
}

// The list font: fixed widths, draws nothing.
class ListFont : public Brio::Font {
public:
    ListFont()
    {
        mHeight = 20;
        mAscent = 15;
        mAscentPadding = 2;
    }
    bool Load(const std::string&) override { return true; }
    float CharWidth(wchar_t) const override { return 10.0f; }
    // Agrees with CharWidth summed over the text, so a three-letter word is 30 wide and an empty
    // one 0.
    float StringWidth(const std::wstring& text) const override { return 10.0f * static_cast<float>(text.size()); }
    void DrawString(Brio::Graphics&, float, float, const Brio::BrioTransform2D&, const std::wstring&,
                    const Brio::Color&) override
    {
    }
};

// What the screen does with a list it read: lays it out and starts it, hands it an item of its
// first line, then updates, clicks and draws it for a few frames; one more found by type.
void RunLists(const std::vector<boost::shared_ptr<Brio::HiddenObjectsList>>& lists)
{
    // Static because the lists are given its bare address, which must stay valid for as long as it
    // is set.
    static ListFont font;
    Brio::HiddenObjectsList::SetListFont(&font);
    const auto scene = boost::make_shared<Brio::Scene>();
    Brio::Graphics g;
    for (const auto& list : lists) {
        // A null shared_ptr can be read from an archive, and the sub-game's list is appended by
        // the caller without a check.
        if (!list)
            continue;
        list->Layout();
        list->Activate();
        // A list without entries is ordinary input, as in the seed's "Empty" list, and GetEntry(0)
        // needs at least one.
        if (list->GetEntryCount() > 0) {
            auto item = Brio::Item::Create("Found", nullptr, scene, nullptr, nullptr, nullptr, "", "");
            // The type is copied from the list's own first entry, since a fixed name would hardly
            // ever match what an arbitrary input holds.
            item->SetType(list->GetEntry(0).type);
            list->CollectItem(item);
        }
        // Eight steps of 0.5 advance the list by 4.0 in all, with a click and a draw at each step.
        for (int frame = 0; frame < 8; ++frame) {
            list->Update(0.5f);
            list->OnScreenClick();
            list->Draw(g, Brio::BrioTransform2D());
            Brio::GetGuiGraphics(g).Flush();
        }
        // The count is asked for again, as the item collected and the frames run since the first
        // check may have changed the entries.
        if (list->GetEntryCount() > 0)
            list->CountFound(list->GetEntry(0).type);
    }
    Brio::GetGuiGraphics(g).ClearQueue();
    Brio::HiddenObjectsList::SetListFont(nullptr);
}

// A sub-game's state in the order it saves it: a list with a found item flying and one
// pulsing, set up and running.
std::string SubgameState(const boost::shared_ptr<Brio::Scene>& scene)
{
    const auto list = boost::make_shared<Brio::HiddenObjectsList>("HOSubGame");
    list->SetMaxVisible(2);
    for (const char* text : {"HO_SHELL", "HO_SHELL", "HO_KEY", "HO_COIN"})
        list->AddItem(text, text);
    list->Layout();
    list->Activate();
    auto shell = Brio::Item::Create("Element1", nullptr, scene, nullptr, nullptr, nullptr, "", "");
    shell->SetType("HO_SHELL");
    list->CollectItem(shell);
    // The shell advances by 2.5 before the coin is collected and by 0.5 after it, 3.0 in all
    // against the coin's 0.5, which is what puts the two at different stages in the saved list.
    list->Update(2.5f);
    auto coin = Brio::Item::Create("Element4", nullptr, scene, nullptr, nullptr, nullptr, "", "");
    coin->SetType("HO_COIN");
    list->CollectItem(coin);
    list->Update(0.5f);

    return BrioFuzz::ArchiveBytes([&](boost::archive::binary_oarchive& ar) {
        ar << list << boost::weak_ptr<Brio::TakeUseHost>() << std::string("properties\\SceneA_HO.xml")
           << boost::shared_ptr<Brio::Item>();
        Brio::SaveBoostFunction(ar, boost::function<void()>());
        ar << true << true << false << true << true << true;
        // The width of the type matters: the archive stores the raw bytes of the integer, so
        // another size would shift the records after it.
        const std::uint32_t count = 3;
        ar << count;
        // Each record is four strings. For k = 3 they are "HO_KEY", "Element3", "HO_KEY",
        // "Element3Def"; k = 1 and 2 give two records of the same type.
        for (std::uint32_t k = 1; k <= count; ++k) {
            const std::string name = "Element" + std::to_string(k);
            ar << std::string(k == 3 ? "HO_KEY" : "HO_SHELL") << name << std::string(k == 3 ? "HO_KEY" : "HO_SHELL")
               << name + "Def";
        }
    });
}

} // namespace

std::vector<BrioFuzz::Seed> BrioFuzz::Seeds()
{
    const auto scene = boost::make_shared<Brio::Scene>();
    std::vector<Seed> seeds;

    Parts hints;
    const auto pick = boost::make_shared<Brio::cPickHint>(nullptr, 3, 2, scene, "Key");
    // Conditions are nested here and negated on the click hint, so that the archive holds
    // condition objects inside one another.
    pick->SetCondition(Brio::MakeOr(Brio::MakeAnd(Brio::MakeRequiredHint(1), 2), 4));
    const auto click = boost::make_shared<Brio::cClickHint>(nullptr, 4, 1, scene, "Door");
    click->SetCondition(Brio::MakeHintNeg(Brio::MakeRequiredHint(3)));
    hints.hints = {pick, click, boost::make_shared<Brio::cUseHint>(nullptr, 5, 1, nullptr, "Key", "Door"),
                   boost::make_shared<Brio::cLocationHint>(nullptr, scene, "Passage", scene),
                   boost::make_shared<Brio::PatternHint>(nullptr, scene, 6, 5), Brio::HintPtr()};
    seeds.push_back(Save("hints", kHints, hints));

    Parts items;
    items.inventory = Brio::Inventory::Create();
    auto key = Brio::Item::Create("Key", nullptr, scene, nullptr, nullptr, nullptr, "SND_PICK", "SND_DROP");
    auto ring = Brio::Item::Create("Ring", nullptr, scene, nullptr, nullptr, nullptr, "", "");
    // A second pointer to the ring, so that the object list names the very item handed to the
    // inventory and the archive meets it by two routes.
    auto held = ring;
    items.inventory->PutItem(key);
    items.inventory->PutItem(ring);
    const auto slot = Brio::ItemSlot::Create("Niche", nullptr, scene);
    slot->SetAcceptCondition(boost::make_shared<Brio::ItemTypeCondition>("figure"));
    slot->SetCorrectCondition(boost::make_shared<Brio::ItemNameCondition>("Owl"));
    items.objects = {held, slot,
                     Brio::Item::Create("Owl", nullptr, scene, nullptr, nullptr, nullptr, "", "")};
    seeds.push_back(Save("items", kItems, items));

    Parts records;
    const auto flying = Brio::Item::Create("Shell", nullptr, scene, nullptr, nullptr, nullptr, "", "");
    // The second record has no item, which puts a null pointer in the middle of the data. The
    // first shares its item with the pulsing record below.
    records.flying = {{flying, Brio::BrioVector2(300, 40), 0.5f}, {nullptr, Brio::BrioVector2(), 1.0f}};
    records.pulsing = {{flying, 1.25f, 2}};
    seeds.push_back(Save("records", kRecords, records));

    Parts lists;
    const auto list = boost::make_shared<Brio::HiddenObjectsList>("Shelf");
    list->AddItem("Key", "key");
    list->AddElement("Shell", "shell", 3);
    list->Layout();
    lists.lists = {list, boost::make_shared<Brio::HiddenObjectsList>("Empty")};
    seeds.push_back(Save("lists", kLists, lists));

    Parts fresh;
    seeds.push_back(Save("subgame-fresh", kSubgame, fresh));
    Parts subgame;
    {
        // The state is loaded into a real sub-game and saved again below, so the seed's bytes come
        // from SaveState itself. An exception from LoadState is not caught here and stops the
        // seeds from being built. The string is kept in a variable because the archive is given a
        // pointer into it.
        const std::string state = SubgameState(scene);
        Brio::StoredPtrLoadScope fixups;
        Brio::BoundedIArchive ar(state.data(), state.size());
        subgame.subgame.LoadState(ar);
    }
    seeds.push_back(Save("subgame", kSubgame, subgame));
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // Declared outside the try block so that what was read outlives the archive and the load
    // scope, both of which are gone before the parts are used.
    Parts parts;
    const auto part = static_cast<Part>(data[0] % kPartCount);
    try {
        Brio::StoredPtrLoadScope fixups;
        Brio::BoundedIArchive ar(data + 1, size - 1);
        parts.Serialize(ar, part);
        // Comes after the whole part is read and inside the try, so an exception from it rejects
        // the input like any other read error.
        ar.RefuseUnowned();
    } catch (const std::exception&) {
        // A malformed archive is an expected outcome, and the half-filled parts are dropped
        // without being run.
        return 0;
    }
    UseHints(parts.hints);
    // Done whichever part was read. For items and records the hint list is empty, so reading them
    // is the main exercise.
    parts.lists.push_back(parts.subgame.GetList());
    RunLists(parts.lists);
    return 0;
}

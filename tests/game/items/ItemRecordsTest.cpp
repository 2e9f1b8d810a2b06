// The hidden-object list's records of collected items: field order and round trips.
#include "ItemTestSupport.h"

#include "framework/functioninfo/BoundedIArchive.h"
#include "game/items/ItemRecords.h"

#include <boost/archive/binary_oarchive.hpp>

#include <cstring>
#include <sstream>

using namespace BrioTest;

namespace {

// The inner block ends the archive before the stream is read, so all it wrote is in the string.
template <class T>
std::string SaveBare(const T& record)
{
    std::stringstream stream;
    {
        boost::archive::binary_oarchive out(stream, boost::archive::no_header);
        out << record;
    }
    return stream.str();
}

// Reads with the same no_header flag as SaveBare, since both sides must agree on it. The zero
// remainder shows that loading uses up exactly as many bytes as saving wrote.
template <class T>
T LoadBare(const std::string& bytes)
{
    T record;
    Brio::BoundedIArchive in(bytes.data(), bytes.size(), boost::archive::no_header);
    in >> record;
    in.CheckInStep();
    EXPECT_EQ(in.Remaining(), 0u);
    return record;
}

// fromEnd counts back from the end to the value's first byte, so it must be at least sizeof(T) and
// at most the size of bytes. Copying avoids reading through a misaligned pointer.
template <class T>
T Tail(const std::string& bytes, std::size_t fromEnd)
{
    T value;
    std::memcpy(&value, bytes.data() + bytes.size() - fromEnd, sizeof value);
    return value;
}

} // namespace

TEST_F(ItemTest, FlyingAndPulsingItemRecordsKeepTheirFieldOrder)
{
    Brio::sFloatingItem flying;
    flying.item = MakeItem("Owl", 10, 20);
    flying.target = Brio::BrioVector2(300, 40);
    flying.scale = 0.5f;
    std::string bytes = SaveBare(flying);
    // Three four-byte floats close the record: target x at 12, target y at 8 and the scale at 4.
    EXPECT_EQ(Tail<float>(bytes, 12), 300.0f) << "item, then the target, then the scale";
    EXPECT_EQ(Tail<float>(bytes, 4), 0.5f);
    flying.item.reset();
    const auto flown = LoadBare<Brio::sFloatingItem>(bytes);
    ASSERT_TRUE(flown.item);
    EXPECT_EQ(flown.item->GetName(), "Owl");
    EXPECT_EQ(flown.target, Brio::BrioVector2(300, 40));

    Brio::sSizingItem pulsing;
    pulsing.time = 1.25f;
    pulsing.index = 7;
    bytes = SaveBare(pulsing);
    EXPECT_EQ(Tail<float>(bytes, 8), 1.25f) << "an empty item, then the time, then the entry";
    EXPECT_EQ(Tail<std::int32_t>(bytes, 4), 7);
    const auto pulsed = LoadBare<Brio::sSizingItem>(bytes);
    EXPECT_FALSE(pulsed.item);
    EXPECT_EQ(pulsed.time, 1.25f);
    EXPECT_EQ(pulsed.index, 7);
}

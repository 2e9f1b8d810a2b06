#pragma once

// A callback saved by name, as bytes: headerless binary archives in memory, the bytes a writer
// puts in one, and the header of a record read back from them (the absent flag, then the name,
// the form code and the bound size).

#include "framework/functioninfo/BoundedIArchive.h"
#include "framework/functioninfo/FunctionByName.h"

#include <boost/archive/binary_oarchive.hpp>
#include <boost/function.hpp>

#include <cstdint>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>

namespace BrioTest {

// A headerless binary archive written in memory.
class OutArchive {
public:
    OutArchive() : mArchive(mStream, boost::archive::no_header) {}
    boost::archive::binary_oarchive& operator*() { return mArchive; }
    std::string Bytes() const { return mStream.str(); }

private:
    std::ostringstream mStream;
    boost::archive::binary_oarchive mArchive;
};

// The bounded archive over a copy of the bytes, as a save is read.
class InArchive {
public:
    explicit InArchive(const std::string& bytes)
        : mBytes(bytes), mArchive(mBytes.data(), mBytes.size(), boost::archive::no_header)
    {
    }
    Brio::BoundedIArchive& operator*() { return mArchive; }
    Brio::BoundedIArchive* operator->() { return &mArchive; }

private:
    std::string mBytes;
    Brio::BoundedIArchive mArchive;
};

// The bytes the writer puts in an archive without its header.
inline std::string ArchiveBytes(const std::function<void(boost::archive::binary_oarchive&)>& write)
{
    std::ostringstream out;
    {
        boost::archive::binary_oarchive ar(out, boost::archive::no_header);
        write(ar);
    }
    return out.str();
}

// The callback's record alone.
template <class Sig>
std::string SaveRecord(const boost::function<Sig>& callback)
{
    return ArchiveBytes([&](boost::archive::binary_oarchive& ar) { Brio::SaveFunctionByName(ar, callback); });
}

struct RecordHeader {
    bool absent = true;
    std::string name;
    std::int32_t code = -1;
    std::int32_t boundSize = -1;
    std::size_t end = 0; // the offset after the bound size, where the bound values start
};

// The header of the record at the offset; only its absent flag when no record follows.
inline RecordHeader ReadRecordHeader(const std::string& bytes, std::size_t at = 0)
{
    RecordHeader header;
    header.absent = bytes.at(at) != 0;
    if (header.absent)
        return header;
    std::uint32_t length = 0;
    std::memcpy(&length, bytes.data() + at + 1, 4);
    header.name = bytes.substr(at + 5, length);
    std::memcpy(&header.code, bytes.data() + at + 5 + length, 4);
    std::memcpy(&header.boundSize, bytes.data() + at + 9 + length, 4);
    header.end = at + 13 + length;
    return header;
}

} // namespace BrioTest

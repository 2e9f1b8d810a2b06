#pragma once

// Writing objects into a binary archive in memory and reading them back through the bounded
// archive, as a game save does.

#include <sstream>
#include <stdexcept>
#include <string>

#include "framework/functioninfo/BoundedIArchive.h"
#include <boost/archive/binary_oarchive.hpp>
#include <boost/serialization/shared_ptr.hpp>

namespace BrioTest {

template <class... T>
std::string SaveToBytes(const T&... items)
{
    std::stringstream stream;
    {
        boost::archive::binary_oarchive out(stream);
        ((out << items), ...);
    }
    return stream.str();
}

// Reads the items in order; the archive must hold nothing after them.
template <class... T>
void LoadFromBytes(const std::string& bytes, T&... items)
{
    Brio::BoundedIArchive in(bytes.data(), bytes.size());
    ((in >> items), ...);
    in.CheckInStep();
    if (in.Remaining() != 0)
        throw std::runtime_error(std::to_string(in.Remaining()) + " bytes left unread");
}

} // namespace BrioTest

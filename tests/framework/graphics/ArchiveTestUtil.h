// Round trips of value types through in-memory Boost archives.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/archive/xml_iarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>
#include <boost/serialization/nvp.hpp>

namespace BrioTest {

template <class T>
T BinaryRoundTrip(const T& value) {
    std::stringstream stream;
    {
        boost::archive::binary_oarchive out(stream);
        out << value;
    }
    T result;
    boost::archive::binary_iarchive in(stream);
    in >> result;
    return result;
}

template <class T>
std::string ToXml(const T& value) {
    std::ostringstream stream;
    {
        boost::archive::xml_oarchive out(stream);
        out << boost::serialization::make_nvp("value", value);
    }
    return stream.str();
}

template <class T>
T XmlRoundTrip(const T& value) {
    std::istringstream stream(ToXml(value));
    T result;
    boost::archive::xml_iarchive in(stream);
    in >> boost::serialization::make_nvp("value", result);
    return result;
}

// The last n bytes a headerless binary archive writes for value: its fields, after the
// class preamble.
template <class T>
std::vector<unsigned char> BinaryFieldBytes(const T& value, std::size_t n) {
    std::ostringstream stream;
    {
        boost::archive::binary_oarchive out(stream, boost::archive::no_header);
        out << value;
    }
    const std::string bytes = stream.str();
    if (bytes.size() < n) return {};
    return std::vector<unsigned char>(bytes.end() - static_cast<std::ptrdiff_t>(n), bytes.end());
}

// The bytes of the given fields laid end to end in memory.
template <class... Fields>
std::vector<unsigned char> FieldBytes(const Fields&... fields) {
    std::vector<unsigned char> bytes;
    (bytes.insert(bytes.end(), reinterpret_cast<const unsigned char*>(&fields),
                  reinterpret_cast<const unsigned char*>(&fields) + sizeof(Fields)),
     ...);
    return bytes;
}

}  // namespace BrioTest

#include "framework/functioninfo/CallbackRecord.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace Brio::nsFunctionInfo {

void SaveRecordString(OArchive& ar, const std::string& text) {
    if (text.size() > std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("callback record: text too long");
    }
    const auto length = static_cast<std::uint32_t>(text.size());
    ar << length;
    if (length != 0) {
        ar.save_binary(text.data(), length);
    }
}

void LoadRecordString(IArchive& ar, std::string& text) {
    std::uint32_t length = 0;
    ar >> length;
    // Grows with what is actually read, so that a damaged length meets the end of the archive
    // before it costs memory.
    constexpr std::uint32_t kChunk = 4096;
    std::string result;
    result.reserve(std::min(length, kChunk));
    char buffer[kChunk];
    for (std::uint32_t left = length; left != 0;) {
        const std::uint32_t part = std::min(left, kChunk);
        ar.load_binary(buffer, part);
        result.append(buffer, part);
        left -= part;
    }
    text = std::move(result);
}

void SaveRecordHeader(OArchive& ar, const std::string& name, std::int32_t code,
                      std::int32_t boundSize) {
    SaveRecordString(ar, name);
    ar << code;
    ar << boundSize;
}

void LoadFormCode(IArchive& ar, std::int32_t& code, std::int32_t& boundSize) {
    code = -1;
    boundSize = -1;
    ar >> code;
    ar >> boundSize;
}

}  // namespace Brio::nsFunctionInfo

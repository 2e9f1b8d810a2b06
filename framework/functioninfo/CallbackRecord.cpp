/*
 * Writes and reads the leading fields of a callback record. SaveRecordHeader writes name, form
 * code and bound size in one go, while a reader calls LoadRecordString and then LoadFormCode, in
 * that order, and can look the name up in between.
 */
#include "framework/functioninfo/CallbackRecord.h"

#include <limits>
#include <stdexcept>

namespace Brio::nsFunctionInfo {

void SaveRecordString(OArchive& ar, const std::string& text) {
    // A longer size would wrap in the cast: 4294967296 would be written as 0.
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
    if (length > ar.Remaining()) {
        ar.Refuse("a text of " + std::to_string(length) + " bytes in " +
                  std::to_string(ar.Remaining()));
    }
    // Filled apart from text, which keeps its old value if the read throws.
    std::string result(length, '\0');
    if (length != 0) {
        ar.load_binary(&result[0], length);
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

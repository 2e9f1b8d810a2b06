#pragma once

// Edits of a sealed ".locsave" file's archive, for the save tests (with the whole-file reads
// and writes of the test support).

#include "game/core/LocationSave.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

namespace BrioTest {

// The archive inside a sealed file, changed and sealed again, so that the body's readers see
// the change.
inline std::string Reseal(const std::string& file, const std::function<void(std::string&)>& change)
{
    std::string archive = file.substr(Brio::LocationSave::kEnvelopeSize);
    change(archive);
    return Brio::LocationSave::Seal(archive);
}

inline void ReplaceText(std::string& bytes, const std::string& from, const std::string& to)
{
    const std::size_t at = bytes.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    bytes.replace(at, from.size(), to);
}

// The 64-bit length Boost writes before the first occurrence of the text.
inline void SetLengthBefore(std::string& bytes, const std::string& text, std::uint64_t length)
{
    const std::size_t at = bytes.find(text);
    ASSERT_NE(at, std::string::npos) << text;
    ASSERT_GE(at, sizeof length);
    std::memcpy(&bytes[at - sizeof length], &length, sizeof length);
}

} // namespace BrioTest

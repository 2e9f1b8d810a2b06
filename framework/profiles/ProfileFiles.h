#pragma once

#include <cstddef>
#include <string>

// File access under the profiles: whole-file reads, writes that replace a file only once the
// new contents are safely on disk, and the UTF-8 form of the wide archive text.
namespace Brio::ProfileFiles {

enum class ReadResult { Ok, Missing, Failed };

// Reads the whole file into bytes; a file longer than maxBytes fails.
ReadResult ReadWholeFile(const std::string& path, std::string& bytes, std::size_t maxBytes);

// Writes bytes to path + ".tmp" in the same folder, flushes it to disk and renames it over
// path. On any failure the temporary file is removed and path is left as it was.
bool WriteFileReplacing(const std::string& path, const std::string& bytes);

// Removes a file; a file that does not exist is no error.
bool RemoveFileIfPresent(const std::string& path);

bool FileExists(const std::string& path);

// UTF-16 code units <-> UTF-8. A valid surrogate pair becomes one four-byte sequence, a lone
// surrogate its own three-byte sequence; decoding accepts both and fails on malformed bytes.
std::string EncodeUtf8(const std::wstring& text);
bool DecodeUtf8(const std::string& bytes, std::wstring& text);

} // namespace Brio::ProfileFiles

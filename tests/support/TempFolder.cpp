/*
 * Gives tests a scratch folder, whole-file reads and writes, and a scoped change of the
 * environment. Both classes undo in the destructor what the constructor did, so leaving a scope by
 * an exception cleans up too. Both Write overloads end in WriteWhole, which throws on failure.
 */
#include "TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace BrioTest {

TempFolder::TempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "brio-test-XXXXXX").string();
    // mkdtemp fills in the X's in place, so it needs a writable buffer; mPath stays empty when it
    // fails.
    if (::mkdtemp(pattern.data()))
        mPath = pattern;
}

TempFolder::~TempFolder()
{
    // The error code overload keeps remove_all from reporting failures by exception, which would
    // end the program in a destructor.
    std::error_code ec;
    if (!mPath.empty())
        std::filesystem::remove_all(mPath, ec);
}

std::string TempFolder::Path(const std::string& relative) const
{
    return relative.empty() ? mPath : mPath + "/" + relative;
}

std::string TempFolder::Write(const std::string& relative, const std::string& bytes) const
{
    const std::string path = Path(relative);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    WriteWhole(path, bytes);
    return path;
}

std::string TempFolder::Write(const std::string& relative,
                              const std::vector<std::uint8_t>& bytes) const
{
    return Write(relative, std::string(bytes.begin(), bytes.end()));
}

std::string ReadWhole(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes;
    char chunk[1 << 16];
    // The last read usually fails for being short, yet its bytes count: 70000 bytes come as 65536
    // and then 4464.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0)
        bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
    std::error_code ec;
    if (!in.is_open() || in.bad() || std::filesystem::is_directory(path, ec))
        throw std::runtime_error("cannot read the file " + path.string());
    return bytes;
}

void WriteWhole(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a late write error still shows in the test below.
    out.close();
    if (!out)
        throw std::runtime_error("cannot write the file " + path.string());
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : mName(name)
{
    if (const char* old = std::getenv(name)) {
        // Copied, because setenv and unsetenv may invalidate the pointer getenv returned.
        mOld = old;
        mHadOld = true;
    }
    if (value)
        ::setenv(name, value, 1);
    else
        ::unsetenv(name);
}

ScopedEnv::~ScopedEnv()
{
    if (mHadOld)
        ::setenv(mName.c_str(), mOld.c_str(), 1);
    else
        ::unsetenv(mName.c_str());
}

} // namespace BrioTest

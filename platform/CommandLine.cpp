/*
 * Joins the NUL-separated arguments from /proc/self/cmdline into one line, with the first argument
 * always quoted and later ones only when they contain a space or tab.
 */
#include "platform/CommandLine.h"

#include <fstream>
#include <iterator>

namespace platform {

std::string ProcessCommandLine()
{
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string line;
    std::size_t start = 0;
    bool first = true;
    // If the file cannot be read, raw is empty and so is the result.
    while (start < raw.size()) {
        std::size_t end = raw.find('\0', start);
        if (end == std::string::npos)
            end = raw.size();
        const std::string arg = raw.substr(start, end - start);
        if (first)
            line = '"' + arg + '"';
        else if (arg.find_first_of(" \t") != std::string::npos)
            line += " \"" + arg + '"';
        else
            line += ' ' + arg;
        first = false;
        start = end + 1;
    }
    return line;
}

} // namespace platform

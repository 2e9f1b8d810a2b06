/*
 * Reads the running program's own ELF file in three steps: the file header, the section header
 * table, then the section names. A failed check or read returns the result with both flags still
 * false.
 */
#include "ExecutableSymbols.h"

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <elf.h>

namespace BrioTest {

ExecutableSymbols ReadExecutableSymbols()
{
    ExecutableSymbols found;
    std::ifstream file("/proc/self/exe", std::ios::binary);
    Elf64_Ehdr header {};
    if (!file.read(reinterpret_cast<char*>(&header), sizeof header) ||
        std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
        header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shnum == 0 || header.e_shstrndx >= header.e_shnum)
        return found;

    std::vector<Elf64_Shdr> sections(header.e_shnum);
    file.seekg(static_cast<std::streamoff>(header.e_shoff));
    if (!file.read(reinterpret_cast<char*>(sections.data()),
                   static_cast<std::streamsize>(sections.size() * sizeof(Elf64_Shdr))))
        return found;

    // Section names are offsets into this one string table, so it is loaded before any section can
    // be recognised.
    const Elf64_Shdr& namesSection = sections[header.e_shstrndx];
    std::string names(namesSection.sh_size, '\0');
    file.seekg(static_cast<std::streamoff>(namesSection.sh_offset));
    if (!file.read(names.data(), static_cast<std::streamsize>(names.size())))
        return found;

    for (const Elf64_Shdr& section : sections) {
        // An offset past the table would point outside the names.
        if (section.sh_name >= names.size())
            continue;
        const char* name = names.c_str() + section.sh_name;
        // SHT_NOBITS marks a section that takes no space in the file, so its lines cannot be read
        // from there.
        if (std::strcmp(name, ".debug_line") == 0 && section.sh_type != SHT_NOBITS && section.sh_size > 0)
            found.lineTables = true;
        else if (std::strcmp(name, ".symtab") == 0 && section.sh_type == SHT_SYMTAB)
            found.symbolTable = true;
    }
    return found;
}

} // namespace BrioTest

#pragma once

// What the running executable carries for a call-stack reader: source files and lines come
// from its debug information, function names from its symbol table. A Release build has the
// symbol table only; a stripped executable has neither. Tests of the crash log ask this to
// know what the log can hold in the build they run in.

namespace BrioTest {

struct ExecutableSymbols {
    bool lineTables = false;  // a ".debug_line" section with contents
    bool symbolTable = false; // a ".symtab" section
};

// Read from the section headers of /proc/self/exe; all false when it is no 64-bit ELF file.
ExecutableSymbols ReadExecutableSymbols();

} // namespace BrioTest

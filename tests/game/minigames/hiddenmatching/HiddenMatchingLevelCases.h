/*
 * Holds the input and the expected outcome for a table-driven test of the hidden matching levels
 * reader. A test walks the array, reads the XML of an entry over a table already filled, then
 * compares the loaded flag, the message and the text of the table with the entry. The entries fall
 * into files that read whole, faults at the root and faults inside the list. Together they fix
 * that a fault ends the read, that entries stored before it stay, and that a faulty entry stores
 * nothing of its own.
 */
#pragma once

// Small levels files and what reading each leaves in the table. Each is read over a table that
// an earlier file filled with 2 x 2 and 2 x 3 and then lost its loaded flag, so that what a
// failed read keeps shows. The table is written as "C x R, C x R" (columns x rows of the two
// stages).

namespace BrioTest {

// One file and its outcome. The members are filled by position in the array below, so their order
// must not change without the entries changing too.
struct HiddenMatchingLevelCase {
    const char* name;
    const char* xml;
    // Checked twice: against the flag in the reader's result and against the flag in the table
    // itself.
    bool loaded;
    // Compared as a whole string, so a change to the reader's wording needs the same change here.
    const char* error; // the reader's message, empty when loaded
    // Columns come first although the XML gives row first: row="4" col="5" is written "5 x 4".
    const char* table; // the table afterwards
};

// The text of the table before the read. An entry that names it as its outcome says that the
// failed read changed neither stage. It must match the two levels that the test's setup reads: row
// 2 and col 3 of the second stage give "3 x 2".
constexpr const char* kPreviousHiddenMatchingTable = "2 x 2, 3 x 2";

// The order of the first entry matters: the load tests take the XML at index 0 as their whole file
// and expect "3 x 3, 5 x 4" from it. Within a level, row is checked before col, so the 100000 x
// 100000 board is reported for its row. NoCol shows that a valid row is not stored alone: row="3"
// is read, col is absent, and the second stage stays "3 x 2". A number outside the two stages
// skips its entry before row and col are looked at, which is why row="x" passes there.
inline const HiddenMatchingLevelCase kHiddenMatchingLevelCases[] = {
    // --- files that read ---
    {"Demo",
     "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- two stages -->\n<HiddenMatchingElements>\n"
     "  <Level nr=\"1\" row=\"3\" col=\"3\"/>\n  <Level nr=\"2\" row=\"4\" col=\"5\"/>\n</HiddenMatchingElements>\n",
     true, "", "3 x 3, 5 x 4"},
    {"OnlyTheSecond", R"(<HiddenMatchingElements><Level nr="2" row="4" col="4"/></HiddenMatchingElements>)", true, "",
     "2 x 2, 4 x 4"},
    {"OtherNumbersAreIgnoredWithoutRowAndCol",
     R"(<HiddenMatchingElements><Level nr="3"/><Level nr="0"/><Level nr="-1" row="x"/>)"
     R"(<Level nr="1" row="1" col="4"/></HiddenMatchingElements>)",
     true, "", "4 x 1, 3 x 2"},
    {"ALaterNumberWins",
     R"(<HiddenMatchingElements><Level nr="1" row="3" col="3"/>)"
     R"(<Level nr="1" row="2" col="5"/></HiddenMatchingElements>)",
     true, "", "5 x 2, 3 x 2"},
    {"TextAndEndTagsInTheListArePassedOver",
     R"(<HiddenMatchingElements>text<Level nr="1" row="4" col="3">more</Level></HiddenMatchingElements>)", true, "",
     "3 x 4, 3 x 2"},
    {"TheLargestBoard", R"(<HiddenMatchingElements><Level nr="2" row="12" col="12"/></HiddenMatchingElements>)", true,
     "", "2 x 2, 12 x 12"},

    // --- the root ---
    {"NoElementAtAll", "<?xml version=\"1.0\"?>\n<!-- no levels -->\n", false, "Brak sekcji 'HiddenMatchingElements'",
     kPreviousHiddenMatchingTable},
    {"AnotherRoot", R"(<Levels><Level nr="1" row="3" col="3"/></Levels>)", false,
     "Oczekiwałem sekcji 'HiddenMatchingElements' a dostałem 'Levels'", kPreviousHiddenMatchingTable},
    {"EndTagFirst", R"(</Levels><HiddenMatchingElements/>)", false, "Nieoczekiwana sekcja 'Levels'",
     kPreviousHiddenMatchingTable},

    // --- the list: entries before the fault stay ---
    {"AnotherSection",
     R"(<HiddenMatchingElements><Level nr="1" row="3" col="3"/><Stage nr="2"/></HiddenMatchingElements>)", false,
     "Nieoczekiwana sekcja 'Stage'", "3 x 3, 3 x 2"},
    {"ASecondRoot", R"(<HiddenMatchingElements><HiddenMatchingElements/></HiddenMatchingElements>)", false,
     "Nieoczekiwana sekcja 'HiddenMatchingElements'", kPreviousHiddenMatchingTable},
    {"NoNr",
     R"(<HiddenMatchingElements><Level nr="1" row="4" col="4"/><Level row="3" col="3"/></HiddenMatchingElements>)",
     false, "Brak atrybtu 'nr'", "4 x 4, 3 x 2"},
    {"NoRow", R"(<HiddenMatchingElements><Level nr="2" col="3"/></HiddenMatchingElements>)", false,
     "Brak atrybtu 'row'", kPreviousHiddenMatchingTable},
    {"NoCol", R"(<HiddenMatchingElements><Level nr="2" row="3"/></HiddenMatchingElements>)", false,
     "Brak atrybtu 'col'", kPreviousHiddenMatchingTable},
    {"NotANumber", R"(<HiddenMatchingElements><Level nr="1" row="3" col="3x"/></HiddenMatchingElements>)", false,
     "Niepoprawna liczba '3x' w atrybucie 'col'", kPreviousHiddenMatchingTable},
    {"NrNotANumber", R"(<HiddenMatchingElements><Level nr=" 1" row="3" col="3"/></HiddenMatchingElements>)", false,
     "Niepoprawna liczba ' 1' w atrybucie 'nr'", kPreviousHiddenMatchingTable},
    {"NoRows", R"(<HiddenMatchingElements><Level nr="1" row="0" col="3"/></HiddenMatchingElements>)", false,
     "Wartosc 0 atrybutu 'row' poza zakresem 1..12", kPreviousHiddenMatchingTable},
    {"ABoardTooWide", R"(<HiddenMatchingElements><Level nr="1" row="3" col="13"/></HiddenMatchingElements>)", false,
     "Wartosc 13 atrybutu 'col' poza zakresem 1..12", kPreviousHiddenMatchingTable},
    {"AHugeBoard", R"(<HiddenMatchingElements><Level nr="2" row="100000" col="100000"/></HiddenMatchingElements>)",
     false, "Wartosc 100000 atrybutu 'row' poza zakresem 1..12", kPreviousHiddenMatchingTable},
    {"NegativeColumns", R"(<HiddenMatchingElements><Level nr="2" row="3" col="-4"/></HiddenMatchingElements>)", false,
     "Wartosc -4 atrybutu 'col' poza zakresem 1..12", kPreviousHiddenMatchingTable},
    {"CutInsideATag", "<HiddenMatchingElements><Level nr=\"1\" row=\"4\" col=\"4\"/><Level nr=\"2\" row=", false,
     "Blad skladni XML w wierszu 1", "4 x 4, 3 x 2"},
};

} // namespace BrioTest

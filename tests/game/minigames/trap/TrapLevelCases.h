/*
 * Pairs short XML texts with the outcome a reader must give for them: success or failure, messages
 * and the board that remains. A test first builds a stage from kPreviousTrapStage, reads a row's
 * text over it, and compares the result and the described stage with the row. Starting from a
 * filled stage shows where a failure struck: a rejected root leaves the old board, while a later
 * error leaves the new board with the pieces read before it. Rows and columns count from 1 in the
 * XML and from 0 in the expected text.
 */
#pragma once

// Small stage files and what reading each into a stage leaves there. Each is read over the
// stage a previous file left: a 2 x 2 board with the character in cell (1, 1) and 3 stages
// left, its hint and emitter lists emptied as a stage start empties them.
//
// The expected stage is written as DescribeTrapStage writes it: size and stages left, then
// every cell that is not Empty (column,row kind and its attributes), the emitters and the
// hints with their alternatives in brackets.

namespace BrioTest {

// Rows of the table fill this aggregate by position, so the order of the fields is part of every
// row. A field put between the three texts at the end would still compile, as they share a type,
// and would shift the expectations by one. A new field belongs at the end, where rows that leave
// it out get a null pointer or zero.
struct TrapLevelCase {
    // Shown by the test's trace when a row fails. The rows share one test, so this name is the way
    // to tell which file went wrong; it is no test name of its own.
    const char* name;
    const char* xml;
    // False does not mean that the stage is untouched. UnknownElement fails at its second piece,
    // yet the 3 x 3 board and the obstacle before it stay; a root that fails leaves the previous
    // board whole.
    bool loaded;
    // Compared as a whole, with the values it quotes. A text that is no number is quoted as it
    // stands in the file ('1e99'), while a number out of range is printed anew (1e30 becomes
    // 1e+30). Control bytes of a name appear as visible escapes such as \x1b.
    const char* error;   // the reader's message, empty when loaded
    // A warning does not stop the read: the one row that has it still loads, drops the nested
    // hint, and keeps the obstacle around it and the hint that follows. Further warnings of a row
    // are not compared.
    const char* warning; // the first warning, empty when none
    // Filled for failing rows too, since it pins how far the read came. In BannedPlaceNotANumber
    // the figure in cell (1, 1) fails at its banned_places: its emitter "1,1 Right" is already
    // listed, the figure itself is not on the board, and the obstacle after it was never reached.
    const char* stage;   // the stage afterwards
};

// The row 2 and col 2 written here become cell (1, 1). No file of the table has a board of side 2,
// so a leftover of this stage is recognised by its size: "N=2" after a read means that the root
// was refused before the board was replaced.
constexpr const char* kPreviousTrapStage = R"(<TrapLevelDefinition dimention="2" stages_left="3">
  <Character row="2" col="2"/>
</TrapLevelDefinition>)";

// Must describe exactly what kPreviousTrapStage gives, so the two change together. It is also the
// expected stage of the rows whose root is refused, and the test checks it before each row's read.
constexpr const char* kPreviousTrapStageText = "N=2 left=3 | 1,1 Character";

// Attribute rules show best in ConstraintAttributes. There not_movable="false" still sets the
// flag, as its presence counts, while vertical and over need exactly "true". Position lists give
// the column first, so "3,4" becomes 2:3. In "2,2;x;5,1" the entry x is passed over and 5,1 is
// kept as 4:0 although the board has 4 columns; a pair with a bad number, "2,b", fails the file.
// Nested hints are flattened: the innermost one of HintsAndAlternatives ends as the third
// alternative of hint 4.
inline const TrapLevelCase kTrapLevelCases[] = {
    // --- the root ---
    {"FirstElementNamedLevel", R"(<Level dimention="3" stages_left="1"><Character row="1" col="1"/></Level>)", false,
     "Oczekiwałem sekcji 'TrapLevelDefinition' a dostałem 'Level'", "", kPreviousTrapStageText},
    {"EndTagFirst", R"(</Stage><TrapLevelDefinition dimention="3" stages_left="1"/>)", false,
     "Nieoczekiwana sekcja 'Stage'", "", kPreviousTrapStageText},
    {"NoElementAtAll", "<?xml version=\"1.0\"?>\n<!-- nothing -->\n", false, "Brak sekcji 'TrapLevelDefinition'", "",
     kPreviousTrapStageText},
    {"RootWithoutAttributes", R"(<TrapLevelDefinition/>)", false, "Brak atrybtu 'dimention'", "",
     kPreviousTrapStageText},
    {"RootWithoutStagesLeft", R"(<TrapLevelDefinition dimention="5"/>)", false, "Brak atrybtu 'stages_left'", "",
     kPreviousTrapStageText},
    {"BoardOfSize65", R"(<TrapLevelDefinition dimention="65" stages_left="1"/>)", false,
     "Rozmiar planszy 65 poza zakresem 1..64", "", kPreviousTrapStageText},
    {"BoardOfSize0", R"(<TrapLevelDefinition dimention="0" stages_left="1"/>)", false,
     "Rozmiar planszy 0 poza zakresem 1..64", "", kPreviousTrapStageText},
    {"BoardOfSize64", R"(<TrapLevelDefinition dimention="64" stages_left="1"/>)", true, "", "", "N=64 left=1"},
    {"SizeWithTrailingText", R"(<TrapLevelDefinition dimention="3x" stages_left="1"/>)", false,
     "Niepoprawna liczba '3x' w atrybucie 'dimention'", "", kPreviousTrapStageText},
    {"StagesLeftNotANumber", R"(<TrapLevelDefinition dimention="3" stages_left=" 2"/>)", false,
     "Niepoprawna liczba ' 2' w atrybucie 'stages_left'", "", kPreviousTrapStageText},
    {"StagesLeftBelowAnyInt", R"(<TrapLevelDefinition dimention="3" stages_left="-2147483648"/>)", false,
     "Liczba pozostalych etapow -2147483648 poza zakresem 1..3", "", kPreviousTrapStageText},
    {"NoStagesLeft", R"(<TrapLevelDefinition dimention="3" stages_left="0"/>)", false,
     "Liczba pozostalych etapow 0 poza zakresem 1..3", "", kPreviousTrapStageText},
    {"MoreStagesLeftThanGates", R"(<TrapLevelDefinition dimention="3" stages_left="4"/>)", false,
     "Liczba pozostalych etapow 4 poza zakresem 1..3", "", kPreviousTrapStageText},
    {"ThreeStagesLeft", R"(<TrapLevelDefinition dimention="3" stages_left="3"/>)", true, "", "", "N=3 left=3"},

    // --- pieces ---
    {"RowAndColumnOneIsTheTopLeftCell", R"(<TrapLevelDefinition dimention="3" stages_left="2">
  <Character row="1" col="1"/>
  <Obstacle row="2" col="3"/>
</TrapLevelDefinition>)",
     true, "", "", "N=3 left=2 | 0,0 Character | 2,1 Obstacle"},
    {"CrystalAttributes", R"(<TrapLevelDefinition dimention="4" stages_left="1">
  <Crystals row="1" col="1" distance="2" vertical="True"/>
  <Crystals row="1" col="2" distance="3" vertical="true"/>
  <Crystals row="1" col="3"/>
</TrapLevelDefinition>)",
     true, "", "", "N=4 left=1 | 0,0 Crystals d=2 | 1,0 Crystals d=3 vertical | 2,0 Crystals"},
    // A partner crystal lies within a board's side; a farther one would overflow the cell sums.
    {"CrystalsFartherThanABoard", R"(<TrapLevelDefinition dimention="3" stages_left="1">
  <Crystals row="1" col="1" distance="2147483647"/></TrapLevelDefinition>)",
     false, "Odleglosc krysztalow 2147483647 poza zakresem -64..64", "", "N=3 left=1"},
    {"CrystalsFartherThanABoardBackwards", R"(<TrapLevelDefinition dimention="3" stages_left="1">
  <Crystals row="1" col="1" distance="-65"/></TrapLevelDefinition>)",
     false, "Odleglosc krysztalow -65 poza zakresem -64..64", "", "N=3 left=1"},
    {"CrystalsABoardApart", R"(<TrapLevelDefinition dimention="3" stages_left="1">
  <Crystals row="1" col="1" distance="64"/></TrapLevelDefinition>)",
     true, "", "", "N=3 left=1 | 0,0 Crystals d=64"},
    {"ConstraintAttributes", R"(<TrapLevelDefinition dimention="4" stages_left="1">
  <FigureSmall row="1" col="1" block_fire="true" not_movable="false"/>
  <FigureWithRock row="1" col="2" block_fire="3,4" destroyed=""/>
  <FigureSmall row="1" col="3" banned_places="2,2;x;5,1"/>
  <FigureSmall row="1" col="4" block_fire="1,2,3" banned_places=";"/>
</TrapLevelDefinition>)",
     true, "", "",
     "N=4 left=1 | 0,0 FigureSmall notMovable anyFire | 1,0 FigureWithRock destroyed block=2:3 | "
     "2,0 FigureSmall banned=1:1;4:0 | 3,0 FigureSmall anyFire"},
    {"BannedPlaceNotANumber", R"(<TrapLevelDefinition dimention="3" stages_left="1">
  <Character row="1" col="1"/>
  <FigureFire row="3" col="1" dir="g"/>
  <FigureSmall row="2" col="2" dir="p" banned_places="2,b"/>
  <Obstacle row="3" col="3"/>
</TrapLevelDefinition>)",
     false, "Niepoprawna liczba 'b' w atrybucie 'banned_places'", "",
     "N=3 left=1 | 0,0 Character | 0,2 FigureFire | emitters: 0,2 Up; 1,1 Right"},
    {"PiecesOffTheBoardAreDroppedTheirFireKept", R"(<TrapLevelDefinition dimention="3" stages_left="1">
  <FigureFire row="1" col="0" dir="p"/>
  <FigureFire row="9" col="2" dir="d"/>
  <Obstacle row="-2147483648" col="4"/>
</TrapLevelDefinition>)",
     true, "", "", "N=3 left=1 | emitters: -1,0 Right; 1,8 Down"},
    {"ALaterPieceReplacesAnEarlierOne", R"(<TrapLevelDefinition dimention="3" stages_left="1">
  <FigureSmall row="2" col="2" not_movable=""/>
  <Obstacle row="2" col="2"/>
</TrapLevelDefinition>)",
     true, "", "", "N=3 left=1 | 1,1 Obstacle"},
    {"DirLetters", R"(<TrapLevelDefinition dimention="3" stages_left="1">
  <FigureFire row="1" col="1" dir="g"/>
  <FigureFire row="2" col="1" dir="d"/>
  <FigureFire row="3" col="1" dir="l"/>
  <FigureFire row="1" col="2" dir="p"/>
  <FigureFire row="2" col="2" dir="P"/>
  <FigureFire row="3" col="2" dir="gg"/>
  <FigureFire row="1" col="3" dir=""/>
</TrapLevelDefinition>)",
     true, "", "",
     "N=3 left=1 | 0,0 FigureFire | 0,1 FigureFire | 0,2 FigureFire | 1,0 FigureFire | 1,1 FigureFire | "
     "1,2 FigureFire | 2,0 FigureFire | emitters: 0,0 Up; 0,1 Down; 0,2 Left; 1,0 Right; 1,1 None; 1,2 None; 2,0 None"},
    {"PieceWithoutRow", R"(<TrapLevelDefinition dimention="3" stages_left="1"><Obstacle/></TrapLevelDefinition>)",
     false, "Brak atrybtu 'row'", "", "N=3 left=1"},
    {"PieceWithoutCol", R"(<TrapLevelDefinition dimention="3" stages_left="1"><Obstacle row="1"/></TrapLevelDefinition>)",
     false, "Brak atrybtu 'col'", "", "N=3 left=1"},
    {"RowWithTrailingText", R"(<TrapLevelDefinition dimention="3" stages_left="1"><Obstacle row="1 " col="1"/>
</TrapLevelDefinition>)",
     false, "Niepoprawna liczba '1 ' w atrybucie 'row'", "", "N=3 left=1"},
    {"UnknownElement", R"(<TrapLevelDefinition dimention="3" stages_left="1">
  <Obstacle row="1" col="1"/>
  <Statue row="2" col="2"/>
  <Obstacle row="3" col="3"/>
</TrapLevelDefinition>)",
     false, "Nieoczekiwana sekcja 'Statue'", "", "N=3 left=1 | 0,0 Obstacle"},
    {"BrokenXmlKeepsWhatWasRead", R"(<TrapLevelDefinition dimention="3" stages_left="1">
  <Obstacle row="1" col="1"/>
  <Obstacle row="2)",
     false, "Blad skladni XML w wierszu 3", "", "N=3 left=1 | 0,0 Obstacle"},
    {"ElementsAfterTheRootsEndTag", R"(<TrapLevelDefinition dimention="3" stages_left="1">
  text is passed over
  <Hint sx="1" sy="1" dx="1" dy="2"/>
</TrapLevelDefinition>
<Obstacle row="3" col="3"/>
<Hint sx="3" sy="1" dx="3" dy="2"/>
)",
     true, "", "", "N=3 left=1 | 2,2 Obstacle | hints: #0 0,0>0,1 [#0 2,0>2,1]"},

    // --- hints ---
    {"HintsAndAlternatives", R"(<TrapLevelDefinition dimention="3" stages_left="1">
  <Hint number="4" sx="1" sy="2" dx="3" dy="2" over="true">
    <Hint sx="2" sy="2" dx="2" dy="3" over="true"/>
    <Hint sx="2" sy="2" dx="2" dy="1"><Hint sx="1" sy="1" dx="1" dy="3"/></Hint>
  </Hint>
  <Hint sx="1.5" sy="1" dx="1e0" dy="+1" over="True"/>
</TrapLevelDefinition>)",
     true, "", "", "N=3 left=1 | hints: #4 0,1>2,1 over [#0 1,1>1,2 over; #0 1,1>1,0; #0 0,0>0,2]; #0 0.5,0>0,0"},
    {"NestedHintBeforeAnyHint", R"(<TrapLevelDefinition dimention="3" stages_left="1">
  <Obstacle row="1" col="1"><Hint sx="1" sy="1" dx="2" dy="1"/></Obstacle>
  <Hint sx="2" sy="2" dx="2" dy="3"/>
</TrapLevelDefinition>)",
     true, "", "Podpowiedz zagniezdzona przed pierwsza podpowiedzia pominieta (wiersz 2)",
     "N=3 left=1 | 0,0 Obstacle | hints: #0 1,1>1,2"},
    {"HintWithoutSx", R"(<TrapLevelDefinition dimention="3" stages_left="1">
  <Hint sx="1" sy="1" dx="1" dy="2"/><Hint number="2"/></TrapLevelDefinition>)",
     false, "Brak atrybtu 'sx'", "", "N=3 left=1 | hints: #0 0,0>0,1"},
    {"HintWithoutSy", R"(<TrapLevelDefinition dimention="3" stages_left="1"><Hint sx="1"/></TrapLevelDefinition>)",
     false, "Brak atrybtu 'sy'", "", "N=3 left=1"},
    {"HintWithoutDx", R"(<TrapLevelDefinition dimention="3" stages_left="1"><Hint sx="1" sy="1"/></TrapLevelDefinition>)",
     false, "Brak atrybtu 'dx'", "", "N=3 left=1"},
    {"HintWithoutDy", R"(<TrapLevelDefinition dimention="3" stages_left="1"><Hint sx="1" sy="1" dx="2"/>
</TrapLevelDefinition>)",
     false, "Brak atrybtu 'dy'", "", "N=3 left=1"},
    {"HintCoordinateNotANumber", R"(<TrapLevelDefinition dimention="3" stages_left="1">
  <Hint sx="1" sy="1" dx="2" dy="1e99"/></TrapLevelDefinition>)",
     false, "Niepoprawna liczba '1e99' w atrybucie 'dy'", "", "N=3 left=1"},
    // A coordinate off the board and the cells around it would not fit a cell's int.
    {"HintCoordinateFarOffTheBoard", R"(<TrapLevelDefinition dimention="3" stages_left="1">
  <Hint sx="1" sy="1" dx="2" dy="1e30"/></TrapLevelDefinition>)",
     false, "Wspolrzedna podpowiedzi dy=1e+30 poza zakresem 0..65", "", "N=3 left=1"},
    {"HintCoordinateBelowTheBoard", R"(<TrapLevelDefinition dimention="3" stages_left="1">
  <Hint sx="-1" sy="1" dx="2" dy="1"/></TrapLevelDefinition>)",
     false, "Wspolrzedna podpowiedzi sx=-1 poza zakresem 0..65", "", "N=3 left=1"},
    {"NameWithControlBytes", "<TrapLevelDefinition dimention=\"3\" stages_left=\"1\"><Odd\x1b[2J\x07/>"
                             "</TrapLevelDefinition>",
     false, "Nieoczekiwana sekcja 'Odd\\x1b[2J\\x07'", "", "N=3 left=1"},
};

} // namespace BrioTest

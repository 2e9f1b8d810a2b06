// The trap board's rules on small boards drawn as pictures (TrapTestSupport.h): the safe-cell
// map, searches along a line, the moves with what they ask of the screen, the destruction of
// pieces, and boards that are empty or only partly read.
#include "TrapTestSupport.h"

#include <gtest/gtest.h>

using namespace BrioTest;
using namespace Brio;

namespace {

using Log = std::vector<std::string>;
namespace Kind = TrapPieceKind;

// The opposite is what tells whether a statue found by looking in one direction fires back along
// the same line. None maps to itself, so an unknown direction never matches the opposite of a real
// one.
TEST(TrapBoard, OppositeDirectionsPairUpWithDownAndLeftWithRight)
{
    EXPECT_EQ(OppositeDirection(TrapDirection::Up), TrapDirection::Down);
    EXPECT_EQ(OppositeDirection(TrapDirection::Down), TrapDirection::Up);
    EXPECT_EQ(OppositeDirection(TrapDirection::Left), TrapDirection::Right);
    EXPECT_EQ(OppositeDirection(TrapDirection::Right), TrapDirection::Left);
    EXPECT_EQ(OppositeDirection(TrapDirection::None), TrapDirection::None);
}

TEST(TrapBoard, TheBoardBuildMakesCrystalPartnersAndFindsTheCharacter)
{
    // Pictures are indexed by column, then row, both from 0. H starts a pair along its row and V
    // one along its column, and each c is the place where the build must put the partner: two
    // columns right of 0,0 and two rows below 0,1.
    TrapTable table({"H.c.@",
                     "V....",
                     ".....",
                     "c...@",
                     "....."});
    // A partner stores the way back to its crystal as a negative distance: 0,0 points 2 cells
    // ahead to 2,0, so 2,0 holds -2.
    EXPECT_EQ(table.board.GetStage().Cell(2, 0).distance, -2);
    EXPECT_EQ(table.board.GetStage().Cell(0, 3).distance, -2);
    // The partner needs the orientation too, since -2 alone does not say whether to go back along
    // the row or the column.
    EXPECT_TRUE(table.board.GetStage().Cell(0, 3).vertical);
    // The last character in column order is hers.
    EXPECT_EQ(table.board.GetCharacterCell(), (TrapCell{4, 3}));
    EXPECT_FALSE(table.board.IsMoving());
    EXPECT_TRUE(table.board.IsHintScriptValid());

    // A partner beyond the board is not made; one on a piece replaces it.
    TrapTable far;
    // The file counts rows and columns from 1, the board from 0. Distance 64 leaves a board of
    // size 3, so the crystal at 0,0 stays single. The vertical one at 1,0 reaches 1,2, which is
    // where the character was read.
    ASSERT_TRUE(LoadTrapXml(far.board, R"(<TrapLevelDefinition dimention="3" stages_left="1">
  <Crystals row="1" col="1" distance="64"/>
  <Crystals row="1" col="2" distance="2" vertical="true"/>
  <Character row="3" col="2"/>
</TrapLevelDefinition>)")
                    .loaded);
    EXPECT_EQ(TrapBoardPicture(far.board), (TrapPicture{"HV.", "...", ".c."}));
    // The partner overwrote the only character, so the search for her finds nobody and the cell
    // keeps its default value.
    EXPECT_EQ(far.board.GetCharacterCell(), TrapCell());
}

TEST(TrapBoard, SafeCellsFollowFireLinesLightningObstaclesAndPushableFigures)
{
    struct Case {
        const char* name;
        TrapPicture board;
        // An x marks an unsafe cell and a dot a safe one, whatever piece stands there.
        TrapPicture safe;
    };
    // A burning statue's own cell is unsafe, and so is the cell of the rock that ends its fire: v
    // at 0,0 with a rock at 0,2 burns rows 0 to 2 and leaves row 3 safe. Obstacles and small
    // figures do not end it. In the figure case she stands at 2,2: the figure at 2,1 is unsafe
    // because 2,0 behind it is taken, while the one at 2,3 is safe because 2,4 is free.
    const Case cases[] = {
        {"FireBurnsFromTheStatueToTheEdgeThroughOtherPieces",
         {"@....", ">.s.#", ".....", "....v", "....."},
         {".....", "xxxxx", ".....", "....x", "....x"}},
        {"FireStopsAfterTheFirstRock",
         {"v...@", ".....", "r....", ".....", "r.r.<"},
         {"x....", "x....", "x....", ".....", "x.xxx"}},
        {"AStatueWithoutAKnownDirectionBurnsNothing",
         {"F...@", "?....", ".....", ".....", "....."},
         {".....", ".....", ".....", ".....", "....."}},
        {"LightningHoldsFromTheCrystalToItsPartner",
         {"H..c@", ".....", ".V...", ".....", ".c..."},
         {"xxxx.", ".....", ".x...", ".x...", ".x..."}},
        {"ObstaclesAreUnsafe",
         {"#...@", ".....", "..#..", ".....", "....."},
         {"x....", ".....", "..x..", ".....", "....."}},
        {"AFigureIsSafeOnlyWithTheCharacterNextToItAndRoomBeyond",
         {"..s..", "..s..", ".s@r.", "..s..", "....#"},
         {"..x..", "..x..", ".....", ".....", "....x"}},
        {"AFigureAtTheEdgeWithTheCharacterBesideItIsSafe",
         {"s@...", ".....", ".....", ".....", "....."},
         {".....", ".....", ".....", ".....", "....."}},
        // The first case whose row (or column) matches decides, next to her or not.
        {"TheFigureCasesCompareOnlyRowsOrOnlyColumns",
         {"...#.", "...s.", "@....", "....s", "....."},
         {"...x.", "...x.", ".....", ".....", "....."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrapTable table(c.board);
        // The map is computed on request from the pieces as they stand now, so it has to be asked
        // for again after pieces change.
        table.board.ComputeSafeCells();
        EXPECT_EQ(TrapSafePicture(table.board), c.safe);
    }
}

TEST(TrapBoard, FindAlongLineStartsAtItsCellAndStopsAtTheStopMaskOrTheEdge)
{
    // Row 0 holds one piece of each sort the searches must find or pass, and the statue at 0,2
    // serves the searches along column 0.
    TrapTable table({"@.s#r",
                     ".....",
                     "v....",
                     ".....",
                     "....."});
    struct Case {
        TrapDirection direction;
        TrapCell start;
        int find;
        int stop;
        std::optional<TrapCell> found;
    };
    // Each cell is tested against the find mask before the stop mask, so a piece in both is found,
    // as the obstacle at 3,0 is. Stop mask 1 matches none of these pieces: with it the search for
    // the rock passes the figure and the obstacle and reaches 4,0, while stopping at obstacles
    // ends it at 3,0. Direction None finds nothing even on the start cell, and a start off the
    // board finds nothing even when the line leads onto it.
    const Case cases[] = {
        {TrapDirection::Right, {0, 0}, Kind::FigureSmall, Kind::Obstacle, TrapCell{2, 0}},
        {TrapDirection::Right, {0, 0}, Kind::FigureWithRock, Kind::Obstacle, std::nullopt},
        {TrapDirection::Right, {0, 0}, Kind::FigureWithRock, 1, TrapCell{4, 0}},
        {TrapDirection::Right, {2, 0}, Kind::FigureSmall, Kind::FigureSmall, TrapCell{2, 0}},
        {TrapDirection::Right, {0, 0}, Kind::Obstacle | Kind::FigureWithRock, Kind::Obstacle, TrapCell{3, 0}},
        {TrapDirection::Left, {4, 0}, Kind::Character, 1, TrapCell{0, 0}},
        {TrapDirection::Down, {0, 0}, Kind::FigureFire, 1, TrapCell{0, 2}},
        {TrapDirection::Up, {0, 4}, Kind::Character, Kind::FigureFire, std::nullopt},
        {TrapDirection::Down, {0, 3}, Kind::FigureFire, 1, std::nullopt},
        {TrapDirection::None, {0, 0}, Kind::Character, 1, std::nullopt},
        {TrapDirection::Left, {5, 0}, Kind::Obstacle, 1, std::nullopt},
        {TrapDirection::Right, {-1, 0}, Kind::Character, 1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(TrapCellText(c.start) + " direction " + std::to_string(static_cast<int>(c.direction)));
        EXPECT_EQ(table.board.FindAlongLine(c.direction, c.start.column, c.start.row, c.find, c.stop), c.found);
    }
}

TEST(TrapBoard, MovesWalkPushStepIntoFireAndWin)
{
    struct Case {
        const char* name;
        TrapPicture before;
        const char* moves;
        // What the board asked of the host, in order. An empty log means the move was refused
        // before the screen heard of it.
        Log log;
        TrapPicture after; // empty: as before
        TrapCell character;
    };
    // A push reports the figure first, then the fire and hints, then her own step, so the cell she
    // enters is already free. Fire decides which pushes are allowed: with v at 1,0, the small
    // figure at 1,2 cannot be moved, but the rock there can go up to 1,1, since it stays in the
    // burning column. A bad step is carried out first and then undone, so the log shows both
    // moves. The flare names the statue that burns the cell she entered.
    const Case cases[] = {
        {"AMoveOffTheBoardDoesNothing", {"@..", "...", "..."}, "UL", {}, {}, {0, 0}},
        {"AMoveOffTheBoardFromTheLastColumnDoesNothing", {"...", "..@", "..."}, "R", {}, {}, {2, 1}},
        {"AWalk",
         {"@..", "...", "..."},
         "RD",
         {"move char 0,0>1,0", "move char 1,0>1,1"},
         {"...", ".@.", "..."},
         {1, 1}},
        {"AMoveIntoAPieceThatIsNotPushableDoesNothing", {"@#.", "V..", "c.."}, "RD", {}, {}, {0, 0}},
        {"APushMovesTheFigureThenTheCharacter",
         {"@s..", "....", "....", "...."},
         "R",
         {"move figure 1,0>2,0", "fire and hints 1,0>2,0", "move char 0,0>1,0 push"},
         {".@s.", "....", "....", "...."},
         {1, 0}},
        {"APushAgainstTheEdgeDoesNothing", {"s@..", "....", "....", "...."}, "L", {}, {}, {1, 0}},
        {"APushAgainstAPieceDoesNothing", {"@sr.", "....", "....", "...."}, "R", {}, {}, {0, 0}},
        {"ASmallFigureInAFireLineCannotBePushed", {".v..", "....", "@s..", "...."}, "R", {}, {}, {0, 2}},
        {"ARockInAFireLineIsPushedTowardItsStatue",
         {".v..", "....", ".r..", ".@.."},
         "U",
         {"move figure 1,2>1,1", "fire and hints 1,2>1,1", "move char 1,3>1,2 push"},
         {".v..", ".r..", ".@..", "...."},
         {1, 2}},
        {"ARockInAFireLineIsNotPushedAcrossIt", {".v..", "....", "@r..", "...."}, "R", {}, {}, {0, 2}},
        {"ARockIsNotPushedOntoItsStatue", {".v..", ".r..", ".@..", "...."}, "U", {}, {}, {1, 2}},
        {"AStepIntoAFireLineGoesBackHalfASecondLater",
         {"....", "@...", "....", ".^.."},
         "R",
         {"move char 0,1>1,1", "BadMove", "move char 1,1>0,1 after 0.5", "flare 1,3"},
         {},
         {0, 1}},
        {"TheFlareLooksAcrossTheMoveUpToAnObstacle",
         {".@..", ">.#<", "....", "...."},
         "D",
         {"move char 1,0>1,1", "BadMove", "move char 1,1>1,0 after 0.5", "flare 0,1"},
         {},
         {1, 0}},
        {"AStepIntoLightningGoesBackWithoutAFlare",
         {".@..", "H..c", "....", "...."},
         "D",
         {"move char 1,0>1,1", "BadMove", "move char 1,1>1,0 after 0.5"},
         {},
         {1, 0}},
        {"ReachingTheLastColumnWinsTheStage",
         {"...", ".@.", "..."},
         "RL",
         {"move char 1,1>2,1", "won"},
         {"...", "..@", "..."},
         {2, 1}},
        {"AStepIntoFireInTheLastColumnDoesNotWin",
         {"..v", ".@.", "..."},
         "R",
         {"move char 1,1>2,1", "BadMove", "move char 2,1>1,1 after 0.5", "flare 2,0"},
         {},
         {1, 1}},
        {"AFigurePushedAcrossARowOfLightningIsDestroyed",
         {".....", "..@..", "..s..", "H...c", "....."},
         "D",
         {"move figure 2,2>2,3", "fire and hints 2,2>2,3", "move char 2,1>2,2 push", "destroy 2,3 after 0.5",
          "destroyed 2,3 kind 16"},
         {".....", ".....", "..@..", "H...c", "....."},
         {2, 2}},
        {"AFigurePushedAcrossAColumnOfLightningIsDestroyed",
         {"..V..", ".....", "@r...", ".....", "..c.."},
         "R",
         {"move figure 1,2>2,2", "fire and hints 1,2>2,2", "move char 0,2>1,2 push", "destroy 2,2 after 0.5",
          "destroyed 2,2 kind 128"},
         {"..V..", ".....", ".@...", ".....", "..c.."},
         {1, 2}},
        // Only a pair lying across the move is tested, and only between its two crystals.
        {"AFigurePushedBesideAPairIsNotDestroyed",
         {"...@.", "...s.", "H.c..", ".....", "....."},
         "D",
         {"move figure 3,1>3,2", "fire and hints 3,1>3,2", "move char 3,0>3,1 push"},
         {".....", "...@.", "H.cs.", ".....", "....."},
         {3, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrapTable table(c.before);
        // The host must let the half-second delays run out within each move, or the second letter
        // would be refused while the first move is still under way.
        for (const char* move = c.moves; *move; ++move)
            table.host.Move(*move);
        EXPECT_EQ(table.host.log, c.log);
        EXPECT_EQ(TrapBoardPicture(table.board), c.after.empty() ? c.before : c.after);
        EXPECT_EQ(table.board.GetCharacterCell(), c.character);
    }
}

TEST(TrapBoard, TheMovingFlagIsSetWhenAMoveStartsAndClearedHalfASecondLater)
{
    // The statue at 1,2 fires upward, so column 1 burns from row 2 to the top while column 0 stays
    // free for the first walk. The test calls RequestMove itself and advances the clock by hand to
    // see the flag between updates.
    TrapTable table({"@...", "....", ".^..", "...."});
    table.board.RequestMove(TrapDirection::Down);
    EXPECT_FALSE(table.board.IsMoving()); // a timed command with no delay: next update
    // No time passes here, but the update runs the commands that are already due, including the
    // one that raises the flag.
    table.host.Advance(0.0);
    EXPECT_TRUE(table.board.IsMoving());
    table.board.RequestMove(TrapDirection::Down); // refused while moving
    // One row down, not two: the first request changed the board at once and the second was
    // dropped, not queued.
    EXPECT_EQ(table.board.GetCharacterCell(), (TrapCell{0, 1}));
    table.host.Advance(0.5);
    EXPECT_FALSE(table.board.IsMoving());

    // A step into fire and back: moving from the step in to the end of the step back.
    table.host.log.clear();
    table.board.RequestMove(TrapDirection::Right);
    table.host.Advance(0.0);
    EXPECT_TRUE(table.board.IsMoving());
    // The first step's half second ends just as the step back begins. The flag must not drop
    // between them, or a new move could slip in before she is back.
    table.host.Advance(0.5);
    EXPECT_TRUE(table.board.IsMoving());
    table.host.Advance(0.499);
    EXPECT_TRUE(table.board.IsMoving());
    // Half a second for the step in and half for the step back: 0.5 + 0.499 + 0.001 makes the full
    // second.
    table.host.Advance(0.001);
    EXPECT_FALSE(table.board.IsMoving());
    EXPECT_EQ(table.board.GetCharacterCell(), (TrapCell{0, 1}));
    EXPECT_EQ(table.host.log, (Log{"move char 0,1>1,1", "BadMove", "move char 1,1>0,1 after 0.5", "flare 1,2"}));
}

TEST(TrapBoard, AFigurePushedIntoLightningStaysHalfASecond)
{
    // The push takes the figure from 2,2 to 2,3, between the crystals at 0,3 and 4,3.
    TrapTable table({".....", "..@..", "..s..", "H...c", "....."});
    table.board.RequestMove(TrapDirection::Down);
    table.host.Advance(0.49);
    // Until the delay ends the figure still occupies its cell, so anything that reads the board in
    // that time finds it there.
    EXPECT_EQ(table.board.GetKind(2, 3), Kind::FigureSmall);
    table.host.Advance(0.01);
    EXPECT_EQ(table.board.GetKind(2, 3), Kind::Empty);
    // The lightning stays.
    table.board.ComputeSafeCells();
    EXPECT_FALSE(table.board.IsSafe(2, 3));
}

TEST(TrapBoard, AWonStageTakesNoMoreMoves)
{
    TrapTable table({"....", "..@.", "..s.", "...."});
    table.board.RequestMove(TrapDirection::Right);
    EXPECT_TRUE(table.board.IsStageWon());
    // A winning move raises the flag at once, without the update that an ordinary move waits for.
    EXPECT_TRUE(table.board.IsMoving());
    table.host.Advance(2.0);
    table.board.RequestMove(TrapDirection::Left);
    // This calls MovePiece directly, past the checks in RequestMove. The figure at 2,2 must stay
    // put, so the won stage has to be respected there as well.
    table.board.MovePiece(2, 2, 1, 2, false, 0.0f, false);
    EXPECT_EQ(table.host.log, (Log{"move char 2,1>3,1", "won"}));
    EXPECT_EQ(TrapBoardPicture(table.board), (TrapPicture{"....", "...@", "..s.", "...."}));

    // The next stage's build starts it again.
    LoadTrapPicture(table.board, {"@.", ".."});
    EXPECT_FALSE(table.board.IsStageWon());
    // On a board of size 2 column 1 is already the last, so a single step right wins again.
    table.host.Move('R');
    EXPECT_TRUE(table.board.IsStageWon());
}

TEST(TrapBoard, AFigureMoveThatSpoilsTheHintScriptIsPointedAtBeforeTheBoardChanges)
{
    TrapTable table({"@s..", "....", "....", "...."});
    // The host now rejects each figure move it is asked about. That only spoils the script: the
    // push itself still goes through, and the cell pointed at is the figure's destination, 2,0.
    table.host.acceptMoves = false;
    table.host.Move('R');
    EXPECT_FALSE(table.board.IsHintScriptValid());
    EXPECT_EQ(table.host.log,
              (Log{"spoiled 2,0", "move figure 1,0>2,0", "fire and hints 1,0>2,0", "move char 0,0>1,0 push"}));

    // The character's own moves are never tested; a restart makes the script valid again.
    table.host.log.clear();
    // The host still rejects moves here, yet no spoiled entry appears for her walk.
    table.host.Move('D');
    EXPECT_EQ(table.host.log, (Log{"move char 1,0>1,1"}));
    LoadTrapPicture(table.board, {"@s..", "....", "....", "...."});
    EXPECT_TRUE(table.board.IsHintScriptValid());
}

// The rules step back after any push that leaves her cell unsafe. A push alone never does (a
// figure she can push stands in no fire line), so here the rock shading the figure's cell is
// lost while the figure moves.
TEST(TrapBoard, AfterAPushThatOpensAFireLineOntoHerSheStepsBack)
{
    TrapTable table({".v...",
                     ".r...",
                     ".....",
                     "@s...",
                     "....."});
    // The callback runs after the figure has left 1,3 and before she enters it. With the rock at
    // 1,1 gone, the fire from 1,0 reaches down column 1 to her new cell.
    table.host.onFigureMoved = [&](TrapCell, TrapCell) { table.board.DestroyPiece(1, 1); };
    table.host.Move('R');
    // This step back comes without BadMove or a flare, unlike a walk into fire, and the pushed
    // figure stays at 2,3.
    EXPECT_EQ(table.host.log, (Log{"move figure 1,3>2,3", "fire and hints 1,3>2,3", "destroyed 1,1 kind 128",
                                   "move char 0,3>1,3 push", "move char 1,3>0,3 after 0.5"}));
    EXPECT_EQ(table.board.GetCharacterCell(), (TrapCell{0, 3}));
    EXPECT_EQ(TrapBoardPicture(table.board), (TrapPicture{".v...", ".....", ".....", "@.s..", "....."}));
}

TEST(TrapBoard, ADestroyedCrystalTakesItsPartnerAndTheLightning)
{
    TrapTable table({"H..c@",
                     ".....",
                     ".V...",
                     ".....",
                     ".c..."});
    table.board.DestroyPiece(0, 0);
    table.board.DestroyPiece(1, 4); // from the partner's side
    // Each pair gives one entry, with the cell that was asked for first. From 1,4 the distance -2
    // leads back up the column to 1,2.
    EXPECT_EQ(table.host.log, (Log{"destroyed 0,0 kind 64 with 3,0", "destroyed 1,4 kind 64 with 1,2"}));
    EXPECT_EQ(TrapBoardPicture(table.board), (TrapPicture{"....@", ".....", ".....", ".....", "....."}));
    table.board.ComputeSafeCells();
    EXPECT_EQ(TrapSafePicture(table.board), (TrapPicture{".....", ".....", ".....", ".....", "....."}));
    // The partner's distance is cleared as well, so a crystal that is gone leaves no link behind.
    EXPECT_EQ(table.board.GetStage().Cell(3, 0).distance, 0);

    // A distance that points at anything but a crystal takes nothing with it.
    TrapTable odd({"H.c.@", ".....", ".....", ".....", "....."});
    // Distance 4 now points at 4,0, where the character stands. She must survive, and so must the
    // former partner at 2,0, because nothing leads to it any more.
    odd.board.GetStage().Cell(0, 0).distance = 4;
    odd.board.DestroyPiece(0, 0);
    EXPECT_EQ(TrapBoardPicture(odd.board), (TrapPicture{"..c.@", ".....", ".....", ".....", "....."}));

    // Any other piece only leaves its cell; an empty cell or one off the board stays as it is.
    TrapTable figures({"@s#..", ".....", ".....", ".....", "....."});
    figures.board.GetStage().Cell(1, 0).bannedPlaces.push_back(TrapPosition{2.0f, 2.0f});
    figures.board.DestroyPiece(1, 0);
    figures.board.DestroyPiece(2, 0);
    figures.board.DestroyPiece(4, 4);
    figures.board.DestroyPiece(-1, 7);
    // The empty cell 4,4 is still reported, with the kind of an empty cell, while -1,7 is off the
    // board and reports nothing.
    EXPECT_EQ(figures.host.log, (Log{"destroyed 1,0 kind 16", "destroyed 2,0 kind 32", "destroyed 4,4 kind 2"}));
    // Constraints go with the piece, so that a figure moved here later does not inherit them.
    EXPECT_TRUE(figures.board.GetStage().Cell(1, 0).bannedPlaces.empty());
}

TEST(TrapBoard, AMovedFigureTakesItsConstraintsAlong)
{
    TrapTable table;
    ASSERT_TRUE(LoadTrapXml(table.board, R"(<TrapLevelDefinition dimention="4" stages_left="1">
  <Character row="1" col="1"/>
  <FigureSmall row="1" col="2" not_movable="" destroyed="" block_fire="4,4" banned_places="1,2"/>
  <Crystals row="3" col="1" distance="2"/>
</TrapLevelDefinition>)")
                    .loaded);
    // The board carries out the push although the figure is marked not movable; the mark just
    // travels with it from 1,0 to 2,0.
    table.host.Move('R');
    const TrapPiece& moved = table.board.GetStage().Cell(2, 0);
    EXPECT_EQ(moved.kind, Kind::FigureSmall);
    EXPECT_TRUE(moved.notMovable);
    EXPECT_TRUE(moved.destroyed);
    ASSERT_EQ(moved.blockFire.size(), 1u);
    EXPECT_EQ(moved.bannedPlaces.size(), 1u);
    const TrapPiece& left = table.board.GetStage().Cell(1, 0);
    EXPECT_EQ(left.kind, Kind::Character);
    // She now stands where the figure was, and none of its marks may remain on her cell.
    EXPECT_FALSE(left.notMovable || left.destroyed || left.blocksAnyFire);
    EXPECT_TRUE(left.blockFire.empty() && left.bannedPlaces.empty());
    // Distances stay with their cells.
    EXPECT_EQ(table.board.GetStage().Cell(0, 2).distance, 2);
}

TEST(TrapBoard, EmptyAndPartlyReadBoardsTakeEveryRule)
{
    // Runs the rules one after another on a board without a character. Each must return without
    // finding, moving or reading anything outside the board.
    auto exercise = [](TrapTable& table) {
        table.board.ComputeSafeCells();
        for (const char move : std::string("UDLR"))
            table.host.Move(move);
        table.board.RequestMove(TrapDirection::None);
        table.board.MovePiece(0, 0, 1, 0, false, 0.0f, false);
        table.board.MovePiece(0, 0, 1, 0, true, 0.0f, false);
        table.board.DestroyPiece(0, 0);
        EXPECT_FALSE(table.board.FindAlongLine(TrapDirection::Right, 0, 0, Kind::Character, 1));
        EXPECT_EQ(table.board.FindEmitter(0, 0), nullptr);
    };

    // Nothing read at all.
    TrapTable none;
    // Building with no stage read leaves a board of size 0, on which 0,0 is already off the board
    // and therefore not safe.
    none.board.BuildBoard();
    exercise(none);
    EXPECT_EQ(none.board.GetSize(), 0);
    EXPECT_FALSE(none.board.IsSafe(0, 0));
    EXPECT_TRUE(none.host.log.empty());

    // A board without a character, whose statues' emitters lie elsewhere or off the board.
    TrapTable partial;
    // Counted from 0, the first statue stands at 1,1 without a direction, the second would be at
    // row -1 and the third at column 8. The two crystals have distances that lead to no partner.
    const TrapLevelResult result = LoadTrapXml(partial.board, R"(<TrapLevelDefinition dimention="3" stages_left="1">
  <FigureFire row="2" col="2"/>
  <FigureFire row="0" col="2" dir="d"/>
  <FigureFire row="3" col="9" dir="l"/>
  <Obstacle row="3" col="3" dir="g"/>
  <Crystals row="3" col="1" distance="-7"/>
  <Crystals row="2" col="1" distance="x"/>
</TrapLevelDefinition>)");
    EXPECT_FALSE(result.loaded);
    exercise(partial);
    // The one entry comes from DestroyPiece on the empty cell 0,0. The walks and both MovePiece
    // calls ask nothing of the host.
    EXPECT_EQ(partial.host.log, (Log{"destroyed 0,0 kind 2"}));
    partial.board.ComputeSafeCells();
    // Just the obstacle at 2,2 is unsafe. The statue aimed down from above the board does not burn
    // column 1, and the crystals without partners hold no lightning.
    EXPECT_EQ(TrapSafePicture(partial.board), (TrapPicture{"...", "...", "..x"}));
}

} // namespace

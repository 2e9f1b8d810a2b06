# The game executable that the start-and-quit tests run, the Game.pak beside it that start-up
# loads, and the tool that seeds a player who plays on in a location.
target_compile_definitions(${name} PRIVATE BRIO_GAME_EXE="$<TARGET_FILE:brio_game>"
                                           BRIO_MAKEPROFILE_EXE="$<TARGET_FILE:makeprofile>")
add_dependencies(${name} brio_game demo_data makeprofile)
# Its processes of the game make it the longest binary of the game's: an entry per suite, and
# the display-loss test, which plays its runs for minutes, one of its own (TestSuites.cmake).
set(BRIO_SUITE_ENTRIES ON)

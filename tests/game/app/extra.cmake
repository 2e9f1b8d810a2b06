# The game executable that the start-and-quit tests run, and the Game.pak beside it that
# start-up loads.
target_compile_definitions(${name} PRIVATE BRIO_GAME_EXE="$<TARGET_FILE:brio_game>")
add_dependencies(${name} brio_game demo_data)
# Its processes of the game make it the longest entry of the game's binaries.
set(BRIO_TEST_COST 80)

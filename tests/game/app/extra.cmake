# The game executable that the start-and-quit tests run.
target_compile_definitions(${name} PRIVATE BRIO_GAME_EXE="$<TARGET_FILE:brio_game>")
add_dependencies(${name} brio_game)

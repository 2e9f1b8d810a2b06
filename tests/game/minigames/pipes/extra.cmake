# The demo levels are read from the Game.pak that the build draws beside the executables.
add_dependencies(${name} demo_data)
target_compile_definitions(${name} PRIVATE BRIO_GAME_PAK="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/Game.pak")
# The screen's tests: the game core tests' stand-ins for the application, its HUD and a player.
target_link_libraries(${name} PRIVATE test_game_core_fakes)

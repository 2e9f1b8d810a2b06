# The game core tests' stand-ins for the application and a player's profile; the demo HUD scene
# is read from the Game.pak that the build draws beside the executables.
target_link_libraries(${name} PRIVATE test_game_core_fakes)
add_dependencies(${name} demo_data)
target_compile_definitions(${name} PRIVATE BRIO_GAME_PAK="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/Game.pak")

# The locations' data is read back from the Game.pak that the build draws beside the
# executables, against the descriptions of data/locations read as the demo-data builder reads
# them.
add_dependencies(${name} demo_data)
target_compile_definitions(${name} PRIVATE BRIO_GAME_PAK="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/Game.pak")
target_link_libraries(${name} PRIVATE datagen_core)
# The frame's tests run on the game core's fakes: a recording application and HUD, a real
# profile in a scratch folder.
target_link_libraries(${name} PRIVATE test_game_core_fakes)

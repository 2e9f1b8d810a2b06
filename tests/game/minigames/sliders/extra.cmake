# The demo-board tests read the sliders levels from the Game.pak that the build draws beside
# the executables.
add_dependencies(${name} demo_data)
target_compile_definitions(${name} PRIVATE BRIO_GAME_PAK="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/Game.pak")

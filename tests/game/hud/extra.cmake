# The game core tests' stand-ins for the application and a player's profile; the demo HUD scene
# is read from the Game.pak that the build draws beside the executables.
target_sources(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/game/core/CoreTestSupport.cpp
                               ${CMAKE_CURRENT_SOURCE_DIR}/game/core/GameCoreFakes.cpp)
add_dependencies(${name} demo_data)
target_compile_definitions(${name} PRIVATE BRIO_GAME_PAK="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/Game.pak")

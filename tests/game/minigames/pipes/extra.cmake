# The demo levels are read from the Game.pak that the build draws beside the executables.
add_dependencies(${name} demo_data)
target_compile_definitions(${name} PRIVATE BRIO_GAME_PAK="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/Game.pak")
# The screen's tests: the game core tests' stand-ins for the application, its HUD and a player.
target_sources(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/game/core/CoreTestSupport.cpp
                               ${CMAKE_CURRENT_SOURCE_DIR}/game/core/GameCoreFakes.cpp)

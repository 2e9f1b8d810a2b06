# The locations' data is read back from the Game.pak that the build draws beside the
# executables, against the descriptions of data/locations read as the demo-data builder reads
# them.
add_dependencies(${name} demo_data)
target_compile_definitions(${name} PRIVATE BRIO_GAME_PAK="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/Game.pak")
target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tools/datagen/LocationDescription.cpp
                               ${CMAKE_SOURCE_DIR}/tools/datagen/LocationData.cpp)
# The frame's tests run on the game core's fakes: a recording application and HUD, a real
# profile in a scratch folder.
target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/game/core/GameCoreFakes.cpp
                               ${CMAKE_SOURCE_DIR}/tests/game/core/CoreTestSupport.cpp)

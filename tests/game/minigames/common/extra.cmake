# The scenery's tests play on a game screen of the game core tests' world.
target_sources(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/game/core/CoreTestSupport.cpp
                               ${CMAKE_CURRENT_SOURCE_DIR}/game/core/GameCoreFakes.cpp)

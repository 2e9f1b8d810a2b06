# The game core tests' stand-ins for the application, its HUD and a player's profile.
target_sources(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/game/core/CoreTestSupport.cpp
                               ${CMAKE_CURRENT_SOURCE_DIR}/game/core/GameCoreFakes.cpp)

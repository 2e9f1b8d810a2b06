# The trap screen is played on the demo data in the Game.pak beside the binary, in the screens
# tests' world of the game's application.
add_dependencies(${name} demo_data)
target_sources(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/game/screens/ScreensTestSupport.cpp)

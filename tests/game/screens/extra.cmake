# The chooser and the options are built from the demo data in the Game.pak beside the binary.
add_dependencies(${name} demo_data)
# The game core tests' stand-ins for the application, its HUD and a player's profile.
target_link_libraries(${name} PRIVATE test_game_core_fakes)

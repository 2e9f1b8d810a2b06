# The game core tests' stand-ins for the application, its HUD and a player's profile.
target_link_libraries(${name} PRIVATE test_game_core_fakes)

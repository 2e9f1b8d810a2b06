# The scenery's tests play on a game screen of the game core tests' world.
target_link_libraries(${name} PRIVATE test_game_core_fakes)

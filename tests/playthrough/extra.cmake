# The scripted runs play the real game on the Game.pak that the build draws beside the
# executables.
add_dependencies(${name} demo_data)
# Each suite boots the game: ctest runs them side by side, one entry per suite.
set(BRIO_SUITE_ENTRIES ON)

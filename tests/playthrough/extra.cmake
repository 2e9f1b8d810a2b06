# The scripted runs play the real game on the Game.pak that the build draws beside the
# executables.
add_dependencies(${name} demo_data)

# The chooser and the options are built from the demo data in the Game.pak beside the binary.
add_dependencies(${name} demo_data)

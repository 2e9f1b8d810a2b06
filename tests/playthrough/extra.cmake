# The scripted runs play the real game on the Game.pak that the build draws beside the
# executables.
add_dependencies(${name} demo_data)
# The descriptions of data/locations, which the location runs read for their names.
target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tools/datagen/LocationDescription.cpp
                               ${CMAKE_SOURCE_DIR}/tools/datagen/LocationData.cpp)

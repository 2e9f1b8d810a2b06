# The demo data: the files of data/ and the images, fonts and sounds that tools/datagen draws
# from data/DrawList.txt, packed into Game.pak beside the game executable.
file(GLOB_RECURSE DEMO_DATA_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*)
add_custom_command(
  OUTPUT ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/Game.pak
  COMMAND datagen ${CMAKE_SOURCE_DIR}/data ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/Game.pak
  DEPENDS datagen ${DEMO_DATA_FILES}
  COMMENT "Drawing the demo data into Game.pak")
add_custom_target(demo_data ALL DEPENDS ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/Game.pak)

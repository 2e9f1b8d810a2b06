# The demo data: data/ packed into Game.pak beside the game executable.
# The pak writer lives in tools/pakwriter; until it exists there is nothing to pack.
if(TARGET pakwriter)
  file(GLOB_RECURSE DEMO_DATA_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*)
  add_custom_command(
    OUTPUT ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/Game.pak
    COMMAND pakwriter ${CMAKE_SOURCE_DIR}/data ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/Game.pak
    DEPENDS pakwriter ${DEMO_DATA_FILES}
    COMMENT "Packing the demo data into Game.pak")
  add_custom_target(demo_data ALL DEPENDS ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/Game.pak)
else()
  add_custom_target(demo_data ALL)
endif()

# The demo-data tests read the Game.pak that the build draws beside the executables.
add_dependencies(${name} demo_data)
target_compile_definitions(${name} PRIVATE BRIO_GAME_PAK="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/Game.pak")
# The profile writer, as the makeprofile tool runs it, and the tool itself.
target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tools/makeprofile/ProfileSeed.cpp)
add_dependencies(${name} makeprofile)
target_compile_definitions(${name} PRIVATE BRIO_MAKEPROFILE_EXE="$<TARGET_FILE:makeprofile>")
# The demo-data builder's code: the locations' data as it writes them, the characters of its
# fonts, the pictures' painter on the colour emoji font it draws from and how it draws each listed
# image.
target_link_libraries(${name} PRIVATE datagen_core)
target_compile_definitions(${name} PRIVATE BRIO_EMOJI_FONT="${BRIO_EMOJI_FONT}")

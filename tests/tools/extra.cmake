# The demo-data tests read the Game.pak that the build draws beside the executables.
add_dependencies(${name} demo_data)
target_compile_definitions(${name} PRIVATE BRIO_GAME_PAK="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/Game.pak")
# The profile writer, as the makeprofile tool runs it, and the tool itself.
target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tools/makeprofile/ProfileSeed.cpp)
add_dependencies(${name} makeprofile)
target_compile_definitions(${name} PRIVATE BRIO_MAKEPROFILE_EXE="$<TARGET_FILE:makeprofile>")
# The locations' data, as the demo-data builder writes it, and the characters of its fonts.
target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tools/datagen/LocationDescription.cpp
                               ${CMAKE_SOURCE_DIR}/tools/datagen/LocationData.cpp
                               ${CMAKE_SOURCE_DIR}/tools/datagen/FontSheet.cpp
                               ${CMAKE_SOURCE_DIR}/tools/datagen/PixelFont.cpp
                               ${CMAKE_SOURCE_DIR}/tools/datagen/Canvas.cpp)
# The pictures' painter, on the colour emoji font the builder draws from, and how it draws each
# listed image.
find_package(Freetype REQUIRED)
target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tools/datagen/PicturePainter.cpp
                               ${CMAKE_SOURCE_DIR}/tools/datagen/TextPainter.cpp
                               ${CMAKE_SOURCE_DIR}/tools/datagen/WordImage.cpp)
target_link_libraries(${name} PRIVATE Freetype::Freetype)
target_compile_definitions(${name} PRIVATE BRIO_EMOJI_FONT="${BRIO_EMOJI_FONT}")

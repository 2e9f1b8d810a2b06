# Text is drawn from the DejaVu typefaces and the pictures from the colour emoji font, both
# through FreeType (Debian: libfreetype-dev, fonts-dejavu-core, fonts-noto-color-emoji).
find_package(Freetype REQUIRED)
set(BRIO_EMOJI_FONT /usr/share/fonts/truetype/noto/NotoColorEmoji.ttf CACHE FILEPATH
    "The colour emoji font the demo data's pictures are drawn from")
target_compile_definitions(${name} PRIVATE BRIO_EMOJI_FONT="${BRIO_EMOJI_FONT}")
# All of the builder but its main is a library: the tests that read the locations' data or draw
# as the builder draws link these objects instead of compiling the sources again.
get_target_property(datagen_sources ${name} SOURCES)
list(FILTER datagen_sources EXCLUDE REGEX "/Main\\.cpp$")
list(SORT datagen_sources)
set_property(TARGET ${name} PROPERTY SOURCES ${CMAKE_CURRENT_LIST_DIR}/Main.cpp)
add_library(datagen_core STATIC ${datagen_sources})
target_include_directories(datagen_core PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(datagen_core PUBLIC framework Freetype::Freetype)
brio_warnings(datagen_core)
brio_unity_groups(datagen_core ${datagen_sources})
target_link_libraries(${name} PRIVATE datagen_core)

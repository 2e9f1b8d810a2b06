# The pictures are drawn from the colour emoji font through FreeType (Debian: libfreetype-dev,
# fonts-noto-color-emoji).
find_package(Freetype REQUIRED)
target_link_libraries(datagen PRIVATE Freetype::Freetype)
set(BRIO_EMOJI_FONT /usr/share/fonts/truetype/noto/NotoColorEmoji.ttf CACHE FILEPATH
    "The colour emoji font the demo data's pictures are drawn from")
target_compile_definitions(datagen PRIVATE BRIO_EMOJI_FONT="${BRIO_EMOJI_FONT}")

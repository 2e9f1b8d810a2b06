# Text is drawn from the DejaVu typefaces and the pictures from the colour emoji font, both
# through FreeType (Debian: libfreetype-dev, fonts-dejavu-core, fonts-noto-color-emoji).
find_package(Freetype REQUIRED)
target_link_libraries(${name} PRIVATE Freetype::Freetype)
set(BRIO_EMOJI_FONT /usr/share/fonts/truetype/noto/NotoColorEmoji.ttf CACHE FILEPATH
    "The colour emoji font the demo data's pictures are drawn from")
target_compile_definitions(${name} PRIVATE BRIO_EMOJI_FONT="${BRIO_EMOJI_FONT}")

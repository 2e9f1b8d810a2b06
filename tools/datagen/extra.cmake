# Text is drawn from the DejaVu typefaces through FreeType.
find_package(Freetype REQUIRED)
target_link_libraries(${name} PRIVATE Freetype::Freetype)

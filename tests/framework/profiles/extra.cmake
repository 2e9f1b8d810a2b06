# The trophy class the profile tests archive, shared with the profile fuzz target.
target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/CountingTrophy.cpp)

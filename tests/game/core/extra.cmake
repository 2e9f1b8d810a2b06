# The save-file tests stop or fail the rename that ends a file write (LocationFileTest.cpp).
target_link_options(${name} PRIVATE -Wl,--wrap=rename)
# The take-and-use room its save tests read, shared with the location fuzz target.
target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/game/TestRoom.cpp)

# The save-file tests stop or fail the rename that ends a file write (LocationFileTest.cpp).
target_link_options(${name} PRIVATE -Wl,--wrap=rename)

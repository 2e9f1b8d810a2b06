# The main-loop tests keep their settings in a real profile manager, whose wide-character XML
# archives live in Boost's wserialization library.
find_package(Boost REQUIRED COMPONENTS wserialization)
target_link_libraries(${name} PRIVATE Boost::wserialization)

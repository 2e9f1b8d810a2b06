# The main-loop tests keep their settings in a real profile manager, whose wide-character XML
# archives live in Boost's wserialization library.
find_package(Boost REQUIRED COMPONENTS wserialization)
target_link_libraries(${name} PRIVATE Boost::wserialization)

# The program entry with a factory that makes no application, which the registry's tests run.
add_executable(brio_empty_app ${CMAKE_CURRENT_SOURCE_DIR}/support/EmptyAppProgram.cpp)
target_link_libraries(brio_empty_app PRIVATE framework)
brio_test_target(brio_empty_app)
target_compile_definitions(${name} PRIVATE BRIO_EMPTY_APP_EXE="$<TARGET_FILE:brio_empty_app>")
add_dependencies(${name} brio_empty_app)

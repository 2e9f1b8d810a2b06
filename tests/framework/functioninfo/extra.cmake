# A call through a derived-class member pointer to a member of a second base class is well
# defined, but GCC's vptr check reports it: it checks the adjusted object against the derived
# class. The registry binds such members (base-class members registered under the derived
# class), so that check is left out here.
if(BRIO_SANITIZE)
  target_compile_options(${name} PRIVATE -fno-sanitize=vptr)
  set_target_properties(${name} PROPERTIES DISABLE_PRECOMPILE_HEADERS ON)
endif()

# The test classes' registrations compile once for this binary and the callback fuzz target.
set(registrations_options ${BRIO_TEST_OPTIMIZATION})
if(BRIO_SANITIZE)
  list(APPEND registrations_options -fno-sanitize=vptr)
endif()
get_target_property(functioninfo_sources ${name} SOURCES)
list(FILTER functioninfo_sources EXCLUDE REGEX "/TestRegistrations\\.cpp$")
set_property(TARGET ${name} PROPERTY SOURCES ${functioninfo_sources})
add_library(test_registrations OBJECT ${CMAKE_CURRENT_LIST_DIR}/TestRegistrations.cpp)
target_link_libraries(test_registrations PUBLIC framework)
# TestClasses.h reads its records with the tests' shared helpers (support/...).
target_include_directories(test_registrations PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_compile_options(test_registrations PRIVATE ${registrations_options})
brio_warnings(test_registrations)
brio_fuzz_coverage(test_registrations)
target_link_libraries(${name} PRIVATE test_registrations)

# Writes one ctest entry per GoogleTest suite of a test binary, from the suites the binary lists
# itself (--gtest_list_tests), so that ctest -j runs the suites of one binary side by side while
# the tests of a suite stay in one process (they may share a fixture). Run after each build of the
# binary, as a script:
#   cmake -DEXECUTABLE=<binary> -DNAME=<entry prefix> -DWORKING_DIRECTORY=<dir>
#         -DENVIRONMENT=<a;b> -DOUTPUT=<file> -P TestSuites.cmake
# The output file is read by ctest (a TEST_INCLUDE_FILES script): entries <NAME>.<suite>, each
# running --gtest_filter=<suite>.*.

foreach(var EXECUTABLE NAME WORKING_DIRECTORY OUTPUT)
  if(NOT ${var})
    message(FATAL_ERROR "TestSuites: ${var} is not set")
  endif()
endforeach()

execute_process(COMMAND "${EXECUTABLE}" --gtest_list_tests
                WORKING_DIRECTORY "${WORKING_DIRECTORY}"
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "TestSuites: ${EXECUTABLE} --gtest_list_tests failed (${status}):\n${listing}${errors}")
endif()

# A suite is a line that does not start with a space: "Suite.", "Prefix/Suite." or
# "Suite/0.  # TypeParam = int"; its tests follow, indented.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites)
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    list(APPEND suites "${CMAKE_MATCH_1}")
  endif()
endforeach()
if(NOT suites)
  message(FATAL_ERROR "TestSuites: ${EXECUTABLE} lists no test suite:\n${listing}")
endif()

set(text "# Written by TestSuites.cmake from ${EXECUTABLE} --gtest_list_tests.\n")
foreach(suite IN LISTS suites)
  set(entry "${NAME}.${suite}")
  string(APPEND text "add_test([=[${entry}]=] [=[${EXECUTABLE}]=] --gtest_color=no [=[--gtest_filter=${suite}.*]=])\n"
                     "set_tests_properties([=[${entry}]=] PROPERTIES WORKING_DIRECTORY [=[${WORKING_DIRECTORY}]=]"
                     " ENVIRONMENT [==[${ENVIRONMENT}]==])\n")
endforeach()
file(WRITE "${OUTPUT}" "${text}")

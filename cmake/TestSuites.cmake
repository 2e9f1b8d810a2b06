# Writes one ctest entry per GoogleTest suite of a test binary, from the suites the binary lists
# itself (--gtest_list_tests), so that ctest -j runs the suites of one binary side by side while
# the tests of a suite stay in one process (they may share a fixture). Run after each build of the
# binary, as a script:
#   cmake -DEXECUTABLE=<binary> -DNAME=<entry prefix> -DWORKING_DIRECTORY=<dir>
#         -DENVIRONMENT=<a;b> -DOUTPUT=<file> -P TestSuites.cmake
# The output file is read by ctest (a TEST_INCLUDE_FILES script): entries <NAME>.<suite>, each
# running --gtest_filter=<suite>.*, but for the tests with entries of their own (below).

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
# "Suite/0.  # TypeParam = int"; its tests follow, indented ("  Name" or "  Name/0  # ...").
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites)
set(suite)
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set(tests_${suite})
  elseif(suite AND line MATCHES "^  ([^ ]+)")
    list(APPEND tests_${suite} "${CMAKE_MATCH_1}")
  endif()
endforeach()
if(NOT suites)
  message(FATAL_ERROR "TestSuites: ${EXECUTABLE} lists no test suite:\n${listing}")
endif()

# The locations' letters, from the list of the game's locations: "A|B|...".
file(READ "${CMAKE_CURRENT_LIST_DIR}/../game/LocationList.h" location_list)
string(REGEX MATCHALL "\n[ \t]*X\\([A-Za-z0-9_]+, [A-Z]," location_lines "${location_list}")
set(letters)
foreach(line IN LISTS location_lines)
  string(REGEX REPLACE "^.*, ([A-Z]),$" "\\1" letter "${line}")
  list(APPEND letters "${letter}")
endforeach()
if(NOT letters)
  message(FATAL_ERROR "TestSuites: no location in game/LocationList.h")
endif()
list(JOIN letters "|" letters)
set(location_suite "^Location(${letters})$")

# Some tests get an entry of their own:
# - each test of the suite Chain runs in a process of its own; its ContinueIn* tests start from
#   the per-user folders the WholeGame test writes, which ctest runs first (a fixture);
# - the Walkthrough of a location of the list, which the whole-game chain plays as one of its
#   segments, and the walkthrough's variants with minigames skipped: under the label "long"
#   (the default run leaves them out, ctest -L long runs them);
# - each location's SaveAnywhere test, which plays its walkthrough: under the label "long" too;
# - the tests of own_entries, each of which runs for minutes: the rest of its suite runs beside it.
set(own_entries
    GameExecutable.EndsInOrderWhenItsDisplayHasGone)
set(skipped_variants
    LocationC.SkipThroughTheHudAfterTheCountdown
    LocationF.WalkthroughWithBothLockersSkippedGivesTheSameState
    LocationG.TheRiddleSkippedGivesTheSameState
    LocationH.WalkthroughWithEveryMinigameSkipped
    LocationI.SkippedMinigamesOpenWhatTheirWinsOpen
    LocationJ.TheLabyrinthSkippedAlsoBringsK
    LocationK.WalkthroughWithEveryMinigameSkippedReachesTheSameState
    LocationL.BothMinigamesSkippedThroughTheHudLeaveTheSameState)
# The order in which ctest -j starts the entries. A fresh build folder has no times of its own
# (ctest keeps them in Testing/Temporary/CTestCostData.txt after a run), so each entry gets a
# COST and ctest starts the costliest first: the long entries run side by side from the start,
# and the short ones fill the cores at the end instead of one long entry running alone. The cost
# of an entry is its number of tests times kSecondsPerTest, but for the entries below, whose
# tests run longer: rough seconds of each in the sanitizer build.
set(kSecondsPerTest 3)
set(entry_costs
    Chain.WholeGame=180
    Soak=60
    MinigameReturn=140
    Chain.SegmentGPlaysTheSameFramesTwice=40
    GameExecutable.EndsInOrderWhenItsDisplayHasGone=250)
set(text "# Written by TestSuites.cmake from ${EXECUTABLE} --gtest_list_tests.\n")
# add_entry(entry filter tests [properties]): tests is the number of tests the filter runs.
macro(add_entry entry filter tests)
  math(EXPR cost "${tests} * ${kSecondsPerTest}")
  foreach(known IN LISTS entry_costs)
    string(REPLACE "=" ";" known "${known}")
    list(GET known 0 known_entry)
    if("${entry}" STREQUAL "${NAME}.${known_entry}")
      list(GET known 1 cost)
    endif()
  endforeach()
  string(APPEND text "add_test([=[${entry}]=] [=[${EXECUTABLE}]=] --gtest_color=no [=[--gtest_filter=${filter}]=])\n"
                     "set_tests_properties([=[${entry}]=] PROPERTIES WORKING_DIRECTORY [=[${WORKING_DIRECTORY}]=]"
                     " ENVIRONMENT [==[${ENVIRONMENT}]==] COST ${cost}${ARGN})\n")
endmacro()
foreach(suite IN LISTS suites)
  list(FIND tests_${suite} "Walkthrough" walkthrough)
  if(suite STREQUAL "Chain")
    foreach(test IN LISTS tests_${suite})
      set(properties "")
      if(test STREQUAL "WholeGame")
        # The longest entry: ctest starts a fixture's setup first, and runs the rest beside it.
        set(properties " FIXTURES_SETUP chain_folders")
      elseif(test MATCHES "^ContinueIn")
        set(properties " FIXTURES_REQUIRED chain_folders")
      endif()
      add_entry("${NAME}.${suite}.${test}" "${suite}.${test}" 1 "${properties}")
    endforeach()
  elseif(suite STREQUAL "SaveAnywhere")
    # Each location's walkthrough with its saves and fresh games: one long entry each.
    set(quick "")
    foreach(test IN LISTS tests_${suite})
      if(test MATCHES "${location_suite}")
        add_entry("${NAME}.${suite}.${test}" "${suite}.${test}" 1 " LABELS long")
      else()
        list(APPEND quick "${suite}.${test}")
      endif()
    endforeach()
    if(quick)
      list(LENGTH quick quick_count)
      string(REPLACE ";" ":" quick "${quick}")
      add_entry("${NAME}.${suite}" "${quick}" ${quick_count})
    endif()
  elseif(suite MATCHES "${location_suite}" AND walkthrough GREATER -1)
    set(long_tests "${suite}.Walkthrough")
    foreach(test IN LISTS tests_${suite})
      list(FIND skipped_variants "${suite}.${test}" skipped)
      if(skipped GREATER -1)
        list(APPEND long_tests "${suite}.${test}")
      endif()
    endforeach()
    list(LENGTH tests_${suite} count)
    list(LENGTH long_tests long_count)
    if(count GREATER long_count)
      math(EXPR quick_count "${count} - ${long_count}")
      string(REPLACE ";" ":" excluded "${long_tests}")
      add_entry("${NAME}.${suite}" "${suite}.*-${excluded}" ${quick_count})
    endif()
    foreach(test IN LISTS long_tests)
      add_entry("${NAME}.${test}" "${test}" 1 " LABELS long")
    endforeach()
  else()
    set(own)
    foreach(test IN LISTS tests_${suite})
      list(FIND own_entries "${suite}.${test}" found)
      if(found GREATER -1)
        list(APPEND own "${suite}.${test}")
      endif()
    endforeach()
    list(LENGTH tests_${suite} count)
    list(LENGTH own own_count)
    if(NOT own)
      add_entry("${NAME}.${suite}" "${suite}.*" ${count})
    elseif(count GREATER own_count)
      math(EXPR rest_count "${count} - ${own_count}")
      string(REPLACE ";" ":" excluded "${own}")
      add_entry("${NAME}.${suite}" "${suite}.*-${excluded}" ${rest_count})
    endif()
    foreach(test IN LISTS own)
      add_entry("${NAME}.${test}" "${test}" 1)
    endforeach()
  endif()
endforeach()
file(WRITE "${OUTPUT}" "${text}")

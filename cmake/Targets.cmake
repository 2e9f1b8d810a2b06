# Helpers shared by the build files.

# brio_glob_sources(OUT dir...): every .cpp and .c below the given folders.
function(brio_glob_sources out)
  set(all)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
         ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c)
    list(APPEND all ${found})
  endforeach()
  list(SORT all)
  set(${out} ${all} PARENT_SCOPE)
endfunction()

# Warnings for our own code, kept at zero; with BRIO_WERROR a warning fails the build. In a
# unity batch every source is included like a header, so GCC's warning about types of
# anonymous namespaces used in headers would flag each class kept in its source's anonymous
# namespace.
function(brio_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(BRIO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(BRIO_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# brio_fuzz_coverage(target): in a configuration that builds the fuzz targets beside the tests,
# the code a fuzz target reaches carries the fuzzer's edge coverage. The comparison hooks of the
# full instrumentation are left out here: they cost a quarter of the libraries' compile time and
# a call on every comparison of every test, and a few seconds of fuzzing per target gain little
# from them. The fuzz-only configuration gives everything the full instrumentation.
set(BRIO_EDGE_COVERAGE -fsanitize-coverage=inline-8bit-counters,pc-table)
function(brio_fuzz_coverage target)
  if(BRIO_FUZZ_TARGETS AND NOT BRIO_FUZZ)
    target_compile_options(${target} PRIVATE ${BRIO_EDGE_COVERAGE})
  endif()
endfunction()

# brio_add_subfolder_executables(dir): one executable per subfolder of dir, named after it,
# linked with the framework. A subfolder may hold an extra.cmake for anything more.
function(brio_add_subfolder_executables dir)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/${dir}/*)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${child})
      get_filename_component(name ${child} NAME)
      file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${child}/*.cpp)
      if(srcs)
        add_executable(${name} ${srcs})
        target_link_libraries(${name} PRIVATE framework)
        brio_warnings(${name})
        if(EXISTS ${child}/extra.cmake)
          include(${child}/extra.cmake)
        endif()
      endif()
    endif()
  endforeach()
endfunction()

# brio_library(name sources...): a static library; a library with no sources yet is
# built from one empty file so that its dependants link all the same.
function(brio_library name)
  set(srcs ${ARGN})
  if(NOT srcs)
    set(srcs ${CMAKE_BINARY_DIR}/empty_${name}.cpp)
    if(NOT EXISTS ${srcs})
      file(WRITE ${srcs} "")
    endif()
  endif()
  add_library(${name} STATIC ${srcs})
  brio_unity_groups(${name} ${srcs})
endfunction()

# brio_unity_groups(target sources...): unity batches that never mix folders. Each folder's
# sources are batched by eight in their sorted order, so a source shares its batch only with
# its neighbours: names kept in anonymous namespaces of two folders cannot meet, and a file
# added to one folder moves no other folder's batches.
function(brio_unity_groups target)
  if(NOT BRIO_UNITY_BUILD)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD_MODE GROUP)
  set(last_dir "")
  set(index 0)
  foreach(src IN LISTS ARGN)
    get_filename_component(dir ${src} DIRECTORY)
    if(NOT dir STREQUAL last_dir)
      set(last_dir ${dir})
      set(index 0)
    endif()
    math(EXPR batch "${index} / ${CMAKE_UNITY_BUILD_BATCH_SIZE}")
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${dir})
    string(MAKE_C_IDENTIFIER "${rel}_${batch}" group)
    set_source_files_properties(${src} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP ${group})
    math(EXPR index "${index} + 1")
  endforeach()
endfunction()

# brio_check_layers(): a step of every build that fails when a source includes a header of a
# layer above its own (cmake/CheckLayers.cmake); it runs again whenever a checked file changes.
# The libraries depend on it, so every target that links one (the game, the tools, the data,
# each test binary and fuzz target) runs it first: a build of any of them fails on a bad include.
function(brio_check_layers)
  set(globs)
  foreach(dir platform framework Renderer tools game tests)
    list(APPEND globs ${CMAKE_SOURCE_DIR}/${dir}/*.h ${CMAKE_SOURCE_DIR}/${dir}/*.hpp
         ${CMAKE_SOURCE_DIR}/${dir}/*.inl ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c)
  endforeach()
  file(GLOB_RECURSE checked CONFIGURE_DEPENDS ${globs})
  set(stamp ${CMAKE_BINARY_DIR}/layers.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR} -DSTAMP=${stamp}
            -P ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake
    DEPENDS ${checked} ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake
    COMMENT "Checking the include layers"
    VERBATIM)
  add_custom_target(layer_check ALL DEPENDS ${stamp})
  foreach(library platform framework game)
    add_dependencies(${library} layer_check)
  endforeach()
endfunction()

# brio_precompile_headers(target header) or (target REUSE_FROM other): the target's sources
# start from a precompiled header (standard, Boost or GoogleTest headers that change only
# with the system), or reuse another target's, which must have the same compile options.
function(brio_precompile_headers target)
  if(NOT BRIO_PRECOMPILED_HEADERS)
    return()
  endif()
  if(ARGV1 STREQUAL "REUSE_FROM")
    target_precompile_headers(${target} REUSE_FROM ${ARGV2})
  else()
    target_precompile_headers(${target} PRIVATE ${CMAKE_SOURCE_DIR}/${ARGV1})
  endif()
endfunction()

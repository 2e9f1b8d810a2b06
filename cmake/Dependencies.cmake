# Every dependency comes from Debian's packages (scripts/install-deps.sh).
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(TREMOR REQUIRED IMPORTED_TARGET vorbisidec)
find_package(Boost REQUIRED COMPONENTS serialization wserialization)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)

# libbacktrace, shipped with GCC (libgcc-12-dev): call stacks with source lines for the crash
# log, readable inside a signal handler. Clang finds it in the same GCC installation.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libbacktrace.a
                OUTPUT_VARIABLE BRIO_BACKTRACE_LIBRARY OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT IS_ABSOLUTE "${BRIO_BACKTRACE_LIBRARY}" OR NOT EXISTS "${BRIO_BACKTRACE_LIBRARY}")
  message(FATAL_ERROR "libbacktrace.a not found beside the compiler (Debian: libgcc-12-dev)")
endif()
get_filename_component(BRIO_BACKTRACE_INCLUDE_DIR "${BRIO_BACKTRACE_LIBRARY}" DIRECTORY)
set(BRIO_BACKTRACE_INCLUDE_DIR "${BRIO_BACKTRACE_INCLUDE_DIR}/include")

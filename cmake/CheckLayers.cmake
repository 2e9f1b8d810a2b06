# Fails when a source includes a header of a layer above its own:
#   platform <- framework (with Renderer and tools) <- game.
# Tests follow the layer they test; tests/support/game holds the helpers on the game. Run as a
# script:
#   cmake -DROOT=<source folder> [-DSTAMP=<file touched on success>] -P CheckLayers.cmake

if(NOT ROOT)
  message(FATAL_ERROR "CheckLayers: ROOT is not set")
endif()

# folder below ROOT | include prefixes it must not use
set(rules
  "platform|framework/;game/;Renderer/;tools/"
  "framework|game/"
  "Renderer|game/"
  "tools|game/"
  "tests/platform|framework/;game/;Renderer/"
  "tests/framework|game/"
  "tests/Renderer|game/"
  "tests/support|game/")
# Folders that follow a higher layer than the rule of a folder above them.
set(exempt "tests/support/game")

set(violations)
foreach(rule IN LISTS rules)
  string(REPLACE "|" ";" parts "${rule}")
  list(GET parts 0 folder)
  set(forbidden ${parts})
  list(REMOVE_AT forbidden 0)
  file(GLOB_RECURSE files ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.hpp
       ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.c)
  set(kept)
  foreach(file IN LISTS files)
    set(skip FALSE)
    foreach(other IN LISTS exempt)
      string(FIND "${file}" "${ROOT}/${other}/" at)
      if(at EQUAL 0)
        set(skip TRUE)
      endif()
    endforeach()
    if(NOT skip)
      list(APPEND kept ${file})
    endif()
  endforeach()
  set(files ${kept})
  foreach(file IN LISTS files)
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line IN LISTS includes)
      foreach(prefix IN LISTS forbidden)
        if(line MATCHES "#[ \t]*include[ \t]*[\"<]${prefix}")
          file(RELATIVE_PATH rel ${ROOT} ${file})
          string(STRIP "${line}" line)
          list(APPEND violations "${rel}: ${line}")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

if(violations)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "Includes across the layers (platform <- framework <- game):\n  ${text}")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()

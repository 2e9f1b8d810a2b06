# Fails when a source includes a header of a layer above its own:
#   platform <- framework (with Renderer and tools) <- game,
# and inside game/ (game_layers below):
#   base <- items <- hints <- core <- trophies, cutscenes <- screens <- hud <- minigames
#        <- locations <- app (beside the executable's entry, game/Main.cpp);
# only the locations and the registration list beside the entry (game/LocationMakers.cpp) name
# a location.
# The framework gets its renderer from the program, so it includes no header of Renderer.
# Tests follow the layer they test; tests/support/game holds the helpers on the game. Run as a
# script:
#   cmake -DROOT=<source folder> [-DSTAMP=<file touched on success>] -P CheckLayers.cmake

if(NOT ROOT)
  message(FATAL_ERROR "CheckLayers: ROOT is not set")
endif()

# folder below ROOT | include prefixes it must not use, separated by commas
set(rules
  "platform|framework/,game/,Renderer/,tools/"
  "framework|game/,Renderer/"
  "Renderer|game/"
  "tools|game/"
  "tests/platform|framework/,game/,Renderer/"
  "tests/framework|game/"
  "tests/Renderer|game/"
  "tests/support|game/"
  "game/app|game/locations/")
# Folders that follow a higher layer than the rule of a folder above them.
set(exempt "tests/support/game")

# The folders of game/, lowest layer first. A folder includes the headers of its own folder and
# of the layers below it; folders that share a layer ("a,b") include neither the other.
set(game_layers base items hints core "trophies,cutscenes" screens hud minigames locations app)
list(LENGTH game_layers layer_count)
math(EXPR last "${layer_count} - 1")
foreach(index RANGE ${last})
  list(GET game_layers ${index} layer)
  string(REPLACE "," ";" folders "${layer}")
  set(above)
  if(index LESS last)
    math(EXPR next "${index} + 1")
    foreach(higher RANGE ${next} ${last})
      list(GET game_layers ${higher} higher_layer)
      string(REPLACE "," ";" higher_folders "${higher_layer}")
      list(APPEND above ${higher_folders})
    endforeach()
  endif()
  foreach(folder IN LISTS folders)
    set(forbidden)
    foreach(other IN LISTS folders above)
      if(NOT other STREQUAL folder)
        list(APPEND forbidden "game/${other}/")
      endif()
    endforeach()
    if(forbidden)
      list(JOIN forbidden "," text)
      list(APPEND rules "game/${folder}|${text}")
    endif()
  endforeach()
endforeach()

set(violations)
foreach(rule IN LISTS rules)
  string(REPLACE "|" ";" parts "${rule}")
  list(GET parts 0 folder)
  list(GET parts 1 prefixes)
  string(REPLACE "," ";" forbidden "${prefixes}")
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
  string(REPLACE ";" " <- " order "${game_layers}")
  string(REPLACE "," ", " order "${order}")
  message(FATAL_ERROR "Includes across the layers (platform <- framework <- game; inside game/: "
                      "${order}):\n  ${text}")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()

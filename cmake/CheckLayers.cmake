# Fails when a source includes a header of a layer above its own:
#   platform <- framework (with Renderer and tools) <- game,
# inside framework/ (framework_layers below):
#   core <- functioninfo, files <- graphics, sound, profiles <- input, particles
#        <- widgets, resources <- scene <- music <- app,
# and inside game/ (game_layers below):
#   base <- items <- hints <- core <- trophies, cutscenes <- screens <- hud <- minigames
#        <- locations <- app (beside the executable's entry, game/Main.cpp);
# only the locations and the registration list beside the entry (game/LocationMakers.cpp) name
# a location; the list of the locations (game/LocationList.h) is open to the tests of every layer. A location's folder (game/locations/<x>/) includes no other location's, nor a
# minigame's folder another minigame's; each group's shared kit (common) is open to all of it.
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
# Headers the tests of every layer may include: the list of the game's locations, which includes
# nothing and which the framework's profile tests hand the profiles as the game does.
set(open_to_tests "game/LocationList.h")

# The folders of framework/ and of game/, lowest layer first. A folder includes the headers of
# its own folder and of the layers below it; folders that share a layer ("a,b") include neither
# the other.
set(framework_layers core "functioninfo,files" "graphics,sound,profiles" "input,particles"
    "widgets,resources" scene music app)
set(game_layers base items hints core "trophies,cutscenes" screens hud minigames locations app)

# layer_rules(<folder> <list of layers>): a rule for each folder of the layers, below <folder>.
function(layer_rules base layers)
  set(added)
  list(LENGTH layers layer_count)
  math(EXPR last "${layer_count} - 1")
  foreach(index RANGE ${last})
    list(GET layers ${index} layer)
    string(REPLACE "," ";" folders "${layer}")
    set(above)
    if(index LESS last)
      math(EXPR next "${index} + 1")
      foreach(higher RANGE ${next} ${last})
        list(GET layers ${higher} higher_layer)
        string(REPLACE "," ";" higher_folders "${higher_layer}")
        list(APPEND above ${higher_folders})
      endforeach()
    endif()
    foreach(folder IN LISTS folders)
      set(forbidden)
      foreach(other IN LISTS folders above)
        if(NOT other STREQUAL folder)
          list(APPEND forbidden "${base}/${other}/")
        endif()
      endforeach()
      if(forbidden)
        list(JOIN forbidden "," text)
        list(APPEND added "${base}/${folder}|${text}")
      endif()
    endforeach()
  endforeach()
  set(rules ${rules} ${added} PARENT_SCOPE)
endfunction()
layer_rules(framework "${framework_layers}")
layer_rules(game "${game_layers}")

# Folders whose subfolders include none of each other's headers | the subfolder open to all.
set(sibling_groups "game/locations|common" "game/minigames|common")

set(source_globs *.h *.hpp *.inl *.cpp *.c)

set(violations)
foreach(rule IN LISTS rules)
  string(REPLACE "|" ";" parts "${rule}")
  list(GET parts 0 folder)
  list(GET parts 1 prefixes)
  string(REPLACE "," ";" forbidden "${prefixes}")
  list(TRANSFORM source_globs PREPEND ${ROOT}/${folder}/ OUTPUT_VARIABLE globs)
  file(GLOB_RECURSE files ${globs})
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
      set(open FALSE)
      if(folder MATCHES "^tests/")
        foreach(header IN LISTS open_to_tests)
          if(line MATCHES "#[ \t]*include[ \t]*[\"<]${header}[\">]")
            set(open TRUE)
          endif()
        endforeach()
      endif()
      foreach(prefix IN LISTS forbidden)
        if(NOT open AND line MATCHES "#[ \t]*include[ \t]*[\"<]${prefix}")
          file(RELATIVE_PATH rel ${ROOT} ${file})
          string(STRIP "${line}" line)
          list(APPEND violations "${rel}: ${line}")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

foreach(group IN LISTS sibling_groups)
  string(REPLACE "|" ";" parts "${group}")
  list(GET parts 0 parent)
  list(GET parts 1 shared)
  list(TRANSFORM source_globs PREPEND ${ROOT}/${parent}/ OUTPUT_VARIABLE globs)
  file(GLOB_RECURSE files ${globs})
  foreach(file IN LISTS files)
    file(RELATIVE_PATH inside ${ROOT}/${parent} ${file})
    if(NOT inside MATCHES "^([^/]+)/")
      continue()
    endif()
    set(own ${CMAKE_MATCH_1})
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]${parent}/")
    foreach(line IN LISTS includes)
      if(line MATCHES "#[ \t]*include[ \t]*[\"<]${parent}/([^/\">]+)/")
        set(other ${CMAKE_MATCH_1})
        if(NOT other STREQUAL own AND NOT other STREQUAL shared)
          file(RELATIVE_PATH rel ${ROOT} ${file})
          string(STRIP "${line}" line)
          list(APPEND violations "${rel}: ${line}")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations)
  list(JOIN violations "\n  " text)
  foreach(tree framework game)
    string(REPLACE ";" " <- " ${tree}_order "${${tree}_layers}")
    string(REPLACE "," ", " ${tree}_order "${${tree}_order}")
  endforeach()
  message(FATAL_ERROR "Includes across the layers (platform <- framework <- game; inside framework/: "
                      "${framework_order}; inside game/: ${game_order}; no location or minigame "
                      "includes a sibling's folder):\n  ${text}")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()

# Runs the include-layer check on one-file source trees and fails unless each is refused or
# accepted as its case says, a refusal naming the file. Run as a script:
#   cmake -DCHECK=<CheckLayers.cmake> -DSCRATCH=<empty folder it may fill> -P CheckLayersCases.cmake

if(NOT CHECK OR NOT SCRATCH)
  message(FATAL_ERROR "CheckLayersCases: CHECK and SCRATCH must be set")
endif()

# file in the tree | the header it includes | refused or accepted
set(cases
  # a later prefix of a rule counts as much as its first
  "platform/Window.h|Renderer/Renderer/DirectX/D3D9Renderer.h|refused"
  "framework/core/System.cpp|Renderer/Renderer/DirectX/D3D9Renderer.h|refused"
  # upward inside game/
  "game/core/GamesBase.h|game/app/GameApp.h|refused"
  "game/items/Item.cpp|game/core/GamesBase.h|refused"
  "game/hints/HintRules.cpp|game/core/TakeUseHost.h|refused"
  "game/base/GameBaseWidget.h|game/items/Item.h|refused"
  "game/screens/MainMenu.cpp|game/hud/MenuWidget.h|refused"
  "game/minigames/pipes/Pipes.cpp|game/locations/a/TLocationA.h|refused"
  "game/locations/common/LocationMakers.cpp|game/app/LocationFactory.h|refused"
  "game/app/GameApp.cpp|game/locations/a/TLocationA.h|refused"
  # a layer of two folders: neither includes the other
  "game/trophies/Trophy.cpp|game/cutscenes/Cutscene.h|refused"
  "game/cutscenes/Cutscene.cpp|game/trophies/Trophy.h|refused"
  # downward, and within one folder
  "game/hints/HintRules.cpp|game/items/Item.h|accepted"
  "game/core/GamesBase.h|game/base/GameBaseWidget.h|accepted"
  "game/hud/QuestionScreen.h|game/screens/ScreenOverlays.h|accepted"
  "game/locations/a/TLocationA.cpp|game/minigames/pipes/Pipes.h|accepted"
  "game/LocationMakers.cpp|game/locations/a/TLocationA.h|accepted"
  "game/core/GamesBase.cpp|game/core/GamesBase.h|accepted"
  "game/Main.cpp|game/app/GameApp.h|accepted"
  # the list of the locations: open to the tests of every layer, not to the framework
  "tests/framework/profiles/ProfileTestSupport.cpp|game/LocationList.h|accepted"
  "tests/framework/profiles/ProfileTestSupport.cpp|game/LocationMakers.h|refused"
  "tests/platform/Window.cpp|game/LocationList.h|accepted"
  "framework/profiles/PlayerProfile.cpp|game/LocationList.h|refused"
  # upward inside framework/, and between folders of one layer
  "framework/core/StringUtils.cpp|framework/graphics/Color.h|refused"
  "framework/graphics/SimpleFont.cpp|framework/resources/ResourceManager.h|refused"
  "framework/sound/AudiereMusicInterface.cpp|framework/scene/Scene.h|refused"
  "framework/widgets/Widget.cpp|framework/app/BrioAppBase.h|refused"
  "framework/files/PropertiesParser.cpp|framework/app/BrioAppBase.h|refused"
  "framework/particles/ParticleSystem.cpp|framework/resources/ResourceImage.h|refused"
  "framework/scene/Scene.cpp|framework/music/AudiereMusicInterface.h|refused"
  "framework/files/XMLParser.h|framework/functioninfo/FunctionInfo.h|refused"
  "framework/widgets/Widget.cpp|framework/resources/ResourceManager.h|refused"
  # downward inside framework/
  "framework/app/System.cpp|framework/music/AudiereMusicInterface.h|accepted"
  "framework/resources/ResourceManager.cpp|framework/particles/ParticleSystem.h|accepted"
  "framework/scene/SceneLoader.cpp|framework/files/XMLParser.h|accepted"
  "framework/widgets/Widget.cpp|framework/core/AppHooks.h|accepted"
  # a location or a minigame including a sibling's folder; their shared kits
  "game/locations/a/TLocationA.cpp|game/locations/b/TLocationB.h|refused"
  "game/locations/common/LocationFrame.inl|game/locations/a/TLocationA.h|refused"
  "game/minigames/pipes/Pipes.cpp|game/minigames/sliders/Sliders.h|refused"
  "game/locations/a/TLocationA.cpp|game/locations/common/LocationFrame.h|accepted"
  "game/minigames/pipes/Pipes.cpp|game/minigames/common/PuzzleMinigame.h|accepted")

set(failures)
set(index 0)
foreach(entry IN LISTS cases)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 file)
  list(GET parts 1 header)
  list(GET parts 2 expected)
  set(root ${SCRATCH}/case${index})
  math(EXPR index "${index} + 1")
  file(REMOVE_RECURSE ${root})
  file(WRITE ${root}/${file} "#include \"${header}\"\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${root} -P ${CHECK}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  string(FIND "${output}" "${file}: #include \"${header}\"" named)
  if(expected STREQUAL "refused" AND (result EQUAL 0 OR named EQUAL -1))
    list(APPEND failures "${file} including ${header} was not refused by name:\n${output}")
  elseif(expected STREQUAL "accepted" AND NOT result EQUAL 0)
    list(APPEND failures "${file} including ${header} was refused:\n${output}")
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()

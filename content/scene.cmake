# The scene player's set: scenegen makes the scene file, its settings text file and its pictures;
# they go into a pack of their own, scene.dat beside the programs, with the effect shaders and the
# occlusion noise the player's screen-space effects read.
set(ORV_SCENE_DIR ${ORV_CONTENT_DIR}/scene)
set(orv_scene_names stage.snv stage.cfg stage_floor.png stage_stone.png stage_chrome.png stage_grate.png
  stage_runes.png stage_spark.png noise.png)
list(TRANSFORM orv_scene_names PREPEND ${ORV_SCENE_DIR}/ OUTPUT_VARIABLE orv_scene_files)
add_custom_command(OUTPUT ${orv_scene_files}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ORV_SCENE_DIR}
  COMMAND scenegen ${ORV_SCENE_DIR}
  DEPENDS scenegen
  COMMENT "Generating the scene player's set" VERBATIM)

set(orv_scene_list)
foreach(name IN LISTS orv_scene_names)
  list(APPEND orv_scene_list "${name}|${ORV_SCENE_DIR}/${name}")
endforeach()
foreach(shader IN LISTS ORV_SHADER_FILES)
  list(APPEND orv_scene_list "${shader}|${ORV_SHADER_DIR}/${shader}")
endforeach()
string(REPLACE ";" "\n" orv_scene_text "${orv_scene_list}")
file(WRITE ${CMAKE_BINARY_DIR}/scene.dat.list.new "${orv_scene_text}\n")
configure_file(${CMAKE_BINARY_DIR}/scene.dat.list.new ${CMAKE_BINARY_DIR}/scene.dat.list COPYONLY)
list(TRANSFORM ORV_SHADER_FILES PREPEND ${ORV_SHADER_DIR}/ OUTPUT_VARIABLE orv_scene_shaders)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/scene.dat
  COMMAND orv_pack create --store *.png ${CMAKE_BINARY_DIR}/scene.dat -l ${CMAKE_BINARY_DIR}/scene.dat.list
  DEPENDS orv_pack ${orv_scene_files} ${orv_scene_shaders} ${CMAKE_BINARY_DIR}/scene.dat.list
  COMMENT "Packing the scene player's set into scene.dat" VERBATIM)
add_custom_target(orv_scene_content ALL DEPENDS ${orv_scene_files})
add_custom_target(orv_scene_pack ALL DEPENDS ${CMAKE_BINARY_DIR}/scene.dat)
add_dependencies(orv_scene_pack orv_scene_content)

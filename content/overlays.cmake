# The show's overlay files, and the closing card's lettering that "vege.ife" names.
set(orv_overlay_names loading.ife fadein.ife flash.ife drumflash.ife keret.ife vege.ife)
foreach(name IN LISTS orv_overlay_names)
  orv_content_file(${name} ${CMAKE_CURRENT_LIST_DIR}/overlays/${name})
endforeach()

set(ORV_OVERLAY_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf CACHE INTERNAL "")
add_custom_command(OUTPUT ${ORV_CONTENT_DIR}/vegecard.tga
  COMMAND ifecard ${ORV_CONTENT_DIR} ${ORV_OVERLAY_FONT}
  DEPENDS ifecard ${ORV_OVERLAY_FONT}
  COMMENT "Drawing the closing card" VERBATIM)
add_custom_target(orv_content_overlays ALL DEPENDS ${ORV_CONTENT_DIR}/vegecard.tga)
orv_content_file(vegecard.tga ${ORV_CONTENT_DIR}/vegecard.tga)

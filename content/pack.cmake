# The content pack: every file registered with orv_content_file goes into demo.dat, built by
# orv_pack. Music and images are compressed already, so they are stored as they are.
# The content tests rebuild the pack with the same options.
set(ORV_PACK_STORE "*.ogg" "*.png" "*.jpg" CACHE INTERNAL "")
function(orv_make_pack)
  get_property(entries GLOBAL PROPERTY ORV_CONTENT_ENTRIES)
  get_property(files GLOBAL PROPERTY ORV_CONTENT_FILES)
  if(NOT entries)
    message(STATUS "content: nothing registered, demo.dat is not built")
    return()
  endif()
  if(NOT TARGET orv_pack)
    message(WARNING "content: the pack writer orv_pack is missing, demo.dat is not built")
    return()
  endif()

  # One "name in pack|built path" line per entry; rewritten only when it changes, so an
  # unchanged configuration does not repack.
  set(list_file ${CMAKE_BINARY_DIR}/demo.dat.list)
  string(REPLACE ";" "\n" text "${entries}")
  file(WRITE ${list_file}.new "${text}\n")
  configure_file(${list_file}.new ${list_file} COPYONLY)

  set(pack ${CMAKE_BINARY_DIR}/demo.dat)
  set(store)
  foreach(glob IN LISTS ORV_PACK_STORE)
    list(APPEND store --store "${glob}")
  endforeach()
  add_custom_command(OUTPUT ${pack}
    COMMAND orv_pack create ${store} ${pack} -l ${list_file}
    DEPENDS orv_pack ${files} ${list_file}
    COMMENT "Packing content into demo.dat"
    VERBATIM)
  add_custom_target(orv_demo_pack ALL DEPENDS ${pack})
endfunction()

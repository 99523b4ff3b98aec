# Music, level tracks and event list: all rendered from one score by the composer.
set(music_outputs ${ORV_CONTENT_DIR}/music.ogg ${ORV_CONTENT_DIR}/music.msd)
foreach(k RANGE 1 15)
  string(LENGTH "${k}" len)
  if(len EQUAL 1)
    set(k "0${k}")
  endif()
  list(APPEND music_outputs ${ORV_CONTENT_DIR}/${k}.rms)
endforeach()

add_custom_command(
  OUTPUT ${music_outputs} ${CMAKE_BINARY_DIR}/music_preview.wav ${CMAKE_BINARY_DIR}/music_report.txt
  COMMAND orv_composer ${ORV_CONTENT_DIR}
          --preview ${CMAKE_BINARY_DIR}/music_preview.wav
          --report ${CMAKE_BINARY_DIR}/music_report.txt
  DEPENDS orv_composer
  COMMENT "Composing music.ogg, 01.rms ... 15.rms, music.msd"
  VERBATIM)
add_custom_target(orv_music ALL DEPENDS ${music_outputs})

foreach(f ${music_outputs})
  get_filename_component(name ${f} NAME)
  orv_content_file("${name}" "${f}")
endforeach()

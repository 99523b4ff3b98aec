# The show's pictures, meshes, dialog files and dialog font, generated or copied into ${ORV_CONTENT_DIR}.
# DejaVu (fonts-dejavu-core) is under the Bitstream Vera licence: free to copy and bundle unmodified;
# its notice travels inside the font's name table.
set(ORV_DEJAVU_DIR /usr/share/fonts/truetype/dejavu)
# Text inside the pictures is set in this face; the dialogs use the regular one.
set(ORV_PICTURE_FONT ${ORV_DEJAVU_DIR}/DejaVuSans-Bold.ttf CACHE INTERNAL "")
set(ORV_DIALOG_FONT ${ORV_DEJAVU_DIR}/DejaVuSans.ttf CACHE INTERNAL "")

set(orv_picture_names
  brenlow.tga chrome.tga dirt4.png ebi.tga envflare.tga greets.tga quon.tga title.tga zul.tga
  skyboxposx.tga skyboxposy.tga skyboxposz.tga skyboxnegx.tga skyboxnegy.tga skyboxnegz.tga)
set(orv_mesh_names
  0000_Box01.face 0000_Box01.vertex 0000_Box01.vertexnormal
  "0000_Torus Knot001.face" "0000_Torus Knot001.vertex" "0000_Torus Knot001.vertexnormal"
  0001_Box001.vertex 0001_Box001.color 0001_Box001.vertexnormal)
list(TRANSFORM orv_picture_names PREPEND ${ORV_CONTENT_DIR}/ OUTPUT_VARIABLE orv_picture_files)
list(TRANSFORM orv_mesh_names PREPEND ${ORV_CONTENT_DIR}/ OUTPUT_VARIABLE orv_mesh_files)

add_custom_command(OUTPUT ${orv_picture_files}
  COMMAND imagegen ${ORV_CONTENT_DIR} ${ORV_PICTURE_FONT}
  DEPENDS imagegen ${ORV_PICTURE_FONT}
  COMMENT "Generating the show's pictures" VERBATIM)
add_custom_command(OUTPUT ${orv_mesh_files}
  COMMAND meshgen ${ORV_CONTENT_DIR}
  DEPENDS meshgen
  COMMENT "Generating the show's meshes" VERBATIM)
add_custom_command(OUTPUT ${ORV_CONTENT_DIR}/dlgfont.ttf
  COMMAND ${CMAKE_COMMAND} -E copy ${ORV_DIALOG_FONT} ${ORV_CONTENT_DIR}/dlgfont.ttf
  DEPENDS ${ORV_DIALOG_FONT}
  COMMENT "Copying the dialog font" VERBATIM)

foreach(name IN LISTS orv_picture_names orv_mesh_names)
  orv_content_file("${name}" "${ORV_CONTENT_DIR}/${name}")
endforeach()
orv_content_file(dlgfont.ttf ${ORV_CONTENT_DIR}/dlgfont.ttf)
orv_content_file(cfg.xml ${CMAKE_CURRENT_LIST_DIR}/cfg.xml)
orv_content_file(msgbox.xml ${CMAKE_CURRENT_LIST_DIR}/msgbox.xml)

add_custom_target(orv_content_assets ALL
  DEPENDS ${orv_picture_files} ${orv_mesh_files} ${ORV_CONTENT_DIR}/dlgfont.ttf)

# A review picture of everything above; not packed.
set(ORV_CONTACT_SHEET ${CMAKE_BINARY_DIR}/review/contact_sheet.png)
add_custom_command(OUTPUT ${ORV_CONTACT_SHEET}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/review
  COMMAND contactsheet ${ORV_CONTENT_DIR} ${ORV_PICTURE_FONT} ${ORV_CONTACT_SHEET}
  DEPENDS contactsheet ${orv_picture_files} ${orv_mesh_files}
  COMMENT "Drawing the content contact sheet" VERBATIM)
add_custom_target(orv_content_sheet ALL DEPENDS ${ORV_CONTACT_SHEET})

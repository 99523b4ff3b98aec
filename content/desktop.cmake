# What an install puts beside the program: the pack in its data folder, a desktop entry, and the icon
# made from the show's logo. The entry names the program by its installed path, known only when
# installing (cmake --install build --prefix P).
include(GNUInstallDirs)
set(ORV_ICON ${ORV_CONTENT_DIR}/${ORV_PROGRAM_NAME}.png)
add_custom_command(OUTPUT ${ORV_ICON}
  COMMAND appicon ${ORV_CONTENT_DIR}/brenlow.tga ${ORV_ICON}
  DEPENDS appicon ${ORV_CONTENT_DIR}/brenlow.tga
  COMMENT "Making the program's icon from the logo" VERBATIM)
add_custom_target(orv_content_icon ALL DEPENDS ${ORV_ICON})

install(FILES ${CMAKE_BINARY_DIR}/demo.dat DESTINATION ${CMAKE_INSTALL_DATADIR}/${ORV_PROGRAM_NAME})
install(FILES ${ORV_ICON} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
set(entry_template ${CMAKE_CURRENT_LIST_DIR}/stardrift.desktop.in)
install(CODE "
  get_filename_component(prefix \"\${CMAKE_INSTALL_PREFIX}\" ABSOLUTE)
  file(READ \"${entry_template}\" entry)
  string(REPLACE \"@PROGRAM@\" \"\${prefix}/${CMAKE_INSTALL_BINDIR}/${ORV_PROGRAM_NAME}\" entry \"\${entry}\")
  string(REPLACE \"@NAME@\" \"${ORV_PROGRAM_NAME}\" entry \"\${entry}\")
  set(dest \"\$ENV{DESTDIR}\${prefix}/${CMAKE_INSTALL_DATADIR}/applications/${ORV_PROGRAM_NAME}.desktop\")
  message(STATUS \"Installing: \${dest}\")
  file(WRITE \"\${dest}\" \"\${entry}\")")

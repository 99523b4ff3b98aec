# What an install puts beside the programs: the packs in their data folder, a desktop entry, AppStream
# metadata, the icon made from the show's logo in the sizes desktops ask for, and the manual pages.
# The entry names the program by its installed path, known only when installing
# (cmake --install build --prefix P).
set(ORV_APP_ID org.orvelle.stardrift)
set(ORV_DATA_DEST ${CMAKE_INSTALL_DATADIR}/${ORV_PROGRAM_NAME})

set(icons)
foreach(size 16 32 48 64 128 256)
  set(icon ${ORV_CONTENT_DIR}/icons/${size}/${ORV_PROGRAM_NAME}.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ORV_CONTENT_DIR}/icons/${size}
    COMMAND appicon ${ORV_CONTENT_DIR}/brenlow.tga ${icon} ${size}
    DEPENDS appicon ${ORV_CONTENT_DIR}/brenlow.tga
    COMMENT "Making the program's ${size} px icon from the logo" VERBATIM)
  list(APPEND icons ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(orv_content_icon ALL DEPENDS ${icons})

install(FILES ${CMAKE_BINARY_DIR}/demo.dat ${CMAKE_BINARY_DIR}/scene.dat DESTINATION ${ORV_DATA_DEST})

# The first release of the metadata and of the Debian changelog must be the project's version.
set(metainfo_template ${CMAKE_CURRENT_LIST_DIR}/stardrift.metainfo.xml.in)
file(STRINGS ${metainfo_template} release REGEX "<release " LIMIT_COUNT 1)
string(REGEX MATCH "version=\"([^\"]*)\" date=\"([^\"]*)\"" release "${release}")
set(ORV_RELEASE_DATE ${CMAKE_MATCH_2})
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR
    "${metainfo_template}: the newest release is '${CMAKE_MATCH_1}', the project is ${PROJECT_VERSION}")
endif()
set(changelog ${PROJECT_SOURCE_DIR}/packaging/debian/changelog)
file(STRINGS ${changelog} newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^${ORV_PROGRAM_NAME} \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "${changelog}: the newest entry is '${newest}', the project is ${PROJECT_VERSION}")
endif()

set(metainfo ${CMAKE_BINARY_DIR}/${ORV_APP_ID}.metainfo.xml)
set(APP_ID ${ORV_APP_ID})
set(NAME ${ORV_PROGRAM_NAME})
configure_file(${metainfo_template} ${metainfo} @ONLY)
install(FILES ${metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Manual pages: each page's source under doc/man with its OPTIONS filled from the program's --help.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(pages)
foreach(page demo:${ORV_PROGRAM_NAME}:6 orv_play:${ORV_PROGRAM_NAME}-play:1 sceneplay:${ORV_PROGRAM_NAME}-scene:1
    sceneconv:${ORV_PROGRAM_NAME}-import:1 wdgview:${ORV_PROGRAM_NAME}-dialogs:1)
  string(REPLACE ":" ";" page ${page})
  list(GET page 0 target)
  list(GET page 1 name)
  list(GET page 2 section)
  set(source ${PROJECT_SOURCE_DIR}/doc/man/${name}.${section}.in)
  set(out ${CMAKE_BINARY_DIR}/man/${name}.${section})
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/manpage.py $<TARGET_FILE:${target}> ${name} ${source}
      ${out} ${PROJECT_VERSION} ${ORV_RELEASE_DATE}
    DEPENDS ${target} ${source} ${PROJECT_SOURCE_DIR}/scripts/manpage.py
    COMMENT "Writing the manual page ${name}(${section})" VERBATIM)
  list(APPEND pages ${out})
  install(FILES ${out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
add_custom_target(orv_man_pages ALL DEPENDS ${pages})

set(entry_template ${CMAKE_CURRENT_LIST_DIR}/stardrift.desktop.in)
install(CODE "
  get_filename_component(prefix \"\${CMAKE_INSTALL_PREFIX}\" ABSOLUTE)
  file(READ \"${entry_template}\" entry)
  string(REPLACE \"@PROGRAM@\" \"\${prefix}/${ORV_INSTALL_SHOWDIR}/${ORV_PROGRAM_NAME}\" entry \"\${entry}\")
  string(REPLACE \"@NAME@\" \"${ORV_PROGRAM_NAME}\" entry \"\${entry}\")
  set(dest \"\$ENV{DESTDIR}\${prefix}/${CMAKE_INSTALL_DATADIR}/applications/${ORV_APP_ID}.desktop\")
  message(STATUS \"Installing: \${dest}\")
  file(WRITE \"\${dest}\" \"\${entry}\")")

# Where an install puts the programs and their data. Every program finds the data folder relative to
# itself, so a relocated install and the build tree (data beside the programs) keep working.
include(GNUInstallDirs)
set(ORV_PROGRAM_NAME stardrift)
set(ORV_INSTALL_SHOWDIR ${CMAKE_INSTALL_BINDIR} CACHE STRING
  "Folder the show's program is installed in (a Debian package: games)")
file(RELATIVE_PATH ORV_DATA_FROM_PROGRAM /${CMAKE_INSTALL_BINDIR} /${CMAKE_INSTALL_DATADIR}/${ORV_PROGRAM_NAME})
file(RELATIVE_PATH data_from_show /${ORV_INSTALL_SHOWDIR} /${CMAKE_INSTALL_DATADIR}/${ORV_PROGRAM_NAME})
# One relative path serves the show and the tools: their folders must lie at the same depth.
if(NOT data_from_show STREQUAL ORV_DATA_FROM_PROGRAM)
  message(FATAL_ERROR "ORV_INSTALL_SHOWDIR (${ORV_INSTALL_SHOWDIR}) must lie as deep as "
    "CMAKE_INSTALL_BINDIR (${CMAKE_INSTALL_BINDIR})")
endif()

# orv_install_program(target name): a program installed under its user-facing name.
function(orv_install_program target name)
  set(dir ${CMAKE_INSTALL_BINDIR})
  if(name STREQUAL ORV_PROGRAM_NAME)
    set(dir ${ORV_INSTALL_SHOWDIR})
  endif()
  install(PROGRAMS $<TARGET_FILE:${target}> DESTINATION ${dir} RENAME ${name})
endfunction()

# The files that go with the window: the help page, which the help button opens
# from the folder Help beside the executable, the desktop entry, the software
# centre's description (metainfo), the icons and the licence.

set(PZ_HELP_SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/Help)
set(PZ_ICONS ${CMAKE_CURRENT_SOURCE_DIR}/icons)

# Help/ is copied beside the executables at build time and again whenever one
# of its files changes; a file added to Help/ is picked up by the next build.
file(GLOB_RECURSE PZ_HELP_FILES CONFIGURE_DEPENDS RELATIVE ${PZ_HELP_SOURCE} ${PZ_HELP_SOURCE}/*)
set(PZ_HELP_COPIES)
foreach(file ${PZ_HELP_FILES})
  set(copy ${CMAKE_BINARY_DIR}/bin/Help/${file})
  add_custom_command(OUTPUT ${copy}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PZ_HELP_SOURCE}/${file} ${copy}
    DEPENDS ${PZ_HELP_SOURCE}/${file}
    COMMENT "Copying help page ${file}"
    VERBATIM)
  list(APPEND PZ_HELP_COPIES ${copy})
endforeach()
add_custom_target(pz_help ALL DEPENDS ${PZ_HELP_COPIES})

# Installed, the help lies in share/pz beside the example programs, where the
# program looks when Help/ is not in its own folder.
install(DIRECTORY ${PZ_HELP_SOURCE}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/pz/Help)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/pz.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The metainfo carries the project's version.
set(PZ_METAINFO_ID jp.davo_zevozi.pz)
set(PZ_METAINFO ${CMAKE_BINARY_DIR}/share/metainfo/${PZ_METAINFO_ID}.metainfo.xml)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/pz.metainfo.xml.in ${PZ_METAINFO} @ONLY)
install(FILES ${PZ_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icon in the hicolor theme: the drawing itself and a PNG at every size
# that menus, panels and software centres ask for (rendered by icons/render.sh).
set(PZ_ICON_THEME ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
set(PZ_ICON_SIZES 16 22 24 32 48 64 128 256)
install(FILES ${PZ_ICONS}/pz.svg DESTINATION ${PZ_ICON_THEME}/scalable/apps)
foreach(size ${PZ_ICON_SIZES})
  install(FILES ${PZ_ICONS}/pz-${size}.png DESTINATION ${PZ_ICON_THEME}/${size}x${size}/apps RENAME pz.png)
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})

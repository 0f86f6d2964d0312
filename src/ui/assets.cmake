# The files that go with the window: the help page, which the help button opens
# from the folder Help beside the executable, the desktop entry and the icon.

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
set(PZ_ICON_THEME ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${PZ_ICONS}/pz.svg DESTINATION ${PZ_ICON_THEME}/scalable/apps)
install(FILES ${PZ_ICONS}/pz-16.png DESTINATION ${PZ_ICON_THEME}/16x16/apps RENAME pz.png)
install(FILES ${PZ_ICONS}/pz-32.png DESTINATION ${PZ_ICON_THEME}/32x32/apps RENAME pz.png)

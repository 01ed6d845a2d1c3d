# What a desktop needs to offer the program: the menu entry, the picture types it opens, the
# icon at the usual sizes, the manual pages and the help library, which the installed program
# finds in <prefix>/share/lumivane.
include(GNUInstallDirs)
set(desktop_dir ${CMAKE_CURRENT_LIST_DIR}/desktop)
install(FILES ${desktop_dir}/lumivane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${desktop_dir}/lumivane-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME lumivane.xml)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${desktop_dir}/icons/${size}x${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME lumivane.png)
endforeach()
install(FILES ${CMAKE_CURRENT_LIST_DIR}/man/lumivane.1 ${CMAKE_CURRENT_LIST_DIR}/man/lumivane-convert.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/lumivane.hlp DESTINATION ${CMAKE_INSTALL_DATADIR}/lumivane)

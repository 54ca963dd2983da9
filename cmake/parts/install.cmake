# Installing: the program and the tools into bin/, the archive into share/velum/, the desktop entry, the icon,
# the manual pages and the bash completion into their usual places. `cmake --install` writes
# install_manifest.txt in the build folder; the uninstall target removes exactly the files it lists.
include(GNUInstallDirs)

# The installed archive's folder, built into the program as the last place it looks for datas.pak (it also looks
# in ../share/velum beside itself, so a moved installation still plays).
set(VELUM_INSTALLED_DATA_FOLDER ${CMAKE_INSTALL_FULL_DATADIR}/velum)
set_property(SOURCE ${CMAKE_SOURCE_DIR}/src/shell/DataFolders.cpp APPEND PROPERTY
             COMPILE_DEFINITIONS VELUM_INSTALLED_DATA_FOLDER="${VELUM_INSTALLED_DATA_FOLDER}")

install(TARGETS velum velum-pak velum-content velum-music velum-setupart RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/datas.pak DESTINATION ${CMAKE_INSTALL_DATADIR}/velum)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/velum.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size ${VELUM_ICON_SIZES})
  install(FILES ${VELUM_SETUPART_DIR}/icon_${size}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME velum.png)
endforeach()
file(GLOB VELUM_MAN_PAGES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/man/*.1)
install(FILES ${VELUM_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/completion/velum ${CMAKE_SOURCE_DIR}/packaging/completion/velum-pak
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

# Everything the rules above take, for building only what an installation needs (the package's build).
add_custom_target(velum_installable DEPENDS velum velum-pak velum-content velum-music velum-setupart velum_datas
                                            velum_icons)

add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt -P ${CMAKE_SOURCE_DIR}/cmake/uninstall.cmake
  COMMENT "Removing the files the last installation put in place"
  VERBATIM)

# Installing: the program and the tools into bin/, the archive into share/velum/, the desktop entry, the icon,
# the manual pages and the bash completion into their usual places. `cmake --install` writes
# install_manifest.txt in the build folder; the uninstall target removes exactly the files it lists.
include(GNUInstallDirs)

# The installed archive's folder, built into the program as the last place it looks for datas.pak (it also looks
# in ../share/velum beside itself, so a moved installation still plays).
set(VELUM_INSTALLED_DATA_FOLDER ${CMAKE_INSTALL_FULL_DATADIR}/velum)
set_property(SOURCE ${CMAKE_SOURCE_DIR}/src/shell/DataFolders.cpp APPEND PROPERTY
             COMPILE_DEFINITIONS VELUM_INSTALLED_DATA_FOLDER="${VELUM_INSTALLED_DATA_FOLDER}")

# Before any file: the folders of the installation that do not exist yet are added to install_folders.txt in the
# build folder, so that uninstalling removes them again once empty, and no folder that was there before.
set(VELUM_INSTALL_FOLDERS ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_DATADIR}/velum ${CMAKE_INSTALL_DATADIR}/applications
    ${CMAKE_INSTALL_MANDIR}/man1 ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
foreach(size ${VELUM_ICON_SIZES})
  list(APPEND VELUM_INSTALL_FOLDERS ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(CODE "set(VELUM_INSTALL_FOLDERS \"${VELUM_INSTALL_FOLDERS}\")
              set(VELUM_FOLDER_LIST \"${CMAKE_BINARY_DIR}/install_folders.txt\")")
install(CODE [[
  set(made)
  if(EXISTS "${VELUM_FOLDER_LIST}")
    file(STRINGS "${VELUM_FOLDER_LIST}" made)
  endif()
  foreach(relative ${VELUM_INSTALL_FOLDERS})
    set(folder "${CMAKE_INSTALL_PREFIX}/${relative}")
    while(NOT IS_DIRECTORY "$ENV{DESTDIR}${folder}" AND NOT folder STREQUAL CMAKE_INSTALL_PREFIX)
      list(APPEND made "${folder}")
      get_filename_component(folder "${folder}" DIRECTORY)
    endwhile()
  endforeach()
  list(REMOVE_DUPLICATES made)
  list(JOIN made "
" text)
  file(WRITE "${VELUM_FOLDER_LIST}" "${text}
")
]])

install(TARGETS velum velum-pak velum-content velum-music velum-setupart RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/datas.pak DESTINATION ${CMAKE_INSTALL_DATADIR}/velum)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/velum.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size ${VELUM_ICON_SIZES})
  install(FILES ${VELUM_SETUPART_DIR}/icon_${size}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME velum.png)
endforeach()
# The manual pages carry the version set in project(): written into the build with it, then installed.
file(GLOB VELUM_MAN_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/man/*.1)
set(VELUM_MAN_PAGES "")
foreach(page ${VELUM_MAN_SOURCES})
  get_filename_component(name ${page} NAME)
  configure_file(${page} ${CMAKE_BINARY_DIR}/man/${name} @ONLY)
  list(APPEND VELUM_MAN_PAGES ${CMAKE_BINARY_DIR}/man/${name})
endforeach()
install(FILES ${VELUM_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/completion/velum ${CMAKE_SOURCE_DIR}/packaging/completion/velum-pak
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

# Everything the rules above take, for building only what an installation needs (the package's build).
add_custom_target(velum_installable DEPENDS velum velum-pak velum-content velum-music velum-setupart velum_datas
                                            velum_icons)

add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt
          -DFOLDERS=${CMAKE_BINARY_DIR}/install_folders.txt -P ${CMAKE_SOURCE_DIR}/cmake/uninstall.cmake
  COMMENT "Removing the files the last installation put in place"
  VERBATIM)

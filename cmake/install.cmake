# Installs the programs with their menu entry, icons, software-centre entry, manual pages and
# licence, under the freedesktop.org layout; cmake/package.cmake makes a Debian package of them.
include(GNUInstallDirs)

# Group-writable folders would follow a developer's umask into the package.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS zandrel zandrel-record zandrel-script RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/resources/icon/zandrel.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The hand-fitted 32 x 32 icon (the window's own); the other sizes and the SVG drawn by icongen.
add_subdirectory(${CMAKE_SOURCE_DIR}/tools/icongen ${CMAKE_BINARY_DIR}/tools/icongen)
foreach(size IN LISTS ZANDREL_ICON_SIZES)
  if(size EQUAL 32)
    set(picture ${CMAKE_SOURCE_DIR}/resources/icon/zandrel.png)
  else()
    set(picture ${CMAKE_BINARY_DIR}/generated/icons/zandrel-${size}.png)
  endif()
  install(FILES ${picture} RENAME zandrel.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${CMAKE_BINARY_DIR}/generated/icons/zandrel.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The software centre's entry, named by its component id.
set(ZANDREL_METAINFO ${CMAKE_BINARY_DIR}/generated/example.zandrel.Zandrel.metainfo.xml)
configure_file(${CMAKE_SOURCE_DIR}/packaging/zandrel.metainfo.xml.in ${ZANDREL_METAINFO} @ONLY)
install(FILES ${ZANDREL_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Manual pages and the changelog, compressed without a time stamp so that builds are identical.
set(ZANDREL_MANUALS zandrel zandrel-record zandrel-script)
set(compressed)
foreach(page IN LISTS ZANDREL_MANUALS)
  set(source ${CMAKE_BINARY_DIR}/generated/man/${page}.1)
  configure_file(${CMAKE_SOURCE_DIR}/docs/man/${page}.1.in ${source} @ONLY)
  add_custom_command(OUTPUT ${source}.gz
                     COMMAND gzip -n -9 -k -f ${source}
                     DEPENDS ${source}
                     VERBATIM)
  list(APPEND compressed ${source}.gz)
  install(FILES ${source}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
set(changelog ${CMAKE_BINARY_DIR}/generated/changelog)
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog ${changelog} COPYONLY)
add_custom_command(OUTPUT ${changelog}.gz
                   COMMAND gzip -n -9 -k -f ${changelog}
                   DEPENDS ${changelog}
                   VERBATIM)
add_custom_target(zandrel_manuals ALL DEPENDS ${compressed} ${changelog}.gz)

install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${changelog}.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The library of proven classical problems, one SGF collection a book; `zandrel --library` lists
# them and `zandrel NAME` opens one.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/problems/library/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zandrel/library
        FILES_MATCHING PATTERN "*.sgf")

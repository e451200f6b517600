# `make package`: a Debian package of what cmake/install.cmake installs, made by CPack; its
# dependencies are computed from the programs by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zandrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Zandrel developers")
set(CPACK_PACKAGE_CONTACT "The Zandrel developers <developers@zandrel.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Go problem trainer")
# Debian's description lines: at most 80 columns, a paragraph break as an empty line.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Zandrel trains life-and-death problems of the game of Go in the corner of the"
  "board, Black to play. A move is played by the rules, looked up in the"
  "problem's solution tree and answered, and a banner says whether it was good."
  "Ten problems are built in; SGF problem files or folders of them open as a"
  "collection. Hints, variations, taking moves back and free play are at hand,"
  "in an English or a Chinese interface."
  ""
  "zandrel-record turns SGF problems into the trainer's records and checks them;"
  "zandrel-script drives the trainer without a window, for tests and pictures.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://zandrel.example/")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
# Installed under /usr; the programs are stripped, as Debian's policy asks.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Not "games": Debian keeps those in /usr/games with their manuals in section 6.
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's panel opens its font libraries at run time (dlopen), which dpkg-shlibdeps cannot
# see, and draws with DejaVu Sans; a font for Chinese and Japanese comments is recommended.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libfontconfig1, libfreetype6, libharfbuzz0b, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-zenhei")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# No package's files but the ones CPack writes itself; no source package.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_SOURCE_GENERATOR "")
include(CPack)

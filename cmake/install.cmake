# Installation and the Debian package.
#
#   cmake --install build --prefix /usr/local      (DESTDIR is honoured)
#   cd build && cpack -G DEB
#
# The programs go to bin/, the screens, sample configuration and drop files
# to share/talvo-poker/ (where pokerutil --new-door finds them, relative to
# its own bin/), the man pages to share/man/man6/ and the documents to
# share/doc/talvo-poker/.
include(GNUInstallDirs)

set(TALVO_DATA_DIR "${CMAKE_INSTALL_DATADIR}/talvo-poker")
set(TALVO_DOC_DIR "${CMAKE_INSTALL_DATADIR}/doc/talvo-poker")

install(TARGETS pokerdoor pokerutil RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES
  install/ptable.dat
  install/wpoker.dat
  install/Poker.cfg
  install/Sysop.cfg
  DESTINATION ${TALVO_DATA_DIR})
install(DIRECTORY install/dropfiles DESTINATION ${TALVO_DATA_DIR})
install(FILES man/pokerdoor.6 man/pokerutil.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES README.md LICENSE DESTINATION ${TALVO_DOC_DIR})
install(FILES docs/development.md DESTINATION ${TALVO_DOC_DIR} OPTIONAL)
# The guides for each BBS package, those that are there.
install(DIRECTORY docs/bbs DESTINATION ${TALVO_DOC_DIR} OPTIONAL FILES_MATCHING PATTERN "*.md")

set(CPACK_PACKAGE_NAME "talvo-poker")
set(CPACK_PACKAGE_VENDOR "Talvo Poker contributors")
set(CPACK_PACKAGE_CONTACT "Talvo Poker contributors <talvo-poker@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "five-card draw video poker door for BBS systems")
set(CPACK_PACKAGE_DESCRIPTION
  "Talvo Poker is a five-card draw video poker door for bulletin board\
 systems, with its set-up utility. The BBS runs pokerdoor for each caller;\
 the sysop runs pokerutil to make door directories and write the settings.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE "${CMAKE_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_PACKAGE_FILE_NAME "talvo-poker_${PROJECT_VERSION}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The programs go in without their debugging symbols, as Debian ships them.
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR "DEB")
include(CPack)

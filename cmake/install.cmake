# Installation and the Debian package.
#
#   cmake --install build --prefix /usr/local      (DESTDIR is honoured)
#   scripts/make_deb.sh                            (the package, see there)
#
# The programs go to bin/ (games/ in the Debian package: TALVO_PROGRAM_DIR),
# the screens, sample configuration and drop files to share/talvo-poker/
# (where pokerutil --new-door finds them, relative to its own program
# directory), the man pages, compressed, to share/man/man6/ and the documents
# to share/doc/talvo-poker/, laid out as in the source tree so that the
# README's links hold.
include(GNUInstallDirs)

set(TALVO_PROGRAM_DIR "${CMAKE_INSTALL_BINDIR}" CACHE STRING
    "Where the programs go under the prefix (bin, or games as Debian puts games)")
# The package's maintainer: DEBFULLNAME and DEBEMAIL, as Debian's own tools
# take them, when they are set at configure time.
if(DEFINED ENV{DEBFULLNAME} AND DEFINED ENV{DEBEMAIL})
  set(talvo_default_maintainer "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
else()
  set(talvo_default_maintainer "Talvo Poker maintainers <talvo-poker@example.org>")
endif()
set(TALVO_PACKAGE_MAINTAINER "${talvo_default_maintainer}" CACHE STRING
    "The Debian package's Maintainer field: a name and a mail address")

set(TALVO_DATA_DIR "${CMAKE_INSTALL_DATADIR}/talvo-poker")
set(TALVO_DOC_DIR "${CMAKE_INSTALL_DATADIR}/doc/talvo-poker")

# The man pages and the changelog are installed compressed, as man and
# Debian expect them; gzip -n keeps the compressed files the same from one
# build to the next.
set(talvo_compressed)
foreach(source man/pokerdoor.6 man/pokerutil.6 debian/changelog)
  set(plain "${CMAKE_BINARY_DIR}/compressed/${source}")
  add_custom_command(
    OUTPUT "${plain}.gz"
    COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_SOURCE_DIR}/${source}" "${plain}"
    COMMAND gzip -9nf "${plain}"
    DEPENDS "${CMAKE_SOURCE_DIR}/${source}"
    VERBATIM)
  list(APPEND talvo_compressed "${plain}.gz")
endforeach()
add_custom_target(talvo_compressed_docs ALL DEPENDS ${talvo_compressed})

install(TARGETS pokerdoor pokerutil RUNTIME DESTINATION ${TALVO_PROGRAM_DIR})
install(FILES
  install/ptable.dat
  install/wpoker.dat
  install/Poker.cfg
  install/Sysop.cfg
  DESTINATION ${TALVO_DATA_DIR})
install(DIRECTORY install/dropfiles DESTINATION ${TALVO_DATA_DIR})
install(FILES "${CMAKE_BINARY_DIR}/compressed/man/pokerdoor.6.gz"
              "${CMAKE_BINARY_DIR}/compressed/man/pokerutil.6.gz"
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES README.md LICENSE debian/copyright DESTINATION ${TALVO_DOC_DIR})
install(FILES "${CMAKE_BINARY_DIR}/compressed/debian/changelog.gz" DESTINATION ${TALVO_DOC_DIR})
install(FILES docs/development.md docs/architecture.md docs/league.md docs/game-screen.png
              docs/game-screen-utf8.png
        DESTINATION ${TALVO_DOC_DIR}/docs)
install(DIRECTORY docs/bbs DESTINATION ${TALVO_DOC_DIR}/docs FILES_MATCHING PATTERN "*.md")

# The RLogin door server: systemd's socket and service (installed, never
# enabled by the package), the inetd wrapper, the user it runs as and its
# door directory.
set(TALVO_SERVER_DIR "/var/lib/pokerdoor" CACHE PATH
    "The RLogin door server's door directory, its doors' only writable path")
set(TALVO_PROGRAM_PATH "${CMAKE_INSTALL_PREFIX}/${TALVO_PROGRAM_DIR}/pokerdoor")
set(TALVO_INETD_PATH "${CMAKE_INSTALL_FULL_LIBEXECDIR}/talvo-poker/pokerdoor-rlogin-inetd")
configure_file(systemd/pokerdoor-rlogin@.service.in
               "${CMAKE_BINARY_DIR}/systemd/pokerdoor-rlogin@.service" @ONLY)
configure_file(systemd/pokerdoor-rlogin-inetd.in
               "${CMAKE_BINARY_DIR}/systemd/pokerdoor-rlogin-inetd" @ONLY)
install(FILES systemd/pokerdoor-rlogin.socket "${CMAKE_BINARY_DIR}/systemd/pokerdoor-rlogin@.service"
        DESTINATION lib/systemd/system)
install(PROGRAMS "${CMAKE_BINARY_DIR}/systemd/pokerdoor-rlogin-inetd"
        DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/talvo-poker)
install(FILES systemd/talvo-poker.sysusers DESTINATION lib/sysusers.d RENAME talvo-poker.conf)
install(FILES systemd/talvo-poker.tmpfiles DESTINATION lib/tmpfiles.d RENAME talvo-poker.conf)
install(FILES systemd/pokerdoor-rlogin.default DESTINATION ${TALVO_DATA_DIR})
install(FILES docs/door-server.md DESTINATION ${TALVO_DOC_DIR}/docs)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${CMAKE_SOURCE_DIR}/debian/postinst")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_PACKAGE_NAME "talvo-poker")
set(CPACK_PACKAGE_VENDOR "Talvo Poker contributors")
set(CPACK_PACKAGE_CONTACT "${TALVO_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TALVO_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "five-card draw video poker door for BBS systems")
# Debian's extended description, under the summary: lines of at most 80
# characters.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Talvo Poker is a five-card draw video poker door for bulletin board
systems, with its set-up utility. The BBS runs pokerdoor for each caller,
over telnet, SSH or a serial line with an ANSI terminal; callers get
a week's cash, plays a day and makeup days, and compete in the week's
top ten, the all-time high score and each day's top hand.
.
The sysop runs pokerutil to make door directories, write the settings,
check a door's set-up and look after the players.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE "${CMAKE_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_PACKAGE_FILE_NAME "talvo-poker_${PROJECT_VERSION}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The league signs its packets with libsodium (dpkg-shlibdeps finds it too;
# named here so that the package says so whatever that tool finds), and
# travels on a mailer that the sysop runs, binkd most often.
if(talvo_league_built)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsodium23 (>= 1.0.18)")
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "binkd")
endif()
# The programs go in without their debugging symbols, as Debian ships them.
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR "DEB")
include(CPack)

# `cpack -G DEB` in the build folder: one Debian package of the installed
# layout under /usr. Its dependencies are what dpkg-shlibdeps finds the
# binaries and plug-ins linked against, i.e. the Debian packages the build used.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME rbhost)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "rbhost developers <rbhost@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "REALbasic-style host with its plug-in libraries")
set(CPACK_PACKAGE_DESCRIPTION "rbhost runs host programs (.rbs) against plug-in libraries: networking, string codecs, AES, picture effects, large file streams, general and Windows-style utilities and movie extensions, with the movieinfo command.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_STRIP_FILES OFF)
include(CPack)

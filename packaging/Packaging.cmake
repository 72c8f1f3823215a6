# Installation beyond the executable and icons (app/CMakeLists.txt): the desktop entry, the
# README, the copyright, the changelog and the manual page; and CPack, which makes a Debian
# package of the whole installation ("cpack -G DEB" in the build folder).
install(FILES ${CMAKE_CURRENT_LIST_DIR}/brisvane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${CMAKE_CURRENT_LIST_DIR}/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/brisvane)

# The manual page and the changelog carry the project's version and are installed compressed as
# Debian wants them (gzip -9n: no name or time stamp, so the same input makes the same file).
# They are made with the program, so that installing it right after building it finds them.
find_program(BRISVANE_GZIP gzip REQUIRED)
set(brisvane_docs)
foreach(doc brisvane.1 changelog)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${doc} ${PROJECT_BINARY_DIR}/packaging/${doc} @ONLY)
  add_custom_command(
    OUTPUT ${PROJECT_BINARY_DIR}/packaging/${doc}.gz
    COMMAND ${BRISVANE_GZIP} -9n -c ${PROJECT_BINARY_DIR}/packaging/${doc} > ${PROJECT_BINARY_DIR}/packaging/${doc}.gz
    DEPENDS ${PROJECT_BINARY_DIR}/packaging/${doc}
    COMMENT "Compressing ${doc}")
  list(APPEND brisvane_docs ${PROJECT_BINARY_DIR}/packaging/${doc}.gz)
endforeach()
add_custom_target(brisvane_docs ALL DEPENDS ${brisvane_docs})
if(TARGET brisvane)
  add_dependencies(brisvane brisvane_docs)
endif()
install(FILES ${PROJECT_BINARY_DIR}/packaging/brisvane.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_BINARY_DIR}/packaging/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/brisvane)
# Installing (and so packaging) builds only what it installs, not every tool, test and benchmark.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brisvane)
set(CPACK_PACKAGE_VENDOR "Brisvane")
set(CPACK_PACKAGE_CONTACT "Brisvane maintainers <maintainers@brisvane.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION "Brisvane connects to the Snort alert database snort on a
PostgreSQL server and, at each Refresh, shows the latest alerts filtered by
protocol, the alert counts of the five most recent hours and the source
addresses that raised the most alerts. It only reads.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://brisvane.example.org/")
set(CPACK_PACKAGE_INSTALL_DIRECTORY brisvane)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries' packages, with their versions, come from dpkg-shlibdeps (dpkg-dev);
# without it they are named here. The fonts that the interface is drawn with are not linked, so
# they are named either way.
find_program(BRISVANE_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(BRISVANE_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # libpq is loaded at the first connection rather than linked, so dpkg-shlibdeps cannot see it.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libpq5, fonts-dejavu-core | fonts-liberation2")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1, libpq5, libpcap0.8, libsdl2-2.0-0, libcairo2, libpango-1.0-0, \
libpangocairo-1.0-0, libglib2.0-0, fonts-dejavu-core | fonts-liberation2")
endif()
# xdg-open opens the About window's web address; the fallback font draws CJK text.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, fonts-wqy-microhei")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "postgresql-client")
include(CPack)

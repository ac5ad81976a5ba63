# `cmake --install` (and `make install`, DESTDIR honoured) lays out both program folders under
# <prefix>/lib, each whole as in the build tree; the folders add their own files. Here: the commands in
# <prefix>/bin, which are links into the program folders (the programs find their folder from their real
# executable, links resolved), and the Debian package that `make package` builds with CPack.
set(_links ${CMAKE_BINARY_DIR}/install-links)
file(MAKE_DIRECTORY ${_links})
file(CREATE_LINK ../${QUORIN_INSTALL_DIR}/quorin ${_links}/quorin SYMBOLIC)
file(CREATE_LINK ../${MIREX2_INSTALL_DIR}/mirex2 ${_links}/mirex2 SYMBOLIC)
install(FILES ${_links}/quorin ${_links}/mirex2 DESTINATION bin)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorin)
set(CPACK_PACKAGE_VENDOR Orvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "web page editors: quorin with its validator engine, and mirex2")
# One line of the extended description is at most 80 characters wide (Debian's rule): the lines are given.
set(CPACK_PACKAGE_DESCRIPTION "quorin edits HTML, XHTML, CSS, JavaScript and PHP documents in tabs and
validates them with its validator engine; mirex2 is a lighter editor with a
Polish interface, a preview page, HTML Tidy checks and insert dialogs.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Orvane <packages@orvane.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
# The libraries the programs, the engine and the modules link are found by dpkg-shlibdeps; what no link
# shows is named here: HTML Tidy's program (mirex2 starts it), Qt's platform plugins and the SVG icon
# plugin.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "tidy, qt6-qpa-plugins, libqt6svg6, libuchardet0")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "hunspell-en-us, qt6-translations-l10n, xdg-utils")
# No maintainer scripts: CPack would write a postinst and a postrm that run ldconfig because shared objects
# lie one folder below /usr/lib, but those are the programs' private modules in their program folders,
# which the dynamic loader's cache never holds. Naming a postinst and a postrm that do not exist stops
# CPack from writing its own, and it adds only the control files that exist.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${CMAKE_BINARY_DIR}/no-maintainer-scripts/postinst;${CMAKE_BINARY_DIR}/no-maintainer-scripts/postrm")
include(CPack)

# Everything that is installed, without the tests: what `make install` builds.
add_custom_target(programs DEPENDS quorin mirex2 desktop_icons package_docs)

# Installation and the Debian package. Included last by the top-level CMakeLists.txt, so every
# target exists by now.
#
#   cmake --install BUILD --prefix /usr          installs the program, its desktop entry and icon
#   cpack --config BUILD/CPackConfig.cmake -B OUT builds velmo-billing_<version>_<arch>.deb
#
# Package from a release build (scripts/bootstrap.sh release): a sanitizer build would drag
# the sanitizer runtimes into the package's dependencies.

include(GNUInstallDirs)

set(VELMO_APP_ID com.velmo.billing)
set(VELMO_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)

if(TARGET velmo-billing)
  install(TARGETS velmo-billing RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
else()
  message(STATUS "Packaging: no velmo-billing target yet; only data files will be installed")
endif()

install(FILES ${VELMO_PACKAGING_DIR}/${VELMO_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${VELMO_PACKAGING_DIR}/icons/hicolor/scalable/apps/${VELMO_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# The PNG is the SVG rendered at 256 px with QSvgRenderer; render it again when the SVG changes.
install(FILES ${VELMO_PACKAGING_DIR}/icons/hicolor/256x256/apps/${VELMO_APP_ID}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmo-billing)
set(CPACK_PACKAGE_VENDOR "Velmo Billing")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Billing, stock and accounts for pharmacies")
set(CPACK_PACKAGE_DESCRIPTION
    "Velmo Billing is a desktop client for retail and wholesale pharmacies: counter billing with GST, batch- and expiry-aware stock, purchases, returns, customers, registers and reports, working against the business's server.")
set(CPACK_PACKAGE_CONTACT "Velmo Billing <support@velmo-billing.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Shared-library dependencies come from dpkg-shlibdeps; what Qt loads at run time as plugins
# (window system, TLS, SQLite driver, SVG icons) and the secret store it talks to are not
# visible to it, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6sql6-sqlite, libqt6svg6, libssl3")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, gnome-keyring")

include(CPack)

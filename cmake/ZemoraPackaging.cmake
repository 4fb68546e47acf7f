# The Debian package "zemora": the desktop app, the tunnel service, the desktop entry and the
# app's icon, built with `cpack -G DEB` (scripts/package). One package, so the install rules
# need no components. The stand-ins (tools/fake-tunnel, tools/devbackend) have no install
# rules and never reach it.
#
# Layout: the package installs under /usr like every Debian package whose libraries come from
# Debian (Qt, QtKeychain, ICU); /opt is for software that brings its own. Users and the
# desktop entry start the app from /usr/bin. The service is no command for users: it goes to
# a folder of its own under /usr/lib/zemora, where the tunnel program it runs, sing-box, is
# put beside it, and where its README says so. The desktop entry and the icons go to
# /usr/share, where desktops look for them.

include(GNUInstallDirs)

set(zemora_package_prefix /usr)
set(zemora_service_dir lib/zemora/service)
# The absolute paths, for the README and the maintainer scripts.
set(ZEMORA_SERVICE_DIR ${zemora_package_prefix}/${zemora_service_dir})
set(ZEMORA_SERVICE_PROGRAM ${ZEMORA_SERVICE_DIR}/zemora-service)
# The unit the service's `install` writes, and its state directory (platform/*_posix.cpp).
set(ZEMORA_SYSTEMD_UNIT zemora-vpn.service)
set(ZEMORA_STATE_DIR /var/lib/zemora)

set(zemora_packaging_dir ${PROJECT_SOURCE_DIR}/packaging/linux)
set(zemora_packaging_out ${PROJECT_BINARY_DIR}/packaging)

install(TARGETS zemora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS zemora-service RUNTIME DESTINATION ${zemora_service_dir})
configure_file(${zemora_packaging_dir}/service-README.in ${zemora_packaging_out}/README @ONLY)
install(FILES ${zemora_packaging_out}/README DESTINATION ${zemora_service_dir})
install(FILES ${zemora_packaging_dir}/zemora.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The icon theme folder that tools/app-icon renders at build time.
get_target_property(zemora_icon_theme_dir zemora_app_icons ZEMORA_ICON_THEME_DIR)
install(DIRECTORY ${zemora_icon_theme_dir} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

# The maintainer scripts register the service for the installing user and take it away again.
set(zemora_maintainer_scripts)
foreach(script postinst prerm postrm)
    configure_file(${zemora_packaging_dir}/${script}.in ${zemora_packaging_out}/${script} @ONLY
                   FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    list(APPEND zemora_maintainer_scripts ${zemora_packaging_out}/${script})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zemora)
set(CPACK_PACKAGE_VENDOR Zemora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Zemora VPN desktop app and tunnel service")
set(CPACK_PACKAGE_DESCRIPTION
    "The Zemora VPN app with an anonymous account, server locations and devices, and the\n\
tunnel service that runs the VPN tunnel for it under systemd. The tunnel program,\n\
sing-box, is not included: see ${ZEMORA_SERVICE_DIR}/README.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${zemora_package_prefix})
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/deb)

# zemora_1.0.3-7_amd64.deb: the build number is the Debian revision.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${ZEMORA_BUILD_NUMBER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Zemora VPN <support@zemora.app>")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${ZEMORA_BFF_BASE_URL})
# The libraries the two programs link, found by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What no linker sees: the QML modules the views import (QtQml brings Models and
# WorkerScript; the Material style's window imports QtQuick.Window; Controls build on
# Templates), and libsecret, which QtKeychain loads at run time to reach the Secret Service.
# The X11 platform plugin comes with libqt6gui6.
set(zemora_runtime_packages
    qml6-module-qtqml
    qml6-module-qtqml-models
    qml6-module-qtqml-workerscript
    qml6-module-qtquick
    qml6-module-qtquick-window
    qml6-module-qtquick-templates
    qml6-module-qtquick-controls
    qml6-module-qtquick-layouts
    qml6-module-qtquick-shapes
    libsecret-1-0)
list(JOIN zemora_runtime_packages ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
# A Secret Service to keep the account's key in, the colour emoji the server flags are, and
# Qt's Wayland platform plugin (without it a Wayland session shows the app through XWayland).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring, fonts-noto-color-emoji, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${zemora_maintainer_scripts})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# A tree whose app trusts an extra certificate authority (a test tree) is never packaged:
# CPack stops before it writes a package.
if(ZEMORA_TRUST_EXTRA_CA)
    set(zemora_refuse_package ${PROJECT_BINARY_DIR}/zemora-refuse-package.cmake)
    file(WRITE ${zemora_refuse_package}
         "message(FATAL_ERROR \"this tree's app trusts the certificate authority named by "
         "ZEMORA_EXTRA_CA_FILE: make the package with scripts/package\")\n")
    set(CPACK_PRE_BUILD_SCRIPTS ${zemora_refuse_package})
endif()

include(CPack)

if(BUILD_TESTING)
    add_subdirectory(${PROJECT_SOURCE_DIR}/packaging/tests ${PROJECT_BINARY_DIR}/packaging/tests)
endif()

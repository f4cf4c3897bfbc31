# `make package`: a Debian package of a release build. Its dependencies are the packages of the
# shared libraries the program really links, as dpkg-shlibdeps finds them.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sepal)
set(CPACK_PACKAGE_VENDOR Lumewright)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "password manager for one person on one computer")
# Lines of a Debian description stay under 80 characters.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "sepal keeps your logins in one encrypted vault file on this computer, opened"
    "with a master password. It generates passwords and passphrases, reports weak,"
    "reused, old and breached passwords, keeps copied secrets out of clipboard"
    "history and locks itself when idle, when the screen locks and before the"
    "computer sleeps. Its screens speak Indonesian.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${SEPAL_BUILD_NUMBER})
set(SEPAL_MAINTAINER "Lumewright <support@sepal.example>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${SEPAL_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${SEPAL_WEB_HOST})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libcrypto is loaded on first use, not linked (src/core/libcrypto.h), so dpkg-shlibdeps cannot
# see it: its package is named here.
if(NOT WIN32)
    get_filename_component(libcrypto_file ${OPENSSL_CRYPTO_LIBRARY} REALPATH)
    execute_process(COMMAND dpkg-query -S ${libcrypto_file} OUTPUT_VARIABLE libcrypto_owner
                    ERROR_QUIET)
    string(REGEX MATCH "^[^:]+" libcrypto_package "${libcrypto_owner}")
    if(libcrypto_package)
        set(CPACK_DEBIAN_PACKAGE_DEPENDS ${libcrypto_package})
    endif()
endif()
# Qt opens its window on Wayland through this plug-in, else through XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-wayland)

# What Debian asks of every package: the copyright and the Debian changelog, compressed.
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.Debian.in changelog.Debian @ONLY)
set(SEPAL_CHANGELOG ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian.gz)
add_custom_command(OUTPUT ${SEPAL_CHANGELOG}
    COMMAND sh -c "gzip -9n < \"${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian\" > \"${SEPAL_CHANGELOG}\""
    DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian VERBATIM)
add_custom_target(debian_changelog ALL DEPENDS ${SEPAL_CHANGELOG})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${SEPAL_CHANGELOG}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/sepal)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME sepal)
include(CPack)

# The Debian package tesmora_VERSION_ARCH.deb, made by `cpack` in a build
# directory (tools/package does it all).  Everything is installed under /usr;
# the library dependencies come from dpkg-shlibdeps, the fonts that the window
# draws its texts in are named here.
include(GNUInstallDirs)

set(TESMORA_PACKAGE_MAINTAINER
    "Tesmora maintainers <maintainers@users.noreply.c-seed-42739b50.example>"
    CACHE STRING "Maintainer field of the Debian package")

# The copyright file and the changelog of this version that Debian asks of
# every package; the date follows SOURCE_DATE_EPOCH when it is set.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
string(TIMESTAMP TESMORA_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
tesmora_install_compressed(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tesmora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "compute the decimal digits of pi")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Tesmora computes pi to 16384 up to 67108864 decimal digits with the quartic\n"
    "iteration of Borwein on radix-10000 numbers multiplied through a\n"
    "double-precision fast Fourier transform.  The digits go to pi.dat in the\n"
    "current directory; each run is logged in pi.log and the best time of each\n"
    "digit count is kept in kiroku.dat.  Its texts are Japanese.\n"
    "\n"
    "The package holds the console program tesmora and the Qt window\n"
    "tesmora-gui.")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TESMORA_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, fonts-ipafont-mincho")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)

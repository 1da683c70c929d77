# The Debian packages, made by `cpack` in a build directory (tools/package
# does it all), one for each install component:
#   tesmora      (component console) the console program, its manual page,
#                its bash completion and the catalogue of the texts that both
#                programs show; no Qt, no fonts;
#   tesmora-gui  (component gui) the window, its manual page, desktop entry,
#                icon and AppStream metadata; it needs the fonts that the
#                window draws its texts in and the tesmora of the same version.
# Everything is installed under /usr; the library dependencies come from
# dpkg-shlibdeps.  A build without the window (TESMORA_GUI=OFF) makes only
# tesmora.
include(GNUInstallDirs)

set(TESMORA_PACKAGE_MAINTAINER
    "Tesmora developers <tesmora@example.org>"
    CACHE STRING "Maintainer field of the Debian packages")

set(tesmora_packages console)
if(TESMORA_GUI)
  list(APPEND tesmora_packages gui)
endif()
set(tesmora_package_console tesmora)
set(tesmora_package_gui tesmora-gui)

# The copyright file and the changelog of this version that Debian asks of
# every package, in each package's own documentation directory; the date
# follows SOURCE_DATE_EPOCH when it is set.
string(TIMESTAMP TESMORA_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
tesmora_install_compressed(${CMAKE_CURRENT_LIST_DIR}/changelog.in
                           ${CMAKE_INSTALL_DATADIR}/doc/tesmora console)
foreach(component IN LISTS tesmora_packages)
  set(docdir ${CMAKE_INSTALL_DATADIR}/doc/${tesmora_package_${component}})
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION ${docdir} COMPONENT ${component})
  if(NOT component STREQUAL console)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz DESTINATION ${docdir}
            COMPONENT ${component})
  endif()
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tesmora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_TESMORA_OBJCOPY ${CMAKE_OBJCOPY})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/StripComment.cmake)
set(CPACK_COMPONENTS_ALL ${tesmora_packages})
set(CPACK_DEB_COMPONENT_INSTALL ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TESMORA_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_CONSOLE_PACKAGE_NAME tesmora)
string(CONCAT CPACK_DEBIAN_CONSOLE_DESCRIPTION
    "compute the decimal digits of pi\n"
    "Tesmora computes pi to 16384 up to 1073741824 decimal digits (17 digit\n"
    "counts) with the quartic iteration of Borwein on radix-10000 numbers\n"
    "multiplied through a double-precision fast Fourier transform.  The digits\n"
    "go to pi.dat in the current directory; each run is logged in pi.log and\n"
    "the best time of each digit count is kept in kiroku.dat.  Its texts are\n"
    "Japanese, or English in an English locale.\n"
    "\n"
    "This package holds the console program tesmora, which also stresses a\n"
    "machine with checked runs; the window is in tesmora-gui.")

set(CPACK_DEBIAN_GUI_PACKAGE_NAME tesmora-gui)
# The fonts (IPA for the Japanese texts, DejaVu Sans Mono for the English
# ones) and the SVG plugins that draw the window's icon are loaded at run
# time, where dpkg-shlibdeps does not see them.
string(CONCAT CPACK_DEBIAN_GUI_PACKAGE_DEPENDS
    "libqt6svg6, fonts-ipafont-gothic, fonts-ipafont-mincho, fonts-dejavu-core, "
    "tesmora (= ${PROJECT_VERSION})")
string(CONCAT CPACK_DEBIAN_GUI_DESCRIPTION
    "compute the decimal digits of pi in a window\n"
    "Tesmora computes pi to 16384 up to 1073741824 decimal digits (17 digit\n"
    "counts) with the quartic iteration of Borwein on radix-10000 numbers\n"
    "multiplied through a double-precision fast Fourier transform.  Its texts\n"
    "are Japanese, or English in an English locale.\n"
    "\n"
    "This package holds the Qt window tesmora-gui: a digit-count list, four\n"
    "buttons and an output area.")

include(CPack)

# The Windows packages, made by `cpack` in build-windows (tools/windows
# --package does it):
#   tesmora-VERSION-win64.exe  an NSIS installer for 64-bit Windows (the
#                              amd64-unicode target, cmake/NSIS.template.in);
#   tesmora-VERSION-win64.zip  the same tree as a portable archive.
# Both hold the install tree that the programs expect:
#   bin\tesmora.exe, bin\tesmora-gui.exe (when the build has the window),
#   share\locale\en\LC_MESSAGES\tesmora.mo (po/ installs it), LICENSE.txt.
# The programs find the catalogue from their own place (host/texts_windows.cpp).
# Included by the top CMakeLists.txt after every folder, so that the window's
# target, where there is one, is known here.

install(TARGETS tesmora RUNTIME DESTINATION bin COMPONENT console)
if(TARGET tesmora-gui)
  install(TARGETS tesmora-gui RUNTIME DESTINATION bin COMPONENT gui)
  set(CPACK_TESMORA_NSIS_GUI 1)
else()
  set(CPACK_TESMORA_NSIS_GUI 0)
endif()
# Windows' editors want CR LF, and a .txt name to open it at all.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE tesmora_license)
string(REPLACE "\n" "\r\n" tesmora_license "${tesmora_license}")
file(WRITE ${PROJECT_BINARY_DIR}/LICENSE.txt "${tesmora_license}")
install(FILES ${PROJECT_BINARY_DIR}/LICENSE.txt DESTINATION . COMPONENT console)

set(CPACK_GENERATOR NSIS ZIP)
set(CPACK_PACKAGE_NAME tesmora)
set(CPACK_PACKAGE_VENDOR "Tesmora developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME tesmora-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY Tesmora)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_BINARY_DIR}/LICENSE.txt)
set(CPACK_STRIP_FILES ON)
# One package of everything installed, whatever its component: the installer
# and the archive hold it all, and the installer has no component pages.
set(CPACK_MONOLITHIC_INSTALL ON)
# Debian's makensis; the template is this folder's NSIS.template.in.
set(CPACK_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
# The icon of the installer and the uninstaller (cmake/WindowsIcon.cmake).
set(CPACK_TESMORA_NSIS_ICON "${TESMORA_WINDOWS_ICON}")

include(CPack)

# The installer and the archive made from this build and used under Wine:
# installed silently, the installed console run, uninstalled, nothing left
# but the user's results (cmake/windows_installer_test.py).
if(TESMORA_TESTS)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_test(NAME windows_installer
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/windows_installer_test.py
                   ${TESMORA_WINE64} ${CMAKE_CPACK_COMMAND} ${PROJECT_BINARY_DIR}
                   ${PROJECT_BINARY_DIR}/windows_installer "${TESMORA_WINDOWS_ICON}")
  set_tests_properties(windows_installer PROPERTIES ENVIRONMENT "${TESMORA_WINE_ENV}"
                       TIMEOUT 900)
endif()

# The programs' icon for Windows: tesmora.ico in the build directory, made
# from the window's SVG (app/qt/tesmora.svg) by librsvg's rsvg-convert and
# icoutils' icotool, at 16, 24, 32 and 48 pixels and 256 as PNG (what
# Explorer's views ask for).  The target tesmora_icon makes it and
# TESMORA_WINDOWS_ICON names it (for the installer, and for a resource
# script); without the two tools it is left out, and it is empty.
# TESMORA_WINDOWS_ICON_RESOURCE is the programs' resource-script line for
# it: the icon group 1 (the one Explorer shows, and the window loads), or a
# comment when there is no icon.

find_program(TESMORA_RSVG_CONVERT rsvg-convert)
find_program(TESMORA_ICOTOOL icotool)
if(NOT TESMORA_RSVG_CONVERT OR NOT TESMORA_ICOTOOL)
  message(WARNING "rsvg-convert or icotool not found (Debian packages librsvg2-bin, icoutils): "
                  "the Windows icon tesmora.ico is not made, the installer has NSIS's own")
  set(TESMORA_WINDOWS_ICON "")
  set(TESMORA_WINDOWS_ICON_RESOURCE "// No icon: rsvg-convert or icotool was missing.")
  return()
endif()

set(TESMORA_WINDOWS_ICON ${PROJECT_BINARY_DIR}/tesmora.ico)
set(TESMORA_WINDOWS_ICON_RESOURCE "1 ICON \"${TESMORA_WINDOWS_ICON}\"")
set(tesmora_icon_svg ${PROJECT_SOURCE_DIR}/app/qt/tesmora.svg)
set(tesmora_icon_dir ${PROJECT_BINARY_DIR}/icon)
set(tesmora_icon_commands)
set(tesmora_icon_images)
foreach(size 16 24 32 48 256)
  list(APPEND tesmora_icon_commands
       COMMAND ${TESMORA_RSVG_CONVERT} --width=${size} --height=${size}
               --output=${tesmora_icon_dir}/${size}.png ${tesmora_icon_svg})
  # The 256-pixel image stays PNG inside the .ico, as Windows reads it.
  if(size EQUAL 256)
    list(APPEND tesmora_icon_images --raw=${tesmora_icon_dir}/${size}.png)
  else()
    list(APPEND tesmora_icon_images ${tesmora_icon_dir}/${size}.png)
  endif()
endforeach()
add_custom_command(
  OUTPUT ${TESMORA_WINDOWS_ICON}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${tesmora_icon_dir}
  ${tesmora_icon_commands}
  COMMAND ${TESMORA_ICOTOOL} --create --output=${TESMORA_WINDOWS_ICON} ${tesmora_icon_images}
  DEPENDS ${tesmora_icon_svg}
  COMMENT "Making the Windows icon tesmora.ico")
add_custom_target(tesmora_icon ALL DEPENDS ${TESMORA_WINDOWS_ICON})

# Finds the libvterm terminal emulator library through pkg-config.
# Sets libvterm_FOUND and, when found, the imported target PkgConfig::VTERM.
set(libvterm_FOUND FALSE)
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(VTERM QUIET IMPORTED_TARGET vterm)
  set(libvterm_FOUND ${VTERM_FOUND})
endif()

# Finds Cairo (with its PDF surface) through pkg-config and provides the
# imported target Cairo::Cairo.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(PC_CAIRO QUIET IMPORTED_TARGET GLOBAL cairo cairo-pdf)
endif()
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Cairo REQUIRED_VARS PC_CAIRO_FOUND VERSION_VAR PC_CAIRO_cairo_VERSION)
if(Cairo_FOUND AND NOT TARGET Cairo::Cairo)
  add_library(Cairo::Cairo INTERFACE IMPORTED GLOBAL)
  target_link_libraries(Cairo::Cairo INTERFACE PkgConfig::PC_CAIRO)
endif()

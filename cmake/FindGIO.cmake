# GIO (GLib's I/O library) through pkg-config, as the imported target
# PkgConfig::GIO. Installed beside the package configuration so that users of
# the static library find it the same way.
find_package(PkgConfig QUIET REQUIRED)
pkg_check_modules(GIO QUIET IMPORTED_TARGET GLOBAL gio-2.0)
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(GIO REQUIRED_VARS GIO_LINK_LIBRARIES VERSION_VAR GIO_VERSION)

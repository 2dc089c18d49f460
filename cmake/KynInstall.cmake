# Installation: the library, its headers, a CMake package config
# (find_package(kynbasepack)) and a pkg-config file.
include(CMakePackageConfigHelpers)

install(TARGETS kynbasepack EXPORT kynbasepackTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(EXPORT kynbasepackTargets NAMESPACE kyn::
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/kynbasepack)

# The packages the modules found, so that the library's link dependencies
# resolve in the consumer too.
get_property(kyn_packages GLOBAL PROPERTY KYN_PACKAGES)
list(REMOVE_DUPLICATES kyn_packages)
set(KYN_FIND_DEPENDENCIES "")
foreach(pkg IN LISTS kyn_packages)
  string(APPEND KYN_FIND_DEPENDENCIES "find_dependency(${pkg})\n")
endforeach()
configure_package_config_file(cmake/kynbasepackConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/kynbasepackConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/kynbasepack)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/kynbasepackConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${PROJECT_SOURCE_DIR}/cmake/FindGIO.cmake
  ${PROJECT_SOURCE_DIR}/cmake/FindCairo.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/kynbasepackConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/kynbasepackConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/kynbasepack)

get_property(kyn_pkgconfig GLOBAL PROPERTY KYN_PKGCONFIG)
list(REMOVE_DUPLICATES kyn_pkgconfig)
list(JOIN kyn_pkgconfig " " KYN_PKGCONFIG_REQUIRES)
configure_file(cmake/kynbasepack.pc.in ${CMAKE_CURRENT_BINARY_DIR}/kynbasepack.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/kynbasepack.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

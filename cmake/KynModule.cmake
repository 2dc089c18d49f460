# One library target per module.
#
#   kyn_add_module(NAME
#     [DEPS module ...]        modules this one uses (their headers become visible)
#     [LIBS target ...]        external libraries the module's sources use
#     [PACKAGES "Pkg ..." ...] find_package() arguments that provide LIBS; also
#                              written into the installed package configuration
#     [PKGCONFIG name ...]     pkg-config names of LIBS, for `pkg-config --static`
#     [TEST_LIBS target ...])  extra libraries of the module's tests
#
# Called from the module's own folder, which holds include/ (public headers),
# src/*.cpp and tests/*.cpp, and may hold private/: headers that the module's
# sources and tests share but that are not installed (included by their full
# name, like public ones). It defines the static library kyn_NAME (alias
# kyn::NAME) whose include path exposes only the module's own headers and those
# of DEPS, so that a header of a module it does not depend on cannot be
# included. The module's objects also go into the one installed library,
# kynbasepack (see the top-level CMakeLists.txt). Tests become test_NAME, linked
# against kyn::NAME only.
function(kyn_add_module name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "DEPS;LIBS;PACKAGES;PKGCONFIG;TEST_LIBS")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "kyn_add_module(${name}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  set(target kyn_${name})

  foreach(pkg IN LISTS arg_PACKAGES)
    separate_arguments(pkg_args UNIX_COMMAND "${pkg}")
    find_package(${pkg_args} REQUIRED)
    set_property(GLOBAL APPEND PROPERTY KYN_PACKAGES "${pkg}")
  endforeach()
  set_property(GLOBAL APPEND PROPERTY KYN_PKGCONFIG ${arg_PKGCONFIG})
  # The aggregate library, the tool and the tests link these too, from other
  # folders.
  foreach(lib IN LISTS arg_LIBS arg_TEST_LIBS)
    if(TARGET ${lib})
      get_target_property(imported ${lib} IMPORTED)
      get_target_property(global ${lib} IMPORTED_GLOBAL)
      if(imported AND NOT global)
        set_target_properties(${lib} PROPERTIES IMPORTED_GLOBAL TRUE)
      endif()
    endif()
  endforeach()

  foreach(dep IN LISTS arg_DEPS)
    if(NOT TARGET kyn_${dep})
      message(FATAL_ERROR "kyn_add_module(${name}): module ${dep} must be added before it")
    endif()
  endforeach()
  list(TRANSFORM arg_DEPS PREPEND kyn_ OUTPUT_VARIABLE dep_targets)

  file(GLOB sources CONFIGURE_DEPENDS ${dir}/src/*.cpp)
  add_library(${target} STATIC ${sources})
  add_library(kyn::${name} ALIAS ${target})
  kyn_set_warnings(${target})
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${dir}/include>)
  set(private_dir "")
  if(IS_DIRECTORY ${dir}/private)
    set(private_dir ${dir}/private)
    target_include_directories(${target} PRIVATE ${private_dir})
  endif()
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_link_libraries(${target} PUBLIC ${dep_targets} PRIVATE ${arg_LIBS})
  set_property(GLOBAL APPEND PROPERTY KYN_MODULES ${name})
  set_property(GLOBAL APPEND PROPERTY KYN_MODULE_LIBS ${arg_LIBS})
  set_property(GLOBAL APPEND PROPERTY KYN_MODULE_INCLUDE_DIRS ${dir}/include)
  install(DIRECTORY ${dir}/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

  file(GLOB tests CONFIGURE_DEPENDS ${dir}/tests/*.cpp)
  if(KYN_BUILD_TESTS AND tests)
    add_executable(test_${name} ${tests})
    kyn_set_warnings(test_${name})
    target_link_libraries(test_${name} PRIVATE ${target} ${arg_TEST_LIBS}
      kyn::testsupport GTest::gtest_main GTest::gmock)
    target_include_directories(test_${name} PRIVATE ${private_dir})
    target_compile_definitions(test_${name} PRIVATE KYN_TEST_DATA_DIR="${dir}/tests/data")
    gtest_discover_tests(test_${name} DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} PROPERTIES TIMEOUT 300)
  endif()
endfunction()

# The installed library: every module's objects in one file, with the include
# folders of all modules and the top-level umbrella header.
function(kyn_add_library name)
  get_property(modules GLOBAL PROPERTY KYN_MODULES)
  get_property(libs GLOBAL PROPERTY KYN_MODULE_LIBS)
  get_property(include_dirs GLOBAL PROPERTY KYN_MODULE_INCLUDE_DIRS)
  list(REMOVE_DUPLICATES libs)
  add_library(${name})
  add_library(kyn::${name} ALIAS ${name})
  foreach(mod IN LISTS modules)
    target_sources(${name} PRIVATE $<TARGET_OBJECTS:kyn_${mod}>)
  endforeach()
  foreach(inc IN LISTS include_dirs)
    target_include_directories(${name} PUBLIC $<BUILD_INTERFACE:${inc}>)
  endforeach()
  target_include_directories(${name} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  target_link_libraries(${name} PRIVATE ${libs})
  target_compile_features(${name} PUBLIC cxx_std_20)
  set_target_properties(${name} PROPERTIES LINKER_LANGUAGE CXX
    VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
endfunction()

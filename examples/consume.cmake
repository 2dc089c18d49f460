# Script run by the install_and_consume test: the consumer example is built
# against the installed library through find_package and pkg-config, and
# against the source tree through add_subdirectory.
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed: ${ARGN}\n${out}\n${err}")
  endif()
  set(last_output "${out}" PARENT_SCOPE)
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

# 1. find_package(kynbasepack)
run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/build -G ${GENERATOR}
    -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_PREFIX_PATH=${prefix})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
run(${WORK_DIR}/build/consumer)
if(NOT last_output MATCHES "kynbasepack works")
  message(FATAL_ERROR "unexpected output: ${last_output}")
endif()

# 2. pkg-config
set(ENV{PKG_CONFIG_PATH} ${prefix}/lib/pkgconfig:${prefix}/lib64/pkgconfig)
execute_process(COMMAND pkg-config --static --cflags --libs kynbasepack
  RESULT_VARIABLE rc OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "pkg-config does not know kynbasepack")
endif()
separate_arguments(flags UNIX_COMMAND "${flags}")
run(${CXX} ${SOURCE_DIR}/main.cpp -o ${WORK_DIR}/consumer_pc ${flags})
run(${WORK_DIR}/consumer_pc)
if(NOT last_output MATCHES "kynbasepack works")
  message(FATAL_ERROR "unexpected output: ${last_output}")
endif()

# 3. add_subdirectory of the source tree, building only what the consumer needs
# (with the flags of the main build, so that a compiler cache can serve it)
string(TOUPPER "${BUILD_TYPE}" BUILD_TYPE_UPPER)
run(${CMAKE_COMMAND} -S ${SUBDIR_SOURCE_DIR} -B ${WORK_DIR}/subdir -G ${GENERATOR}
    -DCMAKE_CXX_COMPILER=${CXX} -DKYN_SOURCE_DIR=${PROJECT_DIR}
    -DCMAKE_BUILD_TYPE=${BUILD_TYPE} "-DCMAKE_CXX_FLAGS_${BUILD_TYPE_UPPER}=${BUILD_TYPE_FLAGS}"
    -DKYN_WERROR=${WERROR} -DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/subdir --target consumer)
run(${WORK_DIR}/subdir/consumer)
if(NOT last_output MATCHES "kynbasepack works")
  message(FATAL_ERROR "unexpected output: ${last_output}")
endif()

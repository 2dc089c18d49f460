# Script run by the public_headers test; it checks the headers that are
# installed:
#  - every header in INCLUDE_DIRS (the include folders of kynbasepack) is
#    reached from kyn/kyn.h, directly or through other headers, as the
#    compiler sees it (-M lists every file an inclusion opens);
#  - no header in INCLUDE_DIRS or OTHER_DIRS (those of the libraries beside
#    it) opens a namespace whose name ends in "detail": what is installed is
#    interface, and helpers the interface does not need stay in the sources.
# Lists are given with "|" between their items.
cmake_minimum_required(VERSION 3.21)
string(REPLACE "|" ";" include_dirs "${INCLUDE_DIRS}")
string(REPLACE "|" ";" other_dirs "${OTHER_DIRS}")

set(flags -std=c++20)
set(umbrella "")
foreach(dir IN LISTS include_dirs)
  list(APPEND flags -I${dir})
  if(EXISTS ${dir}/kyn/kyn.h)
    set(umbrella ${dir}/kyn/kyn.h)
  endif()
endforeach()
if(NOT umbrella)
  message(FATAL_ERROR "kyn/kyn.h is in none of ${include_dirs}")
endif()

execute_process(COMMAND ${CXX} ${flags} -x c++ -M -MT deps ${umbrella}
  RESULT_VARIABLE rc OUTPUT_VARIABLE deps ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "kyn/kyn.h does not preprocess:\n${err}")
endif()
string(REPLACE "\\\n" " " deps "${deps}")
string(REGEX REPLACE "^deps:" "" deps "${deps}")
separate_arguments(deps UNIX_COMMAND "${deps}")
set(reached "")
foreach(file IN LISTS deps)
  file(REAL_PATH ${file} real)
  list(APPEND reached ${real})
endforeach()

set(problems "")
foreach(dir IN LISTS include_dirs other_dirs)
  file(GLOB_RECURSE headers RELATIVE ${dir} ${dir}/*.h)
  foreach(header IN LISTS headers)
    file(REAL_PATH ${dir}/${header} real)
    if(dir IN_LIST include_dirs AND NOT real IN_LIST reached)
      string(APPEND problems "  ${header}: not reached from kyn/kyn.h\n")
    endif()
    file(STRINGS ${dir}/${header} detail REGEX "namespace[ \t]+([A-Za-z0-9_]+::)*[A-Za-z0-9_]*detail[ \t]*[{]?")
    if(detail)
      string(APPEND problems "  ${header}: opens a detail namespace\n")
    endif()
  endforeach()
endforeach()
if(problems)
  message(FATAL_ERROR "installed headers:\n${problems}")
endif()
list(LENGTH reached count)
message(STATUS "kyn/kyn.h reaches every installed header (${count} files opened)")

# cmake -DLIBRARY=<libkxHttps.so> -P CheckExports.cmake
# Fails unless the dynamic symbols the library defines are exactly its three
# entry points.
execute_process(COMMAND nm -D -C --defined-only ${LIBRARY}
                OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${out}")
set(found "")
foreach(line ${lines})
  if(line STREQUAL "")
    continue()
  endif()
  # "<address> <type> <name>"
  string(REGEX REPLACE "^[0-9a-fA-F]+ [A-Za-z] " "" name "${line}")
  string(REGEX REPLACE "\\(.*$" "" name "${name}")
  list(APPEND found "${name}")
endforeach()
list(SORT found)
set(expected "kxHttp::CreateObject;kxHttp::FreeObject;kxHttp::InitInterface")
if(NOT found STREQUAL expected)
  message(FATAL_ERROR "exported symbols: ${found}\nexpected only: ${expected}\n${out}")
endif()
message(STATUS "exports: ${found}")

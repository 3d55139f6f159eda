# tovrel_add_qtest(<name> SOURCES <files...> [LIBS <targets...>] [TIMEOUT <s>] [LABELS <l...>])
# Builds one QtTest executable and registers it with CTest. Every test links
# the shared test support (school server launcher, temporary program folders).
# Tests labelled "threads" are also run by ./test in a thread-sanitizer build.
function(tovrel_add_qtest name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt5::Test tovrel_testsupport ${T_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  # The programs' font rule (vdgui/fonts/fonts.conf, copied beside them).
  set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "FONTCONFIG_FILE=${CMAKE_BINARY_DIR}/bin/fonts/fonts.conf")
  if(TARGET vdgui_fonts)
    add_dependencies(${name} vdgui_fonts)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
  if(ENABLE_TSAN)
    # Debian's Qt is not built with the sanitizer: what happens inside it is suppressed.
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT
      "TSAN_OPTIONS=halt_on_error=1 second_deadlock_stack=1 suppressions=${CMAKE_SOURCE_DIR}/tests/tsan.supp")
  endif()
endfunction()

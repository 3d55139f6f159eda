# tovrel_add_qtest(<name> SOURCES <files...> [LIBS <targets...>] [TIMEOUT <s>] [COST <n>] [LABELS <l...>] [OWN_DISPLAY]
#                  [LSAN_EXTRA <file>])
# Builds one QtTest executable and registers it with CTest. Every test links
# the shared test support (school server launcher, temporary program folders).
# Tests labelled "threads" are also run by ./test in a thread-sanitizer build.
# OWN_DISPLAY: the suite's result depends on what the display shows (tray,
# window searches and clicks, grabs, input focus, key grabs), so it runs on a
# private Xvfb that cmake/own-display.sh starts and stops.
# LSAN_EXTRA: leak suppressions for this suite only, on top of tests/lsan.supp.
function(tovrel_add_qtest name)
  cmake_parse_arguments(T "OWN_DISPLAY" "TIMEOUT;COST;LSAN_EXTRA" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt5::Test tovrel_testsupport ${T_LIBS})
  if(T_OWN_DISPLAY)
    add_test(NAME ${name} COMMAND sh ${CMAKE_SOURCE_DIR}/cmake/own-display.sh $<TARGET_FILE:${name}>)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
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
  # A long suite sets COST, so that CTest starts it first even on a fresh
  # clone without timings, and a TIMEOUT above the default 300 s.
  if(T_COST)
    set_tests_properties(${name} PROPERTIES COST ${T_COST})
  endif()
  # Folders of its own before main (TestEnv::prepareProcess).
  target_link_libraries(${name} PRIVATE tovrel_testenv_init)
  if(ENABLE_TSAN)
    # Debian's Qt is not built with the sanitizer: what happens inside it is suppressed.
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT
      "TSAN_OPTIONS=halt_on_error=1 second_deadlock_stack=1 suppressions=${CMAKE_SOURCE_DIR}/tests/tsan.supp")
  endif()
  if(ENABLE_ASAN)
    # The same for the memory that Debian's Qt keeps until exit; the programs
    # a test starts inherit the options.
    set(suppressions ${CMAKE_SOURCE_DIR}/tests/lsan.supp)
    if(T_LSAN_EXTRA)
      # The sanitizer reads one file: both in one, made again when either
      # changes and written only when its text does, as the build's other
      # generated files.
      file(READ ${suppressions} common)
      file(READ ${T_LSAN_EXTRA} extra)
      set(suppressions ${CMAKE_CURRENT_BINARY_DIR}/${name}-lsan.supp)
      file(CONFIGURE OUTPUT ${suppressions} CONTENT "${common}${extra}" @ONLY)
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
        ${CMAKE_SOURCE_DIR}/tests/lsan.supp ${T_LSAN_EXTRA})
    endif()
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT
      "LSAN_OPTIONS=suppressions=${suppressions} print_suppressions=0"
      "UBSAN_OPTIONS=print_stacktrace=1")
  endif()
endfunction()

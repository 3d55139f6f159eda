tovrel_add_qtest(tst_crashreporter SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_crashreporter.cpp LIBS platform_crash)
if(ENABLE_ASAN)
  # The address sanitizer gives every thread an alternate signal stack of its
  # own; the suite checks that a new thread has none until it is prepared.
  set_property(TEST tst_crashreporter APPEND PROPERTY ENVIRONMENT "ASAN_OPTIONS=use_sigaltstack=0")
endif()

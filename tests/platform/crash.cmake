tovrel_add_qtest(tst_crashreporter SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_crashreporter.cpp LIBS platform_crash)

tovrel_add_qtest(tst_xlog SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_xlog.cpp LIBS platform_xlog)

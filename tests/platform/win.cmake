tovrel_add_qtest(tst_privateprofile SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_privateprofile.cpp LIBS platform_win)

find_package(LibArchive 3.6 REQUIRED)
tovrel_add_qtest(tst_archive SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_archive.cpp ${CMAKE_CURRENT_LIST_DIR}/ZipFixture.h
                 LIBS platform_archive LibArchive::LibArchive LABELS threads)

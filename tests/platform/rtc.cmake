# The RTC layer on a private sound server, run from a temporary copy of the
# suite so that its config/interface.ini is its own.
tovrel_add_qtest(tst_rtclayer SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_rtclayer.cpp LIBS platform_rtc Qt5::Gui
                 LABELS threads)
# The library exports the factory and nothing else.
add_test(NAME rtc_exports
         COMMAND ${CMAKE_COMMAND} -DLIBRARY=$<TARGET_FILE:tovrelrtc> -P ${CMAKE_CURRENT_LIST_DIR}/rtc_exports.cmake-script)
# The layer's event loop on its own, built from its source.
tovrel_add_qtest(tst_rtceventloop SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_rtceventloop.cpp
                 ${PROJECT_SOURCE_DIR}/platform/rtc/src/EventLoop.cpp LIBS Qt5::Core Threads::Threads LABELS threads)
target_include_directories(tst_rtceventloop PRIVATE ${PROJECT_SOURCE_DIR}/platform/rtc/src)

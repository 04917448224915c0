gridlark_add_bench(preferences_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/preferences_window.cpp
                   LIBS preferences commands)

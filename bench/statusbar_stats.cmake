gridlark_add_bench(statusbar_stats SOURCES ${CMAKE_CURRENT_LIST_DIR}/statusbar_stats.cpp LIBS model)

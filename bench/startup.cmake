gridlark_add_bench(startup SOURCES ${CMAKE_CURRENT_LIST_DIR}/startup.cpp LIBS app startup window resources)

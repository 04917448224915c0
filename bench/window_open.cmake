gridlark_add_bench(window_open SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_open.cpp LIBS window resources)

gridlark_add_bench(window_context SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_context.cpp LIBS window)

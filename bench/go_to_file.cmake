gridlark_add_bench(go_to_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/go_to_file.cpp LIBS window)

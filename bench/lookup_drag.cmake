gridlark_add_bench(lookup_drag SOURCES ${CMAKE_CURRENT_LIST_DIR}/lookup_drag.cpp LIBS window)

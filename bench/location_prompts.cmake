gridlark_add_bench(location_prompts SOURCES ${CMAKE_CURRENT_LIST_DIR}/location_prompts.cpp LIBS window)

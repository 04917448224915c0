gridlark_add_bench(value_prompts SOURCES ${CMAKE_CURRENT_LIST_DIR}/value_prompts.cpp LIBS window)

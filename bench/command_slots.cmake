gridlark_add_bench(command_slots SOURCES ${CMAKE_CURRENT_LIST_DIR}/command_slots.cpp LIBS window)

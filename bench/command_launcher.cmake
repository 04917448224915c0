gridlark_add_bench(command_launcher SOURCES ${CMAKE_CURRENT_LIST_DIR}/command_launcher.cpp LIBS window)

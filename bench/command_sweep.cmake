gridlark_add_bench(command_sweep SOURCES ${CMAKE_CURRENT_LIST_DIR}/command_sweep.cpp LIBS window)
# The program's own object that receives the links its steps open.
set_target_properties(command_sweep PROPERTIES AUTOMOC ON)

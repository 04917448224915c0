gridlark_add_bench(commands_populate SOURCES ${CMAKE_CURRENT_LIST_DIR}/commands_populate.cpp LIBS commands)

gridlark_add_bench(import SOURCES ${CMAKE_CURRENT_LIST_DIR}/import.cpp LIBS import)

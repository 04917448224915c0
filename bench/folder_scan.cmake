gridlark_add_bench(folder_scan SOURCES ${CMAKE_CURRENT_LIST_DIR}/folder_scan.cpp LIBS panels resources)

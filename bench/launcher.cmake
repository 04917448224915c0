gridlark_add_bench(launcher SOURCES ${CMAKE_CURRENT_LIST_DIR}/launcher.cpp LIBS launcher commands)

gridlark_add_bench(model_sort SOURCES ${CMAKE_CURRENT_LIST_DIR}/model_sort.cpp LIBS model)

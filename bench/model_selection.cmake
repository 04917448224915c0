gridlark_add_bench(bench_model_selection SOURCES ${CMAKE_CURRENT_LIST_DIR}/model_selection.cpp LIBS model)

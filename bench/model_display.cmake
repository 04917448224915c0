gridlark_add_bench(model_display SOURCES ${CMAKE_CURRENT_LIST_DIR}/model_display.cpp LIBS model)

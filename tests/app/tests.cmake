# Applies the application style sheet to the program's own widget classes.
gridlark_add_test(tst_app_stylesheet SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_stylesheet.cpp
                  LIBS app resources view launcher window panels preferences import analysis pivot print GUI)

# The parts of the application shell that need no window.
foreach(area commandline configfile singleinstance startupfiles windowgeometry)
  gridlark_add_test(tst_app_${area} SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_${area}.cpp LIBS app)
endforeach()

# A second real process for the single-instance test: it becomes the primary
# instance and prints each message it receives, or sends its own command line.
add_executable(gridlark_instance_helper ${CMAKE_CURRENT_LIST_DIR}/instancehelper.cpp)
gridlark_target_defaults(gridlark_instance_helper)
gridlark_use_pch(gridlark_instance_helper)
target_link_libraries(gridlark_instance_helper PRIVATE gridlark_app)
add_dependencies(tst_app_singleinstance gridlark_instance_helper)

# The application object with real main windows; its table of starts runs
# the test program itself once per start.
gridlark_add_test(tst_app_application SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_application.cpp
                  LIBS shell app window resources GUI)

# The program itself, started twice.
gridlark_add_test(tst_app_twoprocesses SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_twoprocesses.cpp GUI)
target_compile_definitions(tst_app_twoprocesses PRIVATE GRIDLARK_PROGRAM="$<TARGET_FILE:Gridlark>")
add_dependencies(tst_app_twoprocesses Gridlark)

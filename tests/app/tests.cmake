# Applies the application style sheet to the program's own widget classes.
gridlark_add_test(tst_app_stylesheet SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_stylesheet.cpp
                  LIBS startup resources view launcher window panels preferences import analysis pivot print GUI)

# The parts of the application shell that need no window (src/startup).
foreach(area commandline configfile startupfiles windowgeometry)
  gridlark_add_test(tst_app_${area} SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_${area}.cpp LIBS startup)
endforeach()
gridlark_add_test(tst_app_singleinstance SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_singleinstance.cpp LIBS startup
                  QT Network)

# A second real process for the single-instance test: it becomes the primary
# instance and prints each message it receives, or sends its own command line.
gridlark_add_program(gridlark_instance_helper SOURCES ${CMAKE_CURRENT_LIST_DIR}/instancehelper.cpp LIBS startup)
add_dependencies(tst_app_singleinstance gridlark_instance_helper)

# The application object with real main windows; its table of starts runs
# the test program itself once per start.
# Network: its starts' update requests must stay on this machine.
gridlark_add_test(tst_app_application SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_application.cpp
                  LIBS app startup window resources GUI QT Network)

# The program itself, started twice.
gridlark_add_test(tst_app_twoprocesses SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_twoprocesses.cpp GUI)
target_compile_definitions(tst_app_twoprocesses PRIVATE GRIDLARK_PROGRAM="$<TARGET_FILE:Gridlark>")
add_dependencies(tst_app_twoprocesses Gridlark)

# The update server's requests against a loopback server of the test.
gridlark_add_test(tst_app_updatecheck SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_updatecheck.cpp LIBS startup
                  QT Network)

# The terminal and the file manager, with fake terminals on the PATH.
gridlark_add_test(tst_app_terminal SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_terminal.cpp LIBS startup)

# The About, changelog and tutorial windows with their documents; again on a
# screen of 120 logical DPI, where the fonts scale by 1.25.
gridlark_add_test(tst_app_shellwindows SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_shellwindows.cpp
                  LIBS startup resources GUI)
gridlark_add_test_rerun(tst_app_shellwindows tst_app_shellwindows_120dpi QT_ENABLE_HIGHDPI_SCALING=0
                        "QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_CURRENT_LIST_DIR}/data/screen-120dpi.json")

# The application's update notices, terminal and file-manager requests, About
# window and tutorial windows, with a loopback update server.
gridlark_add_test(tst_app_appshell SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_appshell.cpp
                  LIBS app startup window resources GUI QT Network)

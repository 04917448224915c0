gridlark_add_folder_tests(window GUI STANDALONE undosequences)
# The random sequences of steps run in two processes, each on seeds of its
# own (tst_window_undosequences itself from seed 0).
gridlark_register_test(tst_window_undosequences_more ${CMAKE_CURRENT_LIST_DIR} TRUE
                       tst_window_undosequences randomSequences)
set_property(TEST tst_window_undosequences_more APPEND PROPERTY ENVIRONMENT "GRIDLARK_UNDO_FIRST_SEED=1000000")

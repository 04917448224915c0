gridlark_add_folder_tests(window GUI STANDALONE undosequences)

# Random sequences of steps, undone and redone, on fixed seeds: two
# processes of 100 sequences each, so that they share the cores with the
# rest of the suite. scripts/fuzz runs them on new seeds.
foreach(part 0 1)
  math(EXPR first "${part} * 100")
  set(name tst_window_undosequences_random${part})
  gridlark_register_test(${name} ${CMAKE_SOURCE_DIR}/tests/window GUI tst_window_undosequences randomSequences)
  set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "GRIDLARK_UNDO_FIRST_SEED=${first};GRIDLARK_UNDO_SEQUENCES=100")
endforeach()

gridlark_add_folder_tests(view GUI)

# These tests measure a step's peak after earlier steps of the same process.
# A large step builds on a thread of its own (a paste reads its cells there,
# a write of many cells builds its rows there), which with a heap for each
# thread takes the heap an earlier step's thread left, whose free top no
# trim gives back: the peak then measures a third of what the step takes, or
# nothing. With one heap for all threads the trim before each measure gives
# it back, as in the memory sweep of the benchmarks.
foreach(test tst_view_clipboardops tst_view_manycells)
  set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "MALLOC_ARENA_MAX=1")
endforeach()

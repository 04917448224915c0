gridlark_add_folder_tests(view GUI)

# The paste tests measure each paste's peak after earlier pastes of the same
# process. A paste reads its cells on a thread of its own, which with a heap
# for each thread takes the heap an earlier paste's thread left, whose free
# top no trim gives back: the peak then measures a third of what the paste
# takes. With one heap for all threads the trim before each measure gives it
# back, as in the memory sweep of the benchmarks.
set_property(TEST tst_view_clipboardops APPEND PROPERTY ENVIRONMENT "MALLOC_ARENA_MAX=1")

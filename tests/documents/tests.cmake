gridlark_add_folder_tests(documents)

# The document trees own and free their items: under the sanitizers these
# tests run once more with leak detection on.
if(GRIDLARK_SANITIZE)
  foreach(area IN ITEMS jsoncontainer jsonwriter xmlcontainer)
    gridlark_add_test_rerun(tst_documents_${area} tst_documents_${area}_leaks ASAN_OPTIONS=detect_leaks=1)
  endforeach()
endif()

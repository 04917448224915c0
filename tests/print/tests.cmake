# The page plan needs no widgets; the printer and the preview paint, and the
# preview loads the navigation icons; the dialog also asks through message
# boxes and the file dialog helper (answered in the tests).
gridlark_add_test(tst_print_pageplan SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_pageplan.cpp LIBS print)
foreach(area tableprinter printpreview printdialog)
  gridlark_add_test(tst_print_${area} SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_${area}.cpp LIBS print resources GUI)
endforeach()

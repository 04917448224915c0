# The settings record and the page plan need no widgets; the printer and the
# preview paint, and the preview loads the navigation icons.
foreach(area printsettings pageplan)
  gridlark_add_test(tst_print_${area} SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_${area}.cpp LIBS print)
endforeach()
foreach(area tableprinter printpreview)
  gridlark_add_test(tst_print_${area} SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_${area}.cpp LIBS print resources GUI)
endforeach()

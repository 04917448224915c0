gridlark_add_folder_tests(core)

# gridlark_add_test_rerun(<test> <name> <VAR=value>...)
# Runs an existing test program once more with some environment variables
# changed, for results that depend on the locale or the time zone.
function(gridlark_add_test_rerun test name)
  get_test_property(${test} ENVIRONMENT environment)
  get_test_property(${test} LABELS labels)
  foreach(assignment IN LISTS ARGN)
    string(REGEX REPLACE "=.*" "" variable "${assignment}")
    list(FILTER environment EXCLUDE REGEX "^${variable}=")
    list(APPEND environment "${assignment}")
  endforeach()
  add_test(NAME ${name} COMMAND ${test})
  set_tests_properties(${name} PROPERTIES LABELS "${labels}" TIMEOUT 300 ENVIRONMENT "${environment}")
endfunction()

# The number functions read the system locale once per process.
gridlark_add_test_rerun(tst_core_numbertext tst_core_numbertext_comma_decimal GRIDLARK_TEST_LOCALE=de_DE.UTF-8)
# Local date/time values depend on the time zone; Berlin has daylight saving.
gridlark_add_test_rerun(tst_core_datetext tst_core_datetext_berlin GRIDLARK_TEST_TIME_ZONE=Europe/Berlin)

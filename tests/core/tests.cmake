# Colours, dates and numbers set up their process before the application starts.
gridlark_add_folder_tests(core STANDALONE colors datetext numbertext)

# The number functions read the system locale once per process.
gridlark_add_test_rerun(tst_core_numbertext tst_core_numbertext_comma_decimal GRIDLARK_TEST_LOCALE=de_DE.UTF-8)
# Local date/time values depend on the time zone; Berlin has daylight saving.
gridlark_add_test_rerun(tst_core_datetext tst_core_datetext_berlin GRIDLARK_TEST_TIME_ZONE=Europe/Berlin)

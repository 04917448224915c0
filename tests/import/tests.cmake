gridlark_add_folder_tests(import STANDALONE importdownload)

# The download test runs its own web server on the loopback interface: it
# needs Qt Network, whose definitions the shared precompiled header lacks.
target_link_libraries(tst_import_importdownload PRIVATE Qt6::Network)
set_target_properties(tst_import_importdownload PROPERTIES DISABLE_PRECOMPILE_HEADERS ON)

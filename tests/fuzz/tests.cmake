# The fuzz targets as a library, so that the regression test and the libFuzzer
# programs run the same code.
file(GLOB fuzz_target_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/fuzztargets*.cpp)
add_library(gridlark_fuzztargets STATIC ${fuzz_target_sources} ${CMAKE_CURRENT_LIST_DIR}/fuzztargets.h)
gridlark_target_defaults(gridlark_fuzztargets)
gridlark_use_pch(gridlark_fuzztargets)
target_include_directories(gridlark_fuzztargets PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(gridlark_fuzztargets PUBLIC gridlark_core gridlark_storage gridlark_model)

gridlark_add_test(tst_fuzz_regressions SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_regressions.cpp LIBS fuzztargets)

# libFuzzer programs, one per target: fuzz_<target> in build-fuzz/tests/.
if(GRIDLARK_FUZZ)
  foreach(target editable_load readonly_read containers_agree pasted_tables filter_expression number_text
                 date_text location_texts column_lists clipboard_cells)
    add_executable(fuzz_${target} ${CMAKE_CURRENT_LIST_DIR}/fuzzmain.cpp)
    gridlark_target_defaults(fuzz_${target})
    gridlark_use_pch(fuzz_${target})
    target_compile_definitions(fuzz_${target} PRIVATE GRIDLARK_FUZZ_TARGET="${target}")
    target_link_libraries(fuzz_${target} PRIVATE gridlark_fuzztargets)
    target_link_options(fuzz_${target} PRIVATE -fsanitize=fuzzer)
  endforeach()
endif()

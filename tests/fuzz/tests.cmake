# The fuzz targets as a library, so that the regression test and the libFuzzer
# programs run the same code.
file(GLOB fuzz_target_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/fuzztargets*.cpp)
add_library(gridlark_fuzztargets STATIC ${fuzz_target_sources} ${CMAKE_CURRENT_LIST_DIR}/fuzztargets.h)
# Everything the targets read is below the widgets: the data set.
gridlark_target_defaults(gridlark_fuzztargets data)
gridlark_use_pch(gridlark_fuzztargets)
target_include_directories(gridlark_fuzztargets PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(gridlark_fuzztargets PUBLIC gridlark_core gridlark_storage gridlark_model gridlark_documents)

# The table of targets in fuzztargets.cpp is the one list of them: each row
# {"name", function, "seed folder", writesFiles} gives a libFuzzer program
# here and a line "name seed-folder" in fuzz-targets.txt, which scripts/fuzz
# and the timed run of scripts/test read. The regression test checks that
# this list and the table agree, so a row this pattern misses cannot go
# unnoticed.
set(fuzz_table_source ${CMAKE_CURRENT_LIST_DIR}/fuzztargets.cpp)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${fuzz_table_source})
file(STRINGS ${fuzz_table_source} fuzz_table_rows REGEX "^ *{\"[a-z0-9_]+\", *[A-Za-z0-9_]+, *\"[a-z0-9_]+\"")
set(fuzz_targets "")
set(fuzz_target_lines "")
foreach(row IN LISTS fuzz_table_rows)
  string(REGEX MATCH "^ *{\"([a-z0-9_]+)\", *[A-Za-z0-9_]+, *\"([a-z0-9_]+)\"" unused "${row}")
  list(APPEND fuzz_targets ${CMAKE_MATCH_1})
  string(APPEND fuzz_target_lines "${CMAKE_MATCH_1} ${CMAKE_MATCH_2}\n")
endforeach()
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/tests/fuzz-targets.txt CONTENT "${fuzz_target_lines}")

gridlark_add_test(tst_fuzz_regressions SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_regressions.cpp LIBS fuzztargets)
string(JOIN " " fuzz_target_names ${fuzz_targets})
target_compile_definitions(tst_fuzz_regressions PRIVATE GRIDLARK_FUZZ_TARGET_NAMES="${fuzz_target_names}")

gridlark_add_test(tst_fuzz_hostilefiles SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_hostilefiles.cpp LIBS storage)

# libFuzzer programs, one per target: fuzz_<target> in build-fuzz/tests/, all
# built by the target fuzz_programs.
if(GRIDLARK_FUZZ)
  add_custom_target(fuzz_programs)
  foreach(target IN LISTS fuzz_targets)
    gridlark_add_program(fuzz_${target} SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzzmain.cpp LIBS fuzztargets)
    target_compile_definitions(fuzz_${target} PRIVATE GRIDLARK_FUZZ_TARGET="${target}")
    target_link_options(fuzz_${target} PRIVATE -fsanitize=fuzzer)
    add_dependencies(fuzz_programs fuzz_${target})
  endforeach()
endif()

# Build helpers shared by every folder.
#
# Qt module sets. A target links the smallest set that covers what it uses,
# and each set has one precompiled header for the libraries and one for the
# tests (a precompiled header only serves code compiled with the same modules'
# definitions and the same flags):
#   data     Core, Gui and Core5Compat: the layers that hold, read, write and
#            change tables (core, settings, storage, model, undo)
#   widgets  data and Widgets: every layer that shows something
# A library that needs a further module links it privately (the
# single-instance channel's Network), so that its users keep their set.
set(GRIDLARK_QT_data Qt6::Core Qt6::Gui Qt6::Core5Compat)
set(GRIDLARK_QT_widgets ${GRIDLARK_QT_data} Qt6::Widgets)
set(GRIDLARK_QT_SETS data widgets)

# Compile and link flags every target shares, without any Qt module.
function(gridlark_compile_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  if(GRIDLARK_SANITIZE)
    target_compile_options(${target} PUBLIC -fsanitize=address,undefined -fno-omit-frame-pointer
                           -fno-sanitize-recover=undefined)
    target_link_options(${target} PUBLIC -fsanitize=address,undefined)
  endif()
  if(GRIDLARK_TSAN)
    target_compile_options(${target} PUBLIC -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(${target} PUBLIC -fsanitize=thread)
  endif()
  if(GRIDLARK_FUZZ)
    # Coverage for libFuzzer in every library; only the fuzz programs link
    # libFuzzer's main.
    target_compile_options(${target} PUBLIC -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                           -fno-sanitize-recover=undefined)
    target_link_options(${target} PUBLIC -fsanitize=address,undefined)
  endif()
endfunction()

# gridlark_target_defaults(<target> [<set>])
# The shared flags and the Qt modules of <set> (default: data).
function(gridlark_target_defaults target)
  set(set data)
  if(ARGC GREATER 1)
    set(set ${ARGV1})
  endif()
  gridlark_compile_defaults(${target})
  target_link_libraries(${target} PUBLIC ${GRIDLARK_QT_${set}})
  set_target_properties(${target} PROPERTIES GRIDLARK_QT_SET ${set})
endfunction()

# The set that covers every library named (folder names): widgets as soon as
# one of them uses widgets.
function(gridlark_qt_set_of out)
  set(result data)
  foreach(folder IN LISTS ARGN)
    if(TARGET gridlark_${folder})
      get_target_property(folder_set gridlark_${folder} GRIDLARK_QT_SET)
      if(folder_set STREQUAL "widgets")
        set(result widgets)
      endif()
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Test code is compiled at -O1 without debug information: the libraries under
# test keep the build type's flags, and the test programs compile in about half
# the time. The sanitizer build keeps its full debug information for reports.
function(gridlark_test_compile_options target)
  if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo" OR CMAKE_BUILD_TYPE STREQUAL "Release")
    target_compile_options(${target} PRIVATE -O1 -g0)
  endif()
endfunction()

# Called once from the top CMakeLists.txt: gridlark_pch_<set>, the
# precompiled header of each set for libraries, programs and benchmarks.
# cmake/pch_<set>.h says what is in each.
function(gridlark_add_pchs)
  foreach(set IN LISTS GRIDLARK_QT_SETS)
    add_library(gridlark_pch_${set} STATIC ${CMAKE_SOURCE_DIR}/cmake/pch.cpp)
    gridlark_target_defaults(gridlark_pch_${set} ${set})
    target_precompile_headers(gridlark_pch_${set} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch_${set}.h)
  endforeach()
endfunction()

# Called once from tests/CMakeLists.txt: gridlark_test_pch_<set>, the
# precompiled header of each set for tests. It must be made in the tests'
# own folder scope: Qt Test defines QT_TESTCASE_BUILDDIR after the current
# binary folder, and a precompiled header made under another definition is
# silently not used.
function(gridlark_add_test_pchs)
  foreach(set IN LISTS GRIDLARK_QT_SETS)
    add_library(gridlark_test_pch_${set} STATIC ${CMAKE_SOURCE_DIR}/cmake/pch.cpp)
    gridlark_target_defaults(gridlark_test_pch_${set} ${set})
    gridlark_test_compile_options(gridlark_test_pch_${set})
    target_link_libraries(gridlark_test_pch_${set} PUBLIC Qt6::Test)
    target_precompile_headers(gridlark_test_pch_${set} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch_${set}.h
                              <QtTest/QtTest>)
  endforeach()
endfunction()

# gridlark_use_pch(<target>): the library precompiled header of the target's set.
function(gridlark_use_pch target)
  get_target_property(set ${target} GRIDLARK_QT_SET)
  target_precompile_headers(${target} REUSE_FROM gridlark_pch_${set})
endfunction()

# gridlark_add_library(<folder> [WIDGETS] [DEPS <folder>...] [QT <module>...]
#                      SOURCES <file>...)
# Builds the listed sources of the calling folder into the static library
# gridlark_<folder>; the list is explicit, so that adding a file changes this
# folder's CMakeLists.txt and every step that depends on the list reruns.
# Headers are included by file name; a library sees only its own folder and
# the folders of the libraries it depends on. The Qt module set is widgets
# with WIDGETS or when a dependency has it, else data; QT names further Qt
# modules, linked privately. src/CMakeLists.txt checks the layer order.
function(gridlark_add_library folder)
  cmake_parse_arguments(ARG "WIDGETS" "" "DEPS;QT;SOURCES" ${ARGN})
  set(target gridlark_${folder})
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "gridlark_add_library(${folder}) lists no SOURCES")
  endif()
  if(ARG_WIDGETS)
    set(set widgets)
  else()
    gridlark_qt_set_of(set ${ARG_DEPS})
  endif()
  add_library(${target} STATIC ${ARG_SOURCES})
  # moc runs on the files that declare Q_OBJECT, Q_GADGET or Q_NAMESPACE.
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
  if(GRIDLARK_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${GRIDLARK_UNITY_BATCH})
  endif()
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  gridlark_target_defaults(${target} ${set})
  gridlark_use_pch(${target})
  foreach(dep IN LISTS ARG_DEPS)
    target_link_libraries(${target} PUBLIC gridlark_${dep})
  endforeach()
  foreach(module IN LISTS ARG_QT)
    target_link_libraries(${target} PRIVATE Qt6::${module})
  endforeach()
endfunction()

# gridlark_moc_source(<target> <source>)
# A source that declares its own Q_OBJECT class and ends with
# #include "<name>.moc": moc writes that file for it, from the source alone.
function(gridlark_moc_source target source)
  get_filename_component(base ${source} NAME_WE)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/moc/${target})
  add_custom_command(
    OUTPUT ${dir}/${base}.moc
    COMMAND Qt6::moc ${source} -o ${dir}/${base}.moc
    DEPENDS ${source} Qt6::moc
    COMMENT "moc ${base}.cpp"
    VERBATIM)
  target_sources(${target} PRIVATE ${dir}/${base}.moc)
  set_source_files_properties(${dir}/${base}.moc TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
  target_include_directories(${target} PRIVATE ${dir})
endfunction()

# gridlark_test_program(<target> SOURCES <file>... MOC <file>... LIBS <folder>... [QT <module>...] [GUI])
# The executable of one or more tests: Qt Test, the test compile flags and
# precompiled header, tests/common, and the moc output of each MOC file.
function(gridlark_test_program target)
  cmake_parse_arguments(ARG "GUI" "" "SOURCES;MOC;LIBS;QT" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  if(ARG_GUI)
    set(set widgets)
  else()
    gridlark_qt_set_of(set ${ARG_LIBS})
  endif()
  gridlark_target_defaults(${target} ${set})
  target_link_libraries(${target} PRIVATE Qt6::Test)
  foreach(module IN LISTS ARG_QT)
    target_link_libraries(${target} PRIVATE Qt6::${module})
  endforeach()
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/common)
  # Qt Test's headers look at each module's definition (QT_NETWORK_LIB …),
  # so a test with a further module cannot use its set's precompiled header.
  if(NOT ARG_QT)
    target_precompile_headers(${target} REUSE_FROM gridlark_test_pch_${set})
  endif()
  gridlark_test_compile_options(${target})
  foreach(source IN LISTS ARG_MOC)
    gridlark_moc_source(${target} ${source})
  endforeach()
  foreach(lib IN LISTS ARG_LIBS)
    target_link_libraries(${target} PRIVATE gridlark_${lib})
  endforeach()
  if(GRIDLARK_TSAN)
    # Shows ThreadSanitizer the order that the table lock gives (Qt is not
    # built with it); see tests/common/tsanlocks.cpp.
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/tsanlocks.cpp)
    foreach(symbol _ZN14QReadWriteLock11lockForReadEv _ZN14QReadWriteLock12lockForWriteEv
                   _ZN14QReadWriteLock14tryLockForReadEv _ZN14QReadWriteLock14tryLockForReadEi
                   _ZN14QReadWriteLock15tryLockForWriteEv _ZN14QReadWriteLock15tryLockForWriteEi
                   _ZN14QReadWriteLock6unlockEv)
      target_link_options(${target} PRIVATE -Wl,--wrap=${symbol})
    endforeach()
  endif()
endfunction()

# The tests' home folders lie in one short folder private to the user under
# the temporary folder, named after the user id and the build folder, so that
# the paths inside them (the single-instance socket among them) do not grow
# with the path the project was cloned to. The test gridlark_test_homes makes
# them before any test that needs them (a CTest fixture), since the temporary
# folder may have been emptied since the configure step.
if(DEFINED ENV{TMPDIR} AND IS_DIRECTORY "$ENV{TMPDIR}")
  set(gridlark_temp_dir "$ENV{TMPDIR}")
else()
  set(gridlark_temp_dir /tmp)
endif()
execute_process(COMMAND id -u OUTPUT_VARIABLE gridlark_uid OUTPUT_STRIP_TRAILING_WHITESPACE)
string(SHA1 gridlark_build_hash "${CMAKE_BINARY_DIR}")
string(SUBSTRING "${gridlark_build_hash}" 0 10 gridlark_build_hash)
set(GRIDLARK_TEST_HOME_ROOT "${gridlark_temp_dir}/gridlark-tests-${gridlark_uid}-${gridlark_build_hash}")

# gridlark_register_test(<name> <data_dir> <gui> <command>...)
# A CTest entry. It runs on the offscreen platform with its own temporary
# HOME (under GRIDLARK_TEST_HOME_ROOT) and fixed time zone and locale. Tests that do not need widgets carry
# the label "headless" and also run under the sanitizers. The build folder's
# tests/test-programs.txt gets a line "<name> <program>", which scripts/test
# reads to build only the programs that the tests it runs need.
function(gridlark_register_test name data_dir gui)
  set(command ${ARGN})
  add_test(NAME ${name} COMMAND ${command})
  set_property(GLOBAL PROPERTY GRIDLARK_TEST_COMMAND_${name} "${command}")
  list(GET command 0 program)
  set_property(GLOBAL APPEND_STRING PROPERTY GRIDLARK_TEST_PROGRAMS "${name} ${program}\n")
  set(home ${GRIDLARK_TEST_HOME_ROOT}/${name})
  set_property(GLOBAL APPEND PROPERTY GRIDLARK_TEST_HOMES ${name})
  if(gui)
    set(label gui)
  else()
    set(label headless)
  endif()
  set_tests_properties(${name} PROPERTIES
    LABELS ${label}
    TIMEOUT 300
    FIXTURES_REQUIRED gridlark_test_homes
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;HOME=${home};XDG_CONFIG_HOME=${home}/.config;XDG_DATA_HOME=${home}/.local/share;XDG_CACHE_HOME=${home}/.cache;XDG_RUNTIME_DIR=${home}/run;GRIDLARK_TEST_DATA=${data_dir}/data;TZ=UTC;LC_ALL=C.UTF-8;LANG=C.UTF-8;ASAN_OPTIONS=detect_leaks=0;TSAN_OPTIONS=second_deadlock_stack=1:ignore_noninstrumented_modules=1:suppressions=${CMAKE_SOURCE_DIR}/tests/tsan.supp")
endfunction()

# gridlark_add_test(<name> SOURCES <file>... LIBS <folder>... [QT <module>...] [GUI])
# A Qt Test program of its own, registered with CTest under its name. The
# first source holds the test class; moc reads only that file.
function(gridlark_add_test name)
  cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBS;QT" ${ARGN})
  list(GET ARG_SOURCES 0 first_source)
  set(gui_flag "")
  if(ARG_GUI)
    set(gui_flag GUI)
  endif()
  gridlark_test_program(${name} SOURCES ${ARG_SOURCES} MOC ${first_source} LIBS ${ARG_LIBS} QT ${ARG_QT} ${gui_flag})
  get_filename_component(data_dir ${first_source} DIRECTORY)
  gridlark_register_test(${name} ${data_dir} "${ARG_GUI}" ${name})
endfunction()

# gridlark_add_test_rerun(<test> <name> <VAR=value>...)
# Runs an existing test once more with some environment variables changed,
# for results that depend on the locale or the time zone.
function(gridlark_add_test_rerun test name)
  get_test_property(${test} ENVIRONMENT environment)
  get_test_property(${test} LABELS labels)
  get_property(command GLOBAL PROPERTY GRIDLARK_TEST_COMMAND_${test})
  foreach(assignment IN LISTS ARGN)
    string(REGEX REPLACE "=.*" "" variable "${assignment}")
    list(FILTER environment EXCLUDE REGEX "^${variable}=")
    list(APPEND environment "${assignment}")
  endforeach()
  add_test(NAME ${name} COMMAND ${command})
  list(GET command 0 program)
  set_property(GLOBAL APPEND_STRING PROPERTY GRIDLARK_TEST_PROGRAMS "${name} ${program}\n")
  set_tests_properties(${name} PROPERTIES LABELS "${labels}" TIMEOUT 300 FIXTURES_REQUIRED gridlark_test_homes
                       ENVIRONMENT "${environment}")
endfunction()

# Files per batched test program (see gridlark_add_folder_tests).
set(GRIDLARK_TEST_BATCH_SIZE 8 CACHE STRING "Most test files compiled together into one test program")

# gridlark_add_folder_tests(<folder> [LIBS <folder>...] [GUI] [STANDALONE <area>...])
# Adds a CTest entry tst_<folder>_<area> for each tests/<folder>/tst_<area>.cpp,
# linked with the library of <folder> and any further LIBS. The files are
# compiled in batches: up to GRIDLARK_TEST_BATCH_SIZE of them, in name order,
# make one source (tests/common/testbatch.h turns their QTEST_MAIN into a
# registration) and one program, tst_<folder>_batch<k>, whose first argument
# names the test to run. Each test still runs in its own process. Compiling
# them together saves the cost that every translation unit pays for the
# precompiled header and every program for its link; it also means that names
# outside a class must differ between the test files of a batch. A file with
# its own main() is listed under STANDALONE and gets a program of its own.
function(gridlark_add_folder_tests folder)
  cmake_parse_arguments(ARG "GUI" "" "LIBS;STANDALONE" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/tst_*.cpp)
  list(SORT tests)
  set(gui_flag "")
  if(ARG_GUI)
    set(gui_flag GUI)
  endif()
  set(batched "")
  foreach(source IN LISTS tests)
    get_filename_component(base ${source} NAME_WE)
    string(REPLACE "tst_" "" area ${base})
    if(area IN_LIST ARG_STANDALONE)
      gridlark_add_test(tst_${folder}_${area} SOURCES ${source} LIBS ${folder} ${ARG_LIBS} ${gui_flag})
    else()
      list(APPEND batched ${source})
    endif()
  endforeach()
  list(LENGTH batched count)
  if(count EQUAL 0)
    return()
  endif()
  # Batches of even size.
  math(EXPR batches "(${count} + ${GRIDLARK_TEST_BATCH_SIZE} - 1) / ${GRIDLARK_TEST_BATCH_SIZE}")
  math(EXPR last "${batches} - 1")
  foreach(k RANGE ${last})
    math(EXPR first "${k} * ${count} / ${batches}")
    math(EXPR end "(${k} + 1) * ${count} / ${batches}")
    math(EXPR length "${end} - ${first}")
    list(SUBLIST batched ${first} ${length} sources)
    set(target tst_${folder}_batch${k})
    set(content "// Generated by gridlark_add_folder_tests: the tests of ${target}.\n#include \"testbatch.h\"\n")
    set(names "")
    foreach(source IN LISTS sources)
      get_filename_component(base ${source} NAME_WE)
      string(REPLACE "tst_" "" area ${base})
      list(APPEND names tst_${folder}_${area})
      string(APPEND content "\n#define GRIDLARK_TEST_NAME \"tst_${folder}_${area}\"\n#include \"${source}\"\n#undef GRIDLARK_TEST_NAME\n")
    endforeach()
    set(batch_source ${CMAKE_BINARY_DIR}/tests/batches/${target}.cpp)
    file(CONFIGURE OUTPUT ${batch_source} CONTENT "${content}" @ONLY)
    gridlark_test_program(${target} SOURCES ${batch_source} MOC ${sources} LIBS ${folder} ${ARG_LIBS} ${gui_flag})
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:gridlark_testbatchmain>)
    foreach(name IN LISTS names)
      gridlark_register_test(${name} ${CMAKE_SOURCE_DIR}/tests/${folder} "${ARG_GUI}" ${target} ${name})
    endforeach()
  endforeach()
endfunction()

# gridlark_add_program(<name> SOURCES <file>... LIBS <folder>...)
# A program without moc (a benchmark or a test's helper) in the Qt module set
# of its libraries.
function(gridlark_add_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  gridlark_qt_set_of(set ${ARG_LIBS})
  gridlark_target_defaults(${name} ${set})
  gridlark_use_pch(${name})
  foreach(lib IN LISTS ARG_LIBS)
    target_link_libraries(${name} PRIVATE gridlark_${lib})
  endforeach()
endfunction()

# gridlark_add_bench(<name> SOURCES <file>... LIBS <folder>...)
# A benchmark program: prints one line of name=value figures. Benchmarks are
# not part of the default build (which the tests need): the target
# `benches` builds them all.
function(gridlark_add_bench name)
  gridlark_add_program(${name} ${ARGN})
  set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
  add_dependencies(benches ${name})
endfunction()

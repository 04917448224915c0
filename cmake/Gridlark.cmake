# Build helpers shared by every folder.
#
# Every target links the same Qt modules so that all of them can reuse one
# precompiled header (its flags and definitions must match): gridlark_pch for
# the libraries, the program and the benchmarks, gridlark_test_pch for tests.
set(GRIDLARK_QT_LIBS Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network Qt6::PrintSupport
    Qt6::Core5Compat)

function(gridlark_target_defaults target)
  target_link_libraries(${target} PUBLIC ${GRIDLARK_QT_LIBS})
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

function(gridlark_use_pch target)
  if(NOT target STREQUAL "gridlark_pch")
    target_precompile_headers(${target} REUSE_FROM gridlark_pch)
  endif()
endfunction()

# Test code is compiled at -O1 without debug information: the libraries under
# test keep the build type's flags, and the test programs compile in about half
# the time. The sanitizer build keeps its full debug information for reports.
function(gridlark_test_compile_options target)
  if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo" OR CMAKE_BUILD_TYPE STREQUAL "Release")
    target_compile_options(${target} PRIVATE -O1 -g0)
  endif()
endfunction()

# A test or benchmark includes its own moc output (if any), so the generated
# moc file is empty; loading the precompiled header for it would cost seconds
# for nothing.
function(gridlark_skip_pch_for_moc target)
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
                              TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# Called once from tests/CMakeLists.txt. Test folders are include()d there, not
# added as subdirectories, so that every test shares that folder's scope and
# therefore the one test precompiled header.
function(gridlark_add_test_pch)
  add_library(gridlark_test_pch STATIC ${CMAKE_SOURCE_DIR}/cmake/pch.cpp)
  gridlark_target_defaults(gridlark_test_pch)
  gridlark_test_compile_options(gridlark_test_pch)
  target_link_libraries(gridlark_test_pch PUBLIC Qt6::Test)
  target_precompile_headers(gridlark_test_pch PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch.h <QtTest/QtTest>)
endfunction()

# gridlark_add_library(<folder> [DEPS <folder>...] [ONLY <regex>] [EXCLUDE <regex>])
# Builds every source of the calling folder into the static library
# gridlark_<folder>. Headers are included by file name; a library sees only its
# own folder and the folders of the libraries it depends on, so a layer cannot
# include a layer above it. A folder whose top sits above another layer splits
# in two: the lower library EXCLUDEs the top's files, and a second call with
# another name takes ONLY them.
function(gridlark_add_library folder)
  cmake_parse_arguments(ARG "" "ONLY;EXCLUDE" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  # A folder's main.cpp is its program, built by the folder itself.
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(ARG_ONLY)
    list(FILTER sources INCLUDE REGEX "${ARG_ONLY}")
  endif()
  if(ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  set(target gridlark_${folder})
  if(NOT sources MATCHES "\\.cpp")
    # A folder whose first sources have not arrived yet still gives a library.
    list(APPEND sources ${CMAKE_SOURCE_DIR}/cmake/pch.cpp)
  endif()
  add_library(${target} STATIC ${sources})
  # The glob picks up new files at build time, but moc would not rescan an
  # existing build for a new Q_OBJECT header: when the file list changes, drop
  # the moc step's stamp so that it runs again.
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
  set(old_sources "")
  if(EXISTS ${list_file})
    file(READ ${list_file} old_sources)
  endif()
  if(NOT old_sources STREQUAL "${sources}")
    file(WRITE ${list_file} "${sources}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
  endif()
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  gridlark_target_defaults(${target})
  gridlark_use_pch(${target})
  foreach(dep IN LISTS ARG_DEPS)
    target_link_libraries(${target} PUBLIC gridlark_${dep})
  endforeach()
endfunction()

# gridlark_add_test(<name> SOURCES <file>... LIBS <folder>... [GUI])
# A Qt Test program registered with CTest. It runs on the offscreen platform
# with its own temporary HOME and fixed time zone and locale. Tests that do not
# need widgets carry the label "headless" and also run under the sanitizers.
function(gridlark_add_test name)
  cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  gridlark_target_defaults(${name})
  target_link_libraries(${name} PRIVATE Qt6::Test)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/common)
  target_precompile_headers(${name} REUSE_FROM gridlark_test_pch)
  gridlark_test_compile_options(${name})
  gridlark_skip_pch_for_moc(${name})
  foreach(lib IN LISTS ARG_LIBS)
    target_link_libraries(${name} PRIVATE gridlark_${lib})
  endforeach()
  if(GRIDLARK_TSAN)
    # Shows ThreadSanitizer the order that the table lock gives (Qt is not
    # built with it); see tests/common/tsanlocks.cpp.
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/tsanlocks.cpp)
    foreach(symbol _ZN14QReadWriteLock11lockForReadEv _ZN14QReadWriteLock12lockForWriteEv
                   _ZN14QReadWriteLock14tryLockForReadEv _ZN14QReadWriteLock14tryLockForReadEi
                   _ZN14QReadWriteLock15tryLockForWriteEv _ZN14QReadWriteLock15tryLockForWriteEi
                   _ZN14QReadWriteLock6unlockEv)
      target_link_options(${name} PRIVATE -Wl,--wrap=${symbol})
    endforeach()
  endif()
  list(GET ARG_SOURCES 0 first_source)
  get_filename_component(data_dir ${first_source} DIRECTORY)
  add_test(NAME ${name} COMMAND ${name})
  set(home ${CMAKE_BINARY_DIR}/test-home/${name})
  file(MAKE_DIRECTORY ${home})
  if(ARG_GUI)
    set(label gui)
  else()
    set(label headless)
  endif()
  set_tests_properties(${name} PROPERTIES
    LABELS ${label}
    TIMEOUT 300
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;HOME=${home};XDG_CONFIG_HOME=${home}/.config;XDG_DATA_HOME=${home}/.local/share;XDG_CACHE_HOME=${home}/.cache;XDG_RUNTIME_DIR=${home}/run;GRIDLARK_TEST_DATA=${data_dir}/data;TZ=UTC;LC_ALL=C.UTF-8;LANG=C.UTF-8;ASAN_OPTIONS=detect_leaks=0;TSAN_OPTIONS=second_deadlock_stack=1:ignore_noninstrumented_modules=1:suppressions=${CMAKE_SOURCE_DIR}/tests/tsan.supp")
endfunction()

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

# gridlark_add_folder_tests(<folder> [LIBS <folder>...] [GUI])
# Adds one test program per tests/<folder>/tst_<area>.cpp, linked with the
# library of <folder> and any further LIBS.
function(gridlark_add_folder_tests folder)
  cmake_parse_arguments(ARG "GUI" "" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/tst_*.cpp)
  foreach(source IN LISTS tests)
    get_filename_component(base ${source} NAME_WE)
    string(REPLACE "tst_" "" area ${base})
    set(gui_flag "")
    if(ARG_GUI)
      set(gui_flag GUI)
    endif()
    gridlark_add_test(tst_${folder}_${area} SOURCES ${source} LIBS ${folder} ${ARG_LIBS} ${gui_flag})
  endforeach()
endfunction()

# gridlark_add_bench(<name> SOURCES <file>... LIBS <folder>...)
# A benchmark program: prints one line of name=value figures.
function(gridlark_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  gridlark_target_defaults(${name})
  gridlark_use_pch(${name})
  gridlark_skip_pch_for_moc(${name})
  foreach(lib IN LISTS ARG_LIBS)
    target_link_libraries(${name} PRIVATE gridlark_${lib})
  endforeach()
endfunction()

# cmake -DROOT=<folder> -DNAMES=<file> -P TestHomes.cmake
# Makes ROOT, private to the user, and in it one empty-to-start home folder
# for each test named in NAMES (one name a line). A ROOT that is a symbolic
# link or belongs to another user is refused: the tests would write into it.
if(NOT ROOT OR NOT NAMES)
  message(FATAL_ERROR "usage: cmake -DROOT=<folder> -DNAMES=<file> -P TestHomes.cmake")
endif()
if(IS_SYMLINK "${ROOT}")
  message(FATAL_ERROR "${ROOT} is a symbolic link; remove it to run the tests")
endif()
file(MAKE_DIRECTORY "${ROOT}")
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND stat -c %u "${ROOT}" OUTPUT_VARIABLE owner OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT owner STREQUAL uid)
  message(FATAL_ERROR "${ROOT} belongs to user ${owner}, not to ${uid}")
endif()
file(CHMOD "${ROOT}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
file(STRINGS "${NAMES}" names)
foreach(name IN LISTS names)
  file(MAKE_DIRECTORY "${ROOT}/${name}")
endforeach()

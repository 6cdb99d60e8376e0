# Traces the system calls of a real run: the new list's data must be flushed to the disk
# before it is renamed over the old list, and the folder's entry after that.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(WRITE "${WORK}/List of items D-Grade.txt" "old\r\n")
# LeakSanitizer cannot work while the program is traced.
execute_process(COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 ${STRACE} -f -e trace=fsync,fdatasync,rename,renameat,renameat2,openat
                        -o trace.txt ${CLI} -q ${ITEMDATA}
                WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the traced run exited ${status}")
endif()
file(READ "${WORK}/trace.txt" trace)
string(FIND "${trace}" "\"List of items D-Grade.txt\") = 0" renamed)
string(FIND "${trace}" "fsync(" flushed)
if(renamed LESS 0 OR flushed LESS 0 OR flushed GREATER renamed)
    message(FATAL_ERROR "the list was not flushed before it was put in place:\n${trace}")
endif()
string(SUBSTRING "${trace}" ${renamed} -1 after)
if(NOT after MATCHES "O_DIRECTORY\\) = ([0-9]+)")
    message(FATAL_ERROR "the folder was not opened to be flushed:\n${after}")
endif()
string(FIND "${after}" "fsync(${CMAKE_MATCH_1})" folderFlushed)
if(folderFlushed LESS 0)
    message(FATAL_ERROR "the folder was not flushed after the rename:\n${after}")
endif()

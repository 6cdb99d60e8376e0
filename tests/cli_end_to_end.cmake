# Runs the built sorvale-cli as a script would and checks its status and output files.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

execute_process(COMMAND "${CLI}" -g all "${ITEMDATA}" WORKING_DIRECTORY "${WORK}"
                RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "-g all exited ${status}: ${err}")
endif()
foreach(grade D C B A S)
    if(NOT EXISTS "${WORK}/List of items ${grade}-Grade.txt")
        message(FATAL_ERROR "no list for ${grade}-Grade")
    endif()
endforeach()
file(READ "${WORK}/List of items S-Grade.txt" s HEX)
# "arcana_mace" CR LF comes first: the last S-Grade item of the file.
string(SUBSTRING "${s}" 0 26 head)
if(NOT head STREQUAL "617263616e615f6d6163650d0a")
    message(FATAL_ERROR "S-Grade list starts with ${head}")
endif()

execute_process(COMMAND "${CLI}" "${WORK}/missing.txt" RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status EQUAL 1 OR NOT err STREQUAL "sorvale-cli: File not found\n")
    message(FATAL_ERROR "missing input: status ${status}, '${err}'")
endif()
execute_process(COMMAND "${CLI}" -g q "${ITEMDATA}" RESULT_VARIABLE status ERROR_QUIET)
if(NOT status EQUAL 2)
    message(FATAL_ERROR "usage error: status ${status}")
endif()

# sorvale-cli.exe under Wine with the standard handles that a shell gives it: the Unix
# shell's (a file or a pipe of the build machine, which Wine turns into a handle) and Wine's
# cmd's. RUN is the command that runs a Windows program ("|"-separated), CLI the program,
# WORK a folder to work in.
cmake_policy(VERSION 3.25)
string(REPLACE "|" ";" run "${RUN}")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
string(REPLACE "/" "\\" cli_in_cmd "${CLI}")

set(items "[first]\tcrystal_type=d\r\n[second]\tcrystal_type=d\r\n")
string(HEX "${items}" items_bytes)
set(failures "")
# file(READ) without HEX drops each CR: `var` is set to the hexadecimal bytes of `path`.
function(read_bytes var path)
    file(READ "${path}" bytes HEX)
    set(${var} "${bytes}" PARENT_SCOPE)
endfunction()
function(fail what)
    set(failures "${failures}\n  ${what}" PARENT_SCOPE)
endfunction()

# Runs ARGS with in.txt as standard input, redirected by `shell` ("unix" or "cmd"); sets
# status and err.
function(run_with_input shell)
    if(shell STREQUAL "unix")
        execute_process(COMMAND ${run} "${CLI}" ${ARGN} WORKING_DIRECTORY "${WORK}"
                        INPUT_FILE "${WORK}/in.txt" RESULT_VARIABLE status ERROR_VARIABLE err
                        OUTPUT_QUIET)
    else()
        # Each word an argument of its own: Wine would put a backslash before a quote.
        execute_process(COMMAND ${run} cmd /c "${cli_in_cmd}" ${ARGN} < in.txt
                        WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE status ERROR_VARIABLE err
                        OUTPUT_QUIET)
    endif()
    set(status "${status}" PARENT_SCOPE)
    set(err "${err}" PARENT_SCOPE)
endfunction()

foreach(shell unix cmd)
    # The list named as the very file that standard input reads, or a hard link to it, is
    # refused, and the item data is left as it is.
    foreach(name in.txt link.txt)
        file(WRITE "${WORK}/in.txt" "${items}")
        file(REMOVE "${WORK}/link.txt")
        file(CREATE_LINK "${WORK}/in.txt" "${WORK}/link.txt")
        run_with_input(${shell} -o ${name} -)
        read_bytes(now "${WORK}/in.txt")
        string(CONCAT expected "sorvale-cli: Cannot create file \"${name}\". It is the item "
                      "data file \"standard input\" itself\n")
        if(NOT status EQUAL 1 OR NOT err STREQUAL expected OR NOT now STREQUAL items_bytes)
            fail("${shell}: -o ${name} - < in.txt: status ${status}, '${err}', in.txt now '${now}'")
        endif()
    endforeach()
    # Another file of the same size and time is another file: the list replaces it.
    file(WRITE "${WORK}/in.txt" "${items}")
    file(WRITE "${WORK}/copy.txt" "${items}")
    execute_process(COMMAND touch -r "${WORK}/in.txt" "${WORK}/copy.txt")
    run_with_input(${shell} -o copy.txt -)
    read_bytes(list "${WORK}/copy.txt")
    read_bytes(now "${WORK}/in.txt")
    string(HEX "second\r\nfirst\r\n" expected)
    if(NOT status EQUAL 0 OR NOT list STREQUAL expected OR NOT now STREQUAL items_bytes)
        fail("${shell}: -o copy.txt - < in.txt: status ${status}, '${err}', copy.txt '${list}'")
    endif()
endforeach()

# A Unix pipe whose reader quits (`| head`) ends the run quietly, with status 1, as a
# closed pipe does: Wine says ERROR_PIPE_NOT_CONNECTED of it. Far more than a pipe holds.
string(REPEAT "[item]\tcrystal_type=d\r\n" 40000 many)
file(WRITE "${WORK}/many.txt" "${many}")
execute_process(COMMAND ${run} "${CLI}" -o - many.txt COMMAND head -c 10
                WORKING_DIRECTORY "${WORK}" RESULTS_VARIABLE statuses ERROR_VARIABLE err
                OUTPUT_FILE "${WORK}/head.txt")
list(GET statuses 0 status)
read_bytes(out "${WORK}/head.txt")
string(HEX "item\r\nitem" expected)
if(NOT status EQUAL 1 OR NOT err STREQUAL "" OR NOT out STREQUAL expected)
    fail("-o - many.txt | head -c 10: status ${status}, '${err}', read '${out}'")
endif()

if(failures)
    message(FATAL_ERROR "Under Wine's and the Unix shell's handles:${failures}")
endif()

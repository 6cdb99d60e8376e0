# Runs the built sorvale-cli as a script would and checks its status and output.
# RUN, when set, is the command that runs it ("|"-separated), e.g. Wine.
string(REPLACE "|" ";" run "${RUN}")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

execute_process(COMMAND ${run} "${CLI}" -g all "${ITEMDATA}" WORKING_DIRECTORY "${WORK}"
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

# Standard output carries the same bytes (no CR LF translation anywhere).
execute_process(COMMAND ${run} "${CLI}" -q -g s -o - "${ITEMDATA}" WORKING_DIRECTORY "${WORK}"
                RESULT_VARIABLE status OUTPUT_FILE "${WORK}/stdout.txt")
file(READ "${WORK}/stdout.txt" out HEX)
if(NOT status EQUAL 0 OR NOT out STREQUAL s)
    message(FATAL_ERROR "-o - exited ${status} and wrote ${out}")
endif()

execute_process(COMMAND ${run} "${CLI}" missing.txt WORKING_DIRECTORY "${WORK}"
                RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status EQUAL 1 OR NOT err MATCHES "^sorvale-cli: missing.txt: File not found\r?\n$")
    message(FATAL_ERROR "missing input: status ${status}, '${err}'")
endif()
execute_process(COMMAND ${run} "${CLI}" -g q "${ITEMDATA}" RESULT_VARIABLE status ERROR_QUIET)
if(NOT status EQUAL 2)
    message(FATAL_ERROR "usage error: status ${status}")
endif()

# Standard input, "-": a file here, read once. The same bytes as the file gives. (Under
# Wine the file's name is on drive Z:, which is the build machine's root.)
string(REGEX REPLACE "^Z:" "" host_itemdata "${ITEMDATA}")
execute_process(COMMAND ${run} "${CLI}" -q -g s -o - - WORKING_DIRECTORY "${WORK}"
                INPUT_FILE "${host_itemdata}" RESULT_VARIABLE status
                OUTPUT_FILE "${WORK}/stdin.txt")
file(READ "${WORK}/stdin.txt" out HEX)
if(NOT status EQUAL 0 OR NOT out STREQUAL s)
    message(FATAL_ERROR "- as ITEMDATA exited ${status} and wrote ${out}")
endif()

# A file saved as Notepad's "Unicode" (UTF-16LE: FF FE, CR LF), the same items and one more
# named outside ASCII: the list in UTF-16LE, mark first, from the file and from standard
# input alike. Its names are those of the 8-bit list, each byte a unit, after "\u03A9mega
# \U0001F5E1" CR LF, the item added last.
string(REGEX REPLACE "(..)" "\\100" s_utf16 "${s}")
set(s_utf16 "fffea9036d0065006700610020003dd8e1dd0d000a00${s_utf16}")
foreach(how "file" "standard input")
    if(how STREQUAL "file")
        execute_process(COMMAND ${run} "${CLI}" -g s "${UTF16_ITEMDATA}"
                        WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE status ERROR_VARIABLE err)
        file(READ "${WORK}/List of items S-Grade.txt" out HEX)
    else()
        string(REGEX REPLACE "^Z:" "" host_utf16 "${UTF16_ITEMDATA}")
        execute_process(COMMAND ${run} "${CLI}" -g s -o - - WORKING_DIRECTORY "${WORK}"
                        INPUT_FILE "${host_utf16}" RESULT_VARIABLE status ERROR_VARIABLE err
                        OUTPUT_FILE "${WORK}/stdin-utf16.txt")
        file(READ "${WORK}/stdin-utf16.txt" out HEX)
    endif()
    if(NOT status EQUAL 0 OR NOT out STREQUAL s_utf16 OR NOT err MATCHES ": 6 items\r?\n$")
        message(FATAL_ERROR "UTF-16LE from the ${how}: status ${status}, '${err}', wrote ${out}")
    endif()
endforeach()

# Whatever goes to a full standard output fails with the reason: help, the version, a list,
# whatever name standard output is given.
if(NOT run AND EXISTS /dev/full)
    foreach(args "--help" "--version" "-o;-;${ITEMDATA}" "-o;/dev/stdout;${ITEMDATA}"
                 "-o;/proc/self/fd/1;${ITEMDATA}")
        execute_process(COMMAND "${CLI}" ${args} OUTPUT_FILE /dev/full RESULT_VARIABLE status
                        ERROR_VARIABLE err)
        if(NOT status EQUAL 1 OR
           NOT err MATCHES "sorvale-cli: Cannot write to standard output: No space left on device")
            message(FATAL_ERROR "${args} into /dev/full: status ${status}, '${err}'")
        endif()
    endforeach()
endif()

# A regular file that says it is empty and is not (those of /proc): the same list with any
# number of threads.
if(NOT run AND EXISTS /proc/self/environ)
    foreach(threads 1 2 4)
        execute_process(COMMAND ${CMAKE_COMMAND} -E env "SORVALE_TEST=crystal_type=d [from_environ]"
                                "${CLI}" -q -j ${threads} -o - /proc/self/environ
                        RESULT_VARIABLE status OUTPUT_FILE "${WORK}/environ.txt")
        file(READ "${WORK}/environ.txt" out HEX)
        # "from_environ" CR LF
        if(NOT status EQUAL 0 OR NOT out STREQUAL "66726f6d5f656e7669726f6e0d0a")
            message(FATAL_ERROR "/proc/self/environ with -j ${threads}: ${status} '${out}'")
        endif()
    endforeach()
endif()

# A new list gets 0666 less the umask the program started with, whatever it is, on every
# thread that writes one; the umask is the shell's, set before the program starts. Also
# -o /dev/full (a device the user names) fails with the device's reason.
find_program(SH sh)
find_program(STAT stat)
if(NOT run AND UNIX AND SH AND STAT)
    foreach(mask_mode "000;666" "022;644" "077;600" "027;640")
        list(GET mask_mode 0 mask)
        list(GET mask_mode 1 mode)
        file(REMOVE_RECURSE "${WORK}/umask")
        file(MAKE_DIRECTORY "${WORK}/umask")
        execute_process(COMMAND "${SH}" -c "umask ${mask} && exec \"$0\" -q -g all -j 8 -d umask \"$1\""
                                "${CLI}" "${ITEMDATA}"
                        WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE status ERROR_VARIABLE err)
        if(NOT status EQUAL 0)
            message(FATAL_ERROR "umask ${mask}: status ${status}, '${err}'")
        endif()
        foreach(grade D C B A S)
            execute_process(COMMAND "${STAT}" -c %a "${WORK}/umask/List of items ${grade}-Grade.txt"
                            OUTPUT_VARIABLE got OUTPUT_STRIP_TRAILING_WHITESPACE)
            if(NOT got STREQUAL mode)
                message(FATAL_ERROR "umask ${mask}: the ${grade}-Grade list is ${got}, not ${mode}")
            endif()
        endforeach()
    endforeach()
    if(EXISTS /dev/full)
        execute_process(COMMAND "${CLI}" -o /dev/full "${ITEMDATA}" RESULT_VARIABLE status
                        ERROR_VARIABLE err)
        if(NOT status EQUAL 1 OR
           NOT err MATCHES "^sorvale-cli: Cannot write file \"/dev/full\". No space left on device\n$")
            message(FATAL_ERROR "-o /dev/full: status ${status}, '${err}'")
        endif()
    endif()
endif()

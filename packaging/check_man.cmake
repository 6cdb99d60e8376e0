# A manual page against its program: the options of its OPTIONS section are those the
# program's --help lists, with the same value names, each one the synopsis names; and the
# exit statuses of its EXIT STATUS section are those the program ends with.
#   cmake -DPROGRAM=path/to/program -DPAGE=path/to/page.1 -DSTATUSES=CASES -DWORK=DIR
#         -P check_man.cmake
# CASES: how to make the program end with each status it has, as "STATUS ARG|ARG..." items
# joined by "," (run in DIR, without a display).
cmake_policy(VERSION 3.25)
set(failures "")
macro(fail text)
    string(APPEND failures "  ${text}\n")
endmacro()

# The page as plain text: fonts and escapes gone, one line of the source a line.
file(READ "${PAGE}" page)
string(REGEX REPLACE "\\\\f[BIRP]" "" page "${page}")
string(REPLACE "\\-" "-" page "${page}")
string(REPLACE ";" "\\;" page "${page}")
string(REPLACE "\n" ";" lines "${page}")

# The sections' lines, and each option: the line after a .TP in OPTIONS, such as
# "-g, --grade GRADE" (an operand, such as ".I ITEMDATA", is no option).
set(section "")
set(after_tp FALSE)
set(page_options "")
set(page_statuses "")
set(synopsis "")
foreach(line IN LISTS lines)
    if(line MATCHES "^\\.SH +\"?([^\"]*)\"?$")
        set(section "${CMAKE_MATCH_1}")
        continue()
    endif()
    if(line STREQUAL ".TP")
        set(after_tp TRUE)
        continue()
    endif()
    if(section STREQUAL "SYNOPSIS")
        string(APPEND synopsis " ${line}")
    elseif(after_tp AND section STREQUAL "OPTIONS" AND line MATCHES "^-")
        string(REGEX REPLACE " +$" "" line "${line}")
        list(APPEND page_options "${line}")
    elseif(after_tp AND section STREQUAL "EXIT STATUS")
        if(line MATCHES "^\\.B +([0-9]+)$")
            list(APPEND page_statuses ${CMAKE_MATCH_1})
        else()
            fail("EXIT STATUS: an entry that is not \".B STATUS\": '${line}'")
        endif()
    endif()
    set(after_tp FALSE)
endforeach()

# The options as --help lists them: "  -g, --grade GRADE ...   Description", or with the
# description on the next line; what a parser adds after the value's name is left out.
execute_process(COMMAND ${PROGRAM} --help RESULT_VARIABLE status OUTPUT_VARIABLE help
                ERROR_VARIABLE help_err TIMEOUT 60)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} --help: status ${status}\n${help}${help_err}")
endif()
string(REPLACE ";" "\\;" help "${help}")
string(REPLACE "\n" ";" help_lines "${help}")
set(help_options "")
foreach(line IN LISTS help_lines)
    if(line MATCHES "^  +(-[^ ].*)$")
        string(REGEX REPLACE "  .*$" "" option "${CMAKE_MATCH_1}")
        string(REGEX REPLACE " (Excludes|Needs|REQUIRED).*$" "" option "${option}")
        string(REGEX REPLACE " \\.\\.\\.$" "" option "${option}")
        list(APPEND help_options "${option}")
    endif()
endforeach()
if(NOT help_options)
    message(FATAL_ERROR "${PROGRAM} --help lists no option:\n${help}")
endif()

foreach(option IN LISTS help_options)
    if(NOT option IN_LIST page_options)
        fail("--help has \"${option}\", the page's OPTIONS do not")
    endif()
    # Every option but those that only say something is in the synopsis, by its first name.
    string(REGEX MATCH "^-[^ ,]+" first "${option}")
    if(NOT option MATCHES "--(help|version)$")
        if(NOT synopsis MATCHES "(^|[^-a-z])${first}([^-a-z]|$)")
            fail("the SYNOPSIS does not name ${first}")
        endif()
    endif()
endforeach()
foreach(option IN LISTS page_options)
    if(NOT option IN_LIST help_options)
        fail("the page's OPTIONS have \"${option}\", --help does not")
    endif()
endforeach()

# The statuses the program ends with, each made happen.
set(seen "")
file(MAKE_DIRECTORY "${WORK}")
string(REPLACE "," ";" cases "${STATUSES}")
foreach(case IN LISTS cases)
    string(REGEX MATCH "^([0-9]+) (.*)$" matched "${case}")
    set(expected ${CMAKE_MATCH_1})
    string(REPLACE "|" ";" args "${CMAKE_MATCH_2}")
    execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                            --unset=QT_QPA_PLATFORM ${PROGRAM} ${args}
                    WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE status
                    OUTPUT_QUIET ERROR_VARIABLE err TIMEOUT 60)
    if(NOT status STREQUAL expected)
        fail("${PROGRAM} ${args}: status ${status}, expected ${expected} (${err})")
    endif()
    list(APPEND seen ${status})
endforeach()
list(REMOVE_DUPLICATES seen)
list(SORT seen)
set(listed ${page_statuses})
list(SORT listed)
if(NOT seen STREQUAL listed)
    fail("EXIT STATUS lists '${listed}', the program ends with '${seen}'")
endif()

if(failures)
    message(FATAL_ERROR "${PAGE} and ${PROGRAM} differ:\n${failures}")
endif()

# The desktop program's command line, run for real: --help and --version need no display;
# a second file or an unknown option is a usage error on standard error, status 2.
#   cmake -DPROGRAM=path/to/sorvale -P desktop_arguments.cmake
function(expect args status out_start err_part)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                            ${env} ${PROGRAM} ${args}
                    RESULT_VARIABLE got OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
    string(FIND "${out}" "${out_start}" at_out)
    string(FIND "${err}" "${err_part}" at_err)
    # Qt may say things of its own on standard error first.
    if(NOT got EQUAL status OR NOT at_out EQUAL 0 OR at_err LESS 0)
        message(FATAL_ERROR "sorvale ${args}: status ${got} (expected ${status})\n"
                            "out: [${out}]\nerr: [${err}]")
    endif()
endfunction()

set(env "")
expect("--help" 0 "Usage: sorvale [ITEMDATA]\n" "")
expect("--version" 0 "sorvale ${VERSION}\n" "")
# Qt's own options before them are Qt's, whatever they are, those of its X11 platform too;
# and a display that cannot be reached is not needed either.
expect("-style;fusion;--help" 0 "Usage: sorvale [ITEMDATA]\n" "")
expect("--reverse;-stylesheet=x.qss;--version" 0 "sorvale ${VERSION}\n" "")
expect("-geometry;10x10;-h" 0 "Usage: sorvale [ITEMDATA]\n" "")
set(env DISPLAY=:4095)
expect("-style;fusion;--help" 0 "Usage: sorvale [ITEMDATA]\n" "")
expect("-v" 0 "sorvale ${VERSION}\n" "")
# Qt starts before these are told, so that its own options are taken out first.
set(env QT_QPA_PLATFORM=offscreen)
expect("--bogus" 2 "" "sorvale: unrecognized option '--bogus'\nTry 'sorvale --help'")
expect("a.txt;b.txt" 2 "" "sorvale: only one item data file can be given\n")

# Without a display, and no platform chosen for Qt, the program says so in one line of its
# own and ends with status 1, not Qt's abort; a usage error is still told as one.
set(no_display "sorvale: the desktop program needs a display (none is set); without one, run sorvale-cli: sorvale-cli ITEMDATA [-g GRADE] (sorvale-cli --help for more)\n")
function(expect_alone args status err_expected)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                            --unset=QT_QPA_PLATFORM ${env} ${PROGRAM} ${args}
                    RESULT_VARIABLE got OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
    if(NOT got EQUAL status OR NOT out STREQUAL "" OR NOT err MATCHES "${err_expected}")
        message(FATAL_ERROR "sorvale ${args} (${env}): status ${got} (expected ${status})\n"
                            "out: [${out}]\nerr: [${err}]")
    endif()
endfunction()
set(env "")
string(REPLACE "[" "\\[" no_display_exactly "^${no_display}$")
string(REPLACE "]" "\\]" no_display_exactly "${no_display_exactly}")
string(REPLACE "(" "\\(" no_display_exactly "${no_display_exactly}")
string(REPLACE ")" "\\)" no_display_exactly "${no_display_exactly}")
expect_alone("" 1 "${no_display_exactly}")
expect_alone("a.txt" 1 "${no_display_exactly}")
expect_alone("-style;fusion;a.txt" 1 "${no_display_exactly}")
expect_alone("--bogus" 2 "^sorvale: unrecognized option '--bogus'\nTry 'sorvale --help'")
expect_alone("a.txt;b.txt" 2 "^sorvale: only one item data file can be given\n")
# A display that cannot be reached: Qt gives its reason, then the program its own line.
set(env DISPLAY=:4095)
expect_alone("a.txt" 1 "\nsorvale: the desktop program could not open the display [^\n]*\n$")

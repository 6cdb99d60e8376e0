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
# Qt starts before these are told, so that its own options are taken out first.
set(env QT_QPA_PLATFORM=offscreen)
expect("--bogus" 2 "" "sorvale: unrecognized option '--bogus'\nTry 'sorvale --help'")
expect("a.txt;b.txt" 2 "" "sorvale: only one item data file can be given\n")

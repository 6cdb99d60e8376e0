# Makes the Debian package from a build (BUILD_DIR) and checks it the way Debian does:
# lintian must report no error and no warning, and the programs must carry the hardening
# that lintian looks for.
cmake_policy(VERSION 3.25)
file(REMOVE_RECURSE "${WORK}")
execute_process(COMMAND ${CPACK} -G DEB -B "${WORK}" --config "${BUILD_DIR}/CPackConfig.cmake"
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
file(GLOB deb "${WORK}/*.deb")
if(NOT status EQUAL 0 OR NOT deb)
    message(FATAL_ERROR "cpack failed (${status}):\n${out}")
endif()
# Info tags too, for the hardening ones; errors and warnings fail the check. Lintian's
# scratch files go in WORK, not in /tmp, where it leaves some behind.
file(MAKE_DIRECTORY "${WORK}/tmp")
execute_process(COMMAND ${CMAKE_COMMAND} -E env TMPDIR=${WORK}/tmp
                        lintian --display-info --tag-display-limit 0 ${deb}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
file(REMOVE_RECURSE "${WORK}/tmp")
message(STATUS "lintian ${deb}:\n${out}")
string(REGEX MATCHALL "(^|\n)[EW]: [^\n]*" bad "${out}")
# Bound at start, read-only relocations, position-independent: every program. Fortified
# calls: sorvale-cli. Both are built with the same flags, but lintian's fortify check,
# informational only, finds no fortifiable call in the desktop program.
string(REGEX MATCHALL "(^|\n)I: [^\n]*hardening-no-(bindnow|relro|pie)[^\n]*" unhardened "${out}")
string(REGEX MATCHALL "(^|\n)I: [^\n]*hardening-no-fortify-functions [^\n]*sorvale-cli[^\n]*"
       unfortified "${out}")
list(APPEND unhardened ${unfortified})
if(bad OR unhardened OR NOT status EQUAL 0)
    message(FATAL_ERROR "lintian (${status}):\n${bad}${unhardened}")
endif()
# The package is named for what it holds: sorvale with the desktop program, else sorvale-cli.
execute_process(COMMAND dpkg-deb --field ${deb} Package OUTPUT_VARIABLE name
                OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND dpkg-deb --contents ${deb} OUTPUT_VARIABLE contents)
if(contents MATCHES " \\./usr/bin/sorvale\n")
    set(expected sorvale)
else()
    set(expected sorvale-cli)
endif()
if(NOT name STREQUAL expected OR NOT contents MATCHES " \\./usr/bin/sorvale-cli\n")
    message(FATAL_ERROR "the package ${name} holds:\n${contents}")
endif()
# Shared C++ and C libraries, with the dependencies dpkg-shlibdeps found for them.
execute_process(COMMAND dpkg-deb --field ${deb} Depends OUTPUT_VARIABLE depends)
if(NOT depends MATCHES "libstdc\\+\\+6" OR NOT depends MATCHES "libc6")
    message(FATAL_ERROR "Depends: ${depends}")
endif()

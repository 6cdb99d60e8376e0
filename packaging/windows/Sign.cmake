# Run by CPack once a package's files are staged, before it is made (CPACK_PRE_BUILD_SCRIPTS),
# in a build configured with a certificate: signs the two programs there (sign.sh), after
# CPack has stripped them and before their times are set. The setup and its uninstaller are
# signed by makensis (NSIS.template.in).
cmake_policy(VERSION 3.25)
set(staged "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
set(timestamp)
if(CPACK_SORVALE_TIMESTAMP_URL)
    set(timestamp -t "${CPACK_SORVALE_TIMESTAMP_URL}")
endif()
execute_process(COMMAND "${CPACK_SORVALE_SIGN_SCRIPT}" ${timestamp} "${CPACK_SORVALE_SIGN_TOOL}"
                        "${CPACK_SORVALE_SIGN_PFX}" "${staged}/sorvale.exe" "${staged}/sorvale-cli.exe"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "could not sign the programs in ${staged} (${status})")
endif()

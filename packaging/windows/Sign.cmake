# Run by CPack once a package's files are staged, before it is made (CPACK_PRE_BUILD_SCRIPTS),
# in a build configured with a certificate: signs the two programs there (sign.sh), after
# CPack has stripped them and before their times are set. The setup and its uninstaller are
# signed by makensis (NSIS.template.in).
cmake_policy(VERSION 3.25)
set(staged "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
execute_process(COMMAND ${CPACK_SORVALE_SIGN} "${staged}/sorvale.exe" "${staged}/sorvale-cli.exe"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "could not sign the programs in ${staged} (${status})")
endif()

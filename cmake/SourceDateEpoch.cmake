# Run by CPack once the files of a package are put together in its staging folder, before
# the package is made (CPACK_PRE_BUILD_SCRIPTS): gives every file and folder there the time
# of the sources (CPACK_SORVALE_SOURCE_DATE_EPOCH), so that a package made twice is the same
# bytes.
cmake_policy(VERSION 3.25)
set(ENV{SOURCE_DATE_EPOCH} "${CPACK_SORVALE_SOURCE_DATE_EPOCH}")
set(staged "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
if(NOT IS_DIRECTORY "${staged}")
    message(FATAL_ERROR "no staging folder to give the sources' time: '${staged}'")
endif()
execute_process(COMMAND find "${staged}" -exec touch -h -d "@${CPACK_SORVALE_SOURCE_DATE_EPOCH}" {} +
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "could not set the times of the files in ${staged}")
endif()

# The Windows packages, made by CPack from the windows build: a portable zip and a 64-bit
# NSIS installer (Start Menu shortcut, uninstaller, an entry in Add/Remove Programs).

# Beside the programs: the readme for Windows users and the licence, as text files with CR
# LF line ends, for Notepad and its like.
configure_file(${CMAKE_CURRENT_LIST_DIR}/README.txt ${CMAKE_CURRENT_BINARY_DIR}/README.lf.txt
               @ONLY NEWLINE_STYLE UNIX)
foreach(doc ${CMAKE_CURRENT_BINARY_DIR}/README.lf.txt ${PROJECT_SOURCE_DIR}/LICENSE)
    get_filename_component(name ${doc} NAME_WE)
    file(READ ${doc} text)
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${name}.txt "${text}")
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${name}.txt DESTINATION .)
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)

# What Settings > Apps shows beside the publisher: left out when not given.
set(SORVALE_CONTACT "" CACHE STRING
    "Whom the Windows setup's entry in Settings > Apps names to write to (empty: none)")
set(SORVALE_URL "" CACHE STRING
    "The web page the Windows setup's entry in Settings > Apps links to (empty: none)")
# Signing: a PKCS#12 file with the code-signing certificate and its key. Its password is
# read when the packages are made, from the environment (SORVALE_SIGNING_PASSWORD), so that
# it is in neither the cache nor a command line.
set(SORVALE_SIGNING_PFX "" CACHE FILEPATH
    "PKCS#12 file to sign the Windows programs and setup with (empty: not signed)")
set(SORVALE_TIMESTAMP_URL "" CACHE STRING
    "RFC 3161 time-stamp server for the signatures (empty: no time stamp)")
foreach(setting SORVALE_CONTACT SORVALE_URL SORVALE_SIGNING_PFX SORVALE_TIMESTAMP_URL)
    # They are written into the setup's script and a shell's command line as they are.
    if("${${setting}}" MATCHES "[\"`'$;\r\n]")
        message(FATAL_ERROR "${setting} may not hold quotes, $, ; or line ends: "
                            "'${${setting}}'")
    endif()
endforeach()
set(CPACK_SORVALE_CONTACT "${SORVALE_CONTACT}")
set(CPACK_SORVALE_URL "${SORVALE_URL}")
set(CPACK_SORVALE_SIGN_PFX "")
if(SORVALE_SIGNING_PFX)
    if(NOT EXISTS "${SORVALE_SIGNING_PFX}")
        message(FATAL_ERROR "SORVALE_SIGNING_PFX: no such file: ${SORVALE_SIGNING_PFX}")
    endif()
    find_program(OSSLSIGNCODE osslsigncode)
    if(NOT OSSLSIGNCODE)
        message(FATAL_ERROR "SORVALE_SIGNING_PFX is given but osslsigncode is missing "
                            "(scripts/deps.sh --for windows installs it)")
    endif()
    if(NOT DEFINED ENV{SORVALE_SIGNING_PASSWORD})
        message(WARNING "SORVALE_SIGNING_PASSWORD is not set: making the packages will fail "
                        "until it is (empty for a PFX without a password)")
    endif()
    message(STATUS "Windows programs and setup signed with ${SORVALE_SIGNING_PFX}")
    get_filename_component(pfx "${SORVALE_SIGNING_PFX}" ABSOLUTE)
    # For Sign.cmake and NSIS.template.in, which make sign.sh's command line of them. (CPack
    # writes its variables into its configuration as they are: no quotes in them.)
    set(CPACK_SORVALE_SIGN_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/sign.sh)
    set(CPACK_SORVALE_SIGN_TOOL ${OSSLSIGNCODE})
    set(CPACK_SORVALE_SIGN_PFX ${pfx})
    set(CPACK_SORVALE_TIMESTAMP_URL "${SORVALE_TIMESTAMP_URL}")
    # First, before the files are given the sources' time.
    list(PREPEND CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/Sign.cmake)
endif()
set(CPACK_PACKAGE_NAME sorvale)
set(CPACK_PACKAGE_VENDOR "Sorvale")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_FILE_NAME sorvale-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY Sorvale)
set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)

set(art ${PROJECT_SOURCE_DIR}/ui/win32/art)
# The installer is made from the project's own template (NSIS.template.in beside this file):
# see there what it promises.
set(CPACK_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})
set(CPACK_NSIS_PACKAGE_NAME Sorvale)
set(CPACK_NSIS_DISPLAY_NAME Sorvale)
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
set(CPACK_SORVALE_ICON ${art}/sorvale.ico)
set(CPACK_SORVALE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_SORVALE_VERSION4 ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
# A sums file beside the downloads.
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/Checksums.cmake)
include(CPack)

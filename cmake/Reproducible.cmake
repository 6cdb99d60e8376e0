# The same sources give the same bytes in every download, wherever they are built and
# whenever: a user can build a release again and compare the SHA-256 sums.
#  - One time for everything that records one: SOURCE_DATE_EPOCH when it is given, else the
#    time of the last commit. Tools run by the build (rcc puts file times in the desktop
#    program) and CPack (the times of the files in the zip, the setup and the .deb) see it.
#  - The folders of the sources and of the build are not written into optimized programs.
#  - Windows programs carry no link time stamp in their PE header, and strip writes the
#    sources' time there.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(SORVALE_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
    # safe.directory: CI builds a clone as root that another user may own.
    execute_process(COMMAND git -c safe.directory=* log -1 --format=%ct
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE SORVALE_SOURCE_DATE_EPOCH
                    RESULT_VARIABLE git_status ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    execute_process(COMMAND git -c safe.directory=* rev-parse --path-format=absolute
                            --git-path logs/HEAD
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE git_head_log ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT git_status EQUAL 0)
        set(SORVALE_SOURCE_DATE_EPOCH "")
    endif()
    if(git_head_log AND EXISTS "${git_head_log}")
        # A new commit or checkout configures again, with its time.
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${git_head_log}")
    endif()
endif()

if(SORVALE_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    message(STATUS "Time recorded in what is built: ${SORVALE_SOURCE_DATE_EPOCH} "
                   "(SOURCE_DATE_EPOCH)")
    set_property(GLOBAL PROPERTY RULE_LAUNCH_CUSTOM
                 "${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${SORVALE_SOURCE_DATE_EPOCH}")
    # Read by CPack, in cmake/CPackSourceDate.cmake before it installs the files (and strips
    # them) and in cmake/SourceDateEpoch.cmake once they are put together.
    set(CPACK_SORVALE_SOURCE_DATE_EPOCH ${SORVALE_SOURCE_DATE_EPOCH})
    set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/CPackSourceDate.cmake)
    set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/SourceDateEpoch.cmake)
else()
    message(STATUS "No SOURCE_DATE_EPOCH and no commit: the packages keep the files' own times")
endif()

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    # The later map wins where both match (a build folder inside the sources).
    add_compile_options(
        "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.>"
        "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-ffile-prefix-map=${PROJECT_BINARY_DIR}=build>")
endif()
if(MINGW)
    add_link_options(-Wl,--no-insert-timestamp)
endif()

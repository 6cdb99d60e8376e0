# sorvale_resources(TARGET NAME DESCRIPTION MANIFEST [rc-line...]): an object library
include_guard(GLOBAL)
# TARGET with the resources of the program NAME.exe: the icon, the manifest MANIFEST
# (configured, so it may use @RC_VERSION@) and the version information. Both the manifest's
# and the version resource's version are made here, from the project's, so they agree.
enable_language(RC)

function(sorvale_resources target name description manifest)
    set(RC_NAME ${name})
    set(RC_FILE ${name}.exe)
    set(RC_DESCRIPTION "${description}")
    set(RC_ICON ${PROJECT_SOURCE_DIR}/ui/win32/art/sorvale.ico)
    # Every program holds the catalogues of its texts (po/), as RCDATA CATALOGUE_<language>.
    list(JOIN ARGN "\n" RC_EXTRA)
    if(SORVALE_CATALOGUE_RC)
        list(JOIN SORVALE_CATALOGUE_RC "\n" catalogue_lines)
        string(APPEND RC_EXTRA "\n${catalogue_lines}")
    endif()
    # Windows' loader takes only four numbers in a manifest's version: without them, or
    # with an empty one, the program does not start at all.
    set(parts ${PROJECT_VERSION_MAJOR} ${PROJECT_VERSION_MINOR} ${PROJECT_VERSION_PATCH} 0)
    list(JOIN parts "." RC_VERSION)
    list(JOIN parts "," RC_VERSION_COMMAS)
    if(NOT RC_VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+\\.0$")
        message(FATAL_ERROR "${name}.exe: no four-part version from '${PROJECT_VERSION}'")
    endif()
    set(RC_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/${name}.manifest)
    configure_file(${manifest} ${RC_MANIFEST} @ONLY)
    file(READ ${RC_MANIFEST} configured)
    if(NOT configured MATCHES "<assemblyIdentity [^>]*version=\"${RC_VERSION}\"")
        message(FATAL_ERROR "${manifest}: its assemblyIdentity must say version=\"@RC_VERSION@\"")
    endif()
    configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.rc.in
                   ${CMAKE_CURRENT_BINARY_DIR}/${name}.rc @ONLY)
    add_library(${target} OBJECT ${CMAKE_CURRENT_BINARY_DIR}/${name}.rc)
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${name}.rc PROPERTIES
        OBJECT_DEPENDS "${RC_MANIFEST};${RC_ICON};${SORVALE_CATALOGUES}")
    if(TARGET catalogues)
        add_dependencies(${target} catalogues)
    endif()
endfunction()

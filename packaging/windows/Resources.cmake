# sorvale_resources(TARGET NAME DESCRIPTION MANIFEST [EXTRA rc-lines]): an object library
include_guard(GLOBAL)
# TARGET with the resources of the program NAME.exe: the icon, the manifest MANIFEST
# (configured, so it may use @SORVALE_RC_VERSION@) and the version information.
enable_language(RC)
set(SORVALE_RC_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)

function(sorvale_resources target name description manifest)
    set(RC_NAME ${name})
    set(RC_FILE ${name}.exe)
    set(RC_DESCRIPTION "${description}")
    set(RC_ICON ${PROJECT_SOURCE_DIR}/ui/win32/art/sorvale.ico)
    set(RC_EXTRA "${ARGN}")
    set(RC_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/${name}.manifest)
    configure_file(${manifest} ${RC_MANIFEST} @ONLY)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.rc.in
                   ${CMAKE_CURRENT_BINARY_DIR}/${name}.rc @ONLY)
    add_library(${target} OBJECT ${CMAKE_CURRENT_BINARY_DIR}/${name}.rc)
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${name}.rc PROPERTIES
        OBJECT_DEPENDS "${RC_MANIFEST};${RC_ICON}")
endfunction()

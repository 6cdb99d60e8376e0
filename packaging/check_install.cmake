# Installs the build into a scratch DESTDIR and checks the installed tree.
file(REMOVE_RECURSE "${DESTDIR}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${DESTDIR}
                        ${CMAKE_COMMAND} --install ${BUILD_DIR}
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

set(root "${DESTDIR}${PREFIX}")
set(id org.example.Sorvale)
foreach(file
        bin/sorvale
        bin/sorvale-cli
        share/applications/${id}.desktop
        share/metainfo/${id}.metainfo.xml
        share/icons/hicolor/scalable/apps/${id}.svg
        share/icons/hicolor/256x256/apps/${id}.png
        share/icons/hicolor/48x48/apps/${id}.png
        share/icons/hicolor/16x16/apps/${id}.png
        share/man/man1/sorvale-cli.1.gz
        share/man/man1/sorvale.1.gz
        share/doc/sorvale/copyright
        share/doc/sorvale/changelog.gz
        share/locale/de/LC_MESSAGES/sorvale.mo
        share/locale/pt_BR/LC_MESSAGES/sorvale.mo
        share/locale/zh_CN/LC_MESSAGES/sorvale.mo)
    if(NOT EXISTS "${root}/${file}")
        message(FATAL_ERROR "not installed: ${file}")
    endif()
endforeach()

# The desktop entry in every language of the catalogues.
file(STRINGS "${root}/share/applications/${id}.desktop" comments REGEX "^Comment\\[")
list(LENGTH comments count)
if(count LESS 8)
    message(FATAL_ERROR "the desktop entry has its comment in ${count} languages: ${comments}")
endif()

execute_process(COMMAND desktop-file-validate "${root}/share/applications/${id}.desktop"
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0 OR NOT out STREQUAL "")
    message(FATAL_ERROR "desktop-file-validate: ${status} ${out}")
endif()
# "Open with" hands the program the chosen file; text files are offered to it.
file(STRINGS "${root}/share/applications/${id}.desktop" exec REGEX "^Exec=")
if(NOT exec STREQUAL "Exec=sorvale %f")
    message(FATAL_ERROR "the desktop entry runs '${exec}'")
endif()
file(STRINGS "${root}/share/applications/${id}.desktop" types REGEX "^MimeType=")
if(NOT types MATCHES "^MimeType=text/plain")
    message(FATAL_ERROR "the desktop entry offers Sorvale for '${types}'")
endif()

execute_process(COMMAND appstreamcli validate --no-net "${root}/share/metainfo/${id}.metainfo.xml"
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "appstreamcli validate: ${status} ${out}")
endif()

# The description's translations name the grades in their own words ("D, C, B, A oder S"),
# filled in from the grade table like the English.
file(READ "${root}/share/metainfo/${id}.metainfo.xml" metainfo)
if(NOT metainfo MATCHES "<p xml:lang=\"de\">[^<]*\\(D, C, B, A oder S\\)" OR
   metainfo MATCHES "xml:lang=\"[^\"]*\">[^<]* or S\\)" OR metainfo MATCHES "@[A-Z_]+@")
    message(FATAL_ERROR "the metadata's translations do not name the grades in their words:\n"
                        "${metainfo}")
endif()

execute_process(COMMAND "${root}/bin/sorvale-cli" --version OUTPUT_VARIABLE out RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT out MATCHES "^sorvale-cli ${VERSION}\nCopyright .* The Sorvale developers.*MIT")
    message(FATAL_ERROR "installed sorvale-cli --version: ${status} '${out}'")
endif()

foreach(page sorvale-cli sorvale)
    execute_process(COMMAND man --warnings -E UTF-8 -l "${root}/share/man/man1/${page}.1.gz"
                    RESULT_VARIABLE status OUTPUT_VARIABLE text ERROR_VARIABLE warnings)
    if(NOT status EQUAL 0 OR NOT warnings STREQUAL "" OR NOT text MATCHES "sorvale ${VERSION}")
        message(FATAL_ERROR "man page ${page}: ${status} ${warnings}")
    endif()
endforeach()

# The catalogue's texts, as xgettext and its kin find them in the sources:
#   cmake -DMODE=pot -DSOURCE_DIR=... -DOUTPUT=file.pot [-DEXTRA=file.cpp] -P Catalogue.cmake
#       extracts every marked text (itemlist/Texts.h) into OUTPUT
#   cmake -DMODE=check -DSOURCE_DIR=... -DWORK=dir [-DEXTRA=file.cpp -DEXPECT_MISSING=text]
#       extracts them again and fails unless po/sorvale.pot holds just those and every
#       language of po/LINGUAS translates each, none fuzzy, placeholders and plural forms
#       intact (msgfmt --check). With EXPECT_MISSING it checks the check: EXTRA's text
#       must be found missing everywhere, and nothing else.
cmake_minimum_required(VERSION 3.25)
foreach(tool xgettext msgcat msgcmp msgfmt)
    string(TOUPPER ${tool} var)
    find_program(${var} ${tool} REQUIRED)
endforeach()

# The C++ sources the programs are made of, and the tool that words the grades for the
# metadata; texts are marked by these names.
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
     ${SOURCE_DIR}/itemlist/*.cpp ${SOURCE_DIR}/itemlist/*.h
     ${SOURCE_DIR}/ui/*.cpp ${SOURCE_DIR}/ui/*.h
     ${SOURCE_DIR}/cli/*.cpp ${SOURCE_DIR}/cli/*.h
     ${SOURCE_DIR}/packaging/*.cpp)
list(SORT sources)
set(keywords -k --keyword=Tr --keyword=TrMark --keyword=TrFormat --keyword=TrPlural:1,2
    --keyword=TrPluralPattern:1,2 --keyword=tr
    --flag=Tr:1:no-c-format --flag=TrMark:1:no-c-format --flag=tr:1:no-c-format
    --flag=TrFormat:1:c-format --flag=TrPlural:1:c-format --flag=TrPlural:2:c-format
    --flag=TrPluralPattern:1:c-format --flag=TrPluralPattern:2:c-format)

function(extract output)
    set(extra)
    if(EXTRA)
        list(APPEND extra ${EXTRA})
    endif()
    # Each text's file, not its line: the catalogue changes when texts do, not with every
    # line added above one.
    set(common --from-code=UTF-8 --add-comments=TRANSLATORS: --add-location=file
        --package-name=sorvale
        "--copyright-holder=The Sorvale developers" --msgid-bugs-address=info@example.org)
    execute_process(COMMAND ${XGETTEXT} -C ${common} ${keywords} -o ${output}.code.pot
                            ${sources} ${extra}
                    WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "xgettext failed on the sources")
    endif()
    # The desktop entry's and the AppStream metadata's texts (msgfmt puts them back).
    execute_process(COMMAND ${XGETTEXT} ${common} -o ${output}.desktop.pot
                            packaging/org.example.Sorvale.desktop
                            packaging/org.example.Sorvale.metainfo.xml
                    WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "xgettext failed on the desktop entry or the metadata")
    endif()
    # The Qt forms' texts, all but those marked notr="true" (uic hands them to the
    # translator the program installs).
    set(ui "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n")
    file(GLOB forms RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/ui/qt/*.ui)
    list(SORT forms)
    set(seen)
    foreach(form ${forms})
        file(STRINGS ${SOURCE_DIR}/${form} lines)
        foreach(line IN LISTS lines)
            if(line MATCHES "<string>([^<]*)</string>")
                set(text "${CMAKE_MATCH_1}")
                string(REPLACE "&lt;" "<" text "${text}")
                string(REPLACE "&gt;" ">" text "${text}")
                string(REPLACE "&quot;" "\\\"" text "${text}")
                string(REPLACE "&apos;" "'" text "${text}")
                string(REPLACE "&amp;" "&" text "${text}")
                if(NOT text IN_LIST seen)
                    list(APPEND seen "${text}")
                    string(APPEND ui "\n#: ${form}\nmsgid \"${text}\"\nmsgstr \"\"\n")
                endif()
            endif()
        endforeach()
    endforeach()
    file(WRITE ${output}.forms.pot "${ui}")
    execute_process(COMMAND ${MSGCAT} --use-first -o ${output} ${output}.code.pot
                            ${output}.forms.pot ${output}.desktop.pot
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "msgcat failed")
    endif()
    file(REMOVE ${output}.code.pot ${output}.desktop.pot ${output}.forms.pot)
endfunction()

# The catalogue without the time it was made.
function(read_pot file var)
    file(READ ${file} text)
    string(REGEX REPLACE "\"POT-Creation-Date: [^\"]*\"\n" "" text "${text}")
    set(${var} "${text}" PARENT_SCOPE)
endfunction()

if(MODE STREQUAL "pot")
    # Written only when a text changed: its date alone is no change.
    extract(${OUTPUT}.new)
    read_pot(${OUTPUT}.new fresh)
    if(EXISTS ${OUTPUT})
        read_pot(${OUTPUT} kept)
    endif()
    if(fresh STREQUAL kept)
        file(REMOVE ${OUTPUT}.new)
    else()
        file(RENAME ${OUTPUT}.new ${OUTPUT})
    endif()
    return()
endif()

file(MAKE_DIRECTORY ${WORK})
set(fresh ${WORK}/sorvale.pot)
extract(${fresh})
set(problems)
if(NOT EXPECT_MISSING)
    read_pot(${fresh} extracted)
    read_pot(${SOURCE_DIR}/po/sorvale.pot kept)
    if(NOT extracted STREQUAL kept)
        list(APPEND problems "po/sorvale.pot is not what the sources mark (build the target 'pot')")
    endif()
endif()
file(STRINGS ${SOURCE_DIR}/po/LINGUAS languages REGEX "^[^#]")
foreach(language ${languages})
    set(po ${SOURCE_DIR}/po/${language}.po)
    # Every text of the sources, translated and not fuzzy.
    execute_process(COMMAND ${MSGCMP} ${po} ${fresh}
                    RESULT_VARIABLE status ERROR_VARIABLE said OUTPUT_QUIET)
    if(NOT status EQUAL 0)
        list(APPEND problems "${language}.po lacks texts:\n${said}")
        # msgcmp names the place in the .pot; the new text must be the one missing alone.
        file(READ ${fresh} pot)
        if(EXPECT_MISSING AND (NOT said MATCHES "found 1 fatal error" OR
                               NOT pot MATCHES "msgid \"${EXPECT_MISSING}\""))
            message(FATAL_ERROR "${language}.po: the new text was not the one found missing:\n${said}")
        endif()
    elseif(EXPECT_MISSING)
        message(FATAL_ERROR "${language}.po: the new text '${EXPECT_MISSING}' was not found missing")
    endif()
    # Placeholders as in the English, plural forms as the header says, no fuzzy entry.
    execute_process(COMMAND ${MSGFMT} --check --statistics -o ${WORK}/${language}.mo ${po}
                    RESULT_VARIABLE status ERROR_VARIABLE said OUTPUT_VARIABLE out)
    if(NOT status EQUAL 0 OR said MATCHES "fuzzy|untranslated")
        list(APPEND problems "${language}.po: ${said}")
    endif()
endforeach()
if(EXPECT_MISSING)
    message(STATUS "the new text is found missing in every language, and nothing else")
    return()
endif()
if(problems)
    list(JOIN problems "\n" text)
    message(FATAL_ERROR "${text}")
endif()
list(LENGTH languages count)
message(STATUS "${count} languages translate every text of the sources")

# Makes OUTPUT from the template INPUT, as configure_file(@ONLY) does, with the grades'
# words that the program GRADE_WORDS (GradeWords.cpp, built from the grade table) prints
# and PROJECT_VERSION:
#   cmake -DGRADE_WORDS=tool -DINPUT=in -DOUTPUT=out -DPROJECT_VERSION=v
#         [-DLANGUAGES=de,ru,... -DLOCALE_DIR=dir] -P ConfigureWithGrades.cmake
# With LANGUAGES, an element of INPUT in one of them (xml:lang="ru", as msgfmt --xml puts
# the translations in) has the grades joined in its own words, from the catalogue in
# LOCALE_DIR/LANGUAGE/LC_MESSAGES/sorvale.mo; every other place the English ones.
cmake_minimum_required(VERSION 3.25)

function(grade_words var)
    execute_process(COMMAND ${GRADE_WORDS} ${ARGN} RESULT_VARIABLE status
                    OUTPUT_VARIABLE printed ERROR_VARIABLE said)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${GRADE_WORDS} ${ARGN} failed: ${status} ${said}")
    endif()
    set(${var} "${printed}" PARENT_SCOPE)
endfunction()

file(READ ${INPUT} text)
string(REPLACE "," ";" languages "${LANGUAGES}")
foreach(language ${languages})
    grade_words(printed ${language} ${LOCALE_DIR}/${language}/LC_MESSAGES/sorvale.mo)
    if(NOT printed MATCHES "GRADE_WORDS=([^\n]*)")
        message(FATAL_ERROR "${GRADE_WORDS} printed no GRADE_WORDS for ${language}")
    endif()
    string(REGEX REPLACE "(xml:lang=\"${language}\">[^<]*)@GRADE_WORDS@"
                         "\\1${CMAKE_MATCH_1}" text "${text}")
endforeach()

grade_words(printed)
string(REPLACE "\n" ";" lines "${printed}")
foreach(line ${lines})
    string(FIND "${line}" "=" equals)
    string(SUBSTRING "${line}" 0 ${equals} name)
    math(EXPR after "${equals} + 1")
    string(SUBSTRING "${line}" ${after} -1 value)
    set(${name} "${value}")
endforeach()
string(CONFIGURE "${text}" text @ONLY)
file(WRITE ${OUTPUT} "${text}")

# Makes OUTPUT from the template INPUT, as configure_file(@ONLY) does, with the grades'
# words that the program GRADE_WORDS (GradeWords.cpp, built from the grade table) prints
# and PROJECT_VERSION:
#   cmake -DGRADE_WORDS=tool -DINPUT=in -DOUTPUT=out -DPROJECT_VERSION=v -P ConfigureWithGrades.cmake
execute_process(COMMAND ${GRADE_WORDS} RESULT_VARIABLE status OUTPUT_VARIABLE printed)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${GRADE_WORDS} failed: ${status}")
endif()
string(REPLACE "\n" ";" lines "${printed}")
foreach(line ${lines})
    string(FIND "${line}" "=" equals)
    string(SUBSTRING "${line}" 0 ${equals} name)
    math(EXPR after "${equals} + 1")
    string(SUBSTRING "${line}" ${after} -1 value)
    set(${name} "${value}")
endforeach()
configure_file(${INPUT} ${OUTPUT} @ONLY)

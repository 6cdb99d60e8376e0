# The grades' words for the manual pages and the desktop's metadata, read from the rows of
# the grade table (itemlist/GradeTable.h), so that a grade added there is named here too.
# The first row is No-Grade, which the desktop program does not offer.
file(STRINGS ${PROJECT_SOURCE_DIR}/itemlist/GradeTable.h rows
     REGEX "^ *\\{\"[^\"]*\", \"[^\"]*\", \"[^\"]*\"\\},?$")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/itemlist/GradeTable.h)
set(words)
foreach(row ${rows})
    string(REGEX REPLACE "^ *\\{\"[^\"]*\", \"[^\"]*\", \"([^\"]*)\"\\},?$" "\\1" word "${row}")
    list(APPEND words ${word})
endforeach()
list(POP_FRONT words NO_GRADE_WORD)
list(LENGTH words count)
if(count LESS 2)
    message(FATAL_ERROR "The grade table's rows were not found in itemlist/GradeTable.h")
endif()
# "D, C, B, A or S", and the same in bold for a manual page: "\fBD\fR, ..., \fBS\fR".
list(POP_BACK words last)
list(JOIN words ", " GRADE_WORDS)
string(APPEND GRADE_WORDS " or ${last}")
list(TRANSFORM words PREPEND "\\fB")
list(TRANSFORM words APPEND "\\fR")
list(JOIN words ", " GRADE_WORDS_BOLD)
string(APPEND GRADE_WORDS_BOLD ", \\fB${last}\\fR")

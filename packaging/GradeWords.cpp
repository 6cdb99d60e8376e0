// Prints the grades' words for the manual pages and the desktop's metadata, as the grade
// table gives them to the programs, one NAME=VALUE a line for ConfigureWithGrades.cmake:
// the lettered grades ("D, C, B, A or S"), the same in bold for a manual page, the word of
// the row without a grade, which the desktop program does not offer, and the word of the
// grade taken when none is asked for.
#include "GradeTable.h"

#include <cstdio>
#include <string>
#include <vector>

int main() {
    using sorvale::GradeTable;
    const std::vector<std::size_t> grades = sorvale::LetteredGrades();
    std::string plain, bold;
    for (std::size_t i = 0; i < grades.size(); ++i) {
        const std::string& word = GradeTable[grades[i]].Word;
        const char* before = i == 0 ? "" : i + 1 < grades.size() ? ", " : " or ";
        plain += before + word;
        bold += std::string(i == 0 ? "" : ", ") + "\\fB" + word + "\\fR";
    }
    std::printf("GRADE_WORDS=%s\nGRADE_WORDS_BOLD=%s\nNO_GRADE_WORD=%s\nDEFAULT_GRADE_WORD=%s\n",
                plain.c_str(), bold.c_str(), GradeTable[sorvale::kNoGrade].Word.c_str(),
                GradeTable[sorvale::kDefaultGrade].Word.c_str());
    return std::ferror(stdout) ? 1 : 0;
}

// Prints the grades' words for the manual pages and the desktop's metadata, as the grade
// table gives them to the programs, one NAME=VALUE a line for ConfigureWithGrades.cmake:
// the lettered grades ("D, C, B, A or S"), the same in bold for a manual page, the word of
// the row without a grade, which the desktop program does not offer, and the word of the
// grade taken when none is asked for.
//   grade_words [LANGUAGE MO]
// With a language and its catalogue (a .mo file), the lettered grades are joined as that
// language joins the last of a list ("D, C, B, A или S"), for the metadata's translations.
#include "GradeTable.h"
#include "Texts.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    using sorvale::GradeTable;
    if (argc == 3) {
        std::ifstream in(argv[2], std::ios::binary);
        std::string mo((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) {
            std::fprintf(stderr, "grade_words: cannot read %s\n", argv[2]);
            return 1;
        }
        sorvale::texts::UseCatalogue(std::move(mo), argv[1]);
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: grade_words [LANGUAGE MO]\n");
        return 2;
    }
    const std::vector<std::size_t> grades = sorvale::LetteredGrades();
    std::string first, bold;
    for (std::size_t i = 0; i + 1 < grades.size(); ++i)
        first += (i == 0 ? "" : ", ") + GradeTable[grades[i]].Word;
    for (std::size_t i = 0; i < grades.size(); ++i)
        bold += std::string(i == 0 ? "" : ", ") + "\\fB" + GradeTable[grades[i]].Word + "\\fR";
    // TRANSLATORS: in the metadata's description, the lettered grades but the last ("D, C,
    // B, A"), then the last ("S").
    const std::string plain = sorvale::TrFormat("%s or %s", first, GradeTable[grades.back()].Word);
    std::printf("GRADE_WORDS=%s\nGRADE_WORDS_BOLD=%s\nNO_GRADE_WORD=%s\nDEFAULT_GRADE_WORD=%s\n",
                plain.c_str(), bold.c_str(), GradeTable[sorvale::kNoGrade].Word.c_str(),
                GradeTable[sorvale::kDefaultGrade].Word.c_str());
    return std::ferror(stdout) ? 1 : 0;
}

/*
 * Picks grade indexes out of GradeTable and builds list file names from captions.
 */
#include "GradeTable.h"

namespace sorvale {

std::vector<std::size_t> LetteredGrades() {
    std::vector<std::size_t> grades;
    for (std::size_t i = 0; i < GradeTable.size(); ++i) {
        // Skips row 0, so the six rows give 1 to 5.
        if (i != kNoGrade)
            grades.push_back(i);
    }
    return grades;
}

std::string ListFileName(const GradeOption& grade) {
    return "List of items " + grade.Caption + ".txt";
}

} // namespace sorvale

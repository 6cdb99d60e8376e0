#include "GradeTable.h"

namespace sorvale {

const std::array<GradeOption, 6> GradeTable{{
    {"No-Grade", "crystal_type=none"},
    {"D-Grade", "crystal_type=d"},
    {"C-Grade", "crystal_type=c"},
    {"B-Grade", "crystal_type=b"},
    {"A-Grade", "crystal_type=a"},
    {"S-Grade", "crystal_type=s"},
}};

std::string ListFileName(const GradeOption& grade) {
    return "List of items " + grade.Caption + ".txt";
}

} // namespace sorvale

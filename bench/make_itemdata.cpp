// Writes a large, realistic item data file for benchmarks: one item per line, tab-separated
// fields, CR LF, grades spread over none and D to S, with set lines now and then.
//   make_itemdata SIZE [SEED] > file      SIZE in bytes, or with a K, M or G suffix
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

const char* const kWords[] = {"sword",    "blade",    "dagger",  "bow",       "staff",  "mace",
                              "axe",      "spear",    "shield",  "helmet",    "gloves", "boots",
                              "tunic",    "robe",     "plate",   "leather",   "chain",  "dark",
                              "elven",    "dwarven",  "great",   "crystal",   "heavy",  "light",
                              "ancient",  "blessed",  "of_fire", "of_ice",    "doom",   "tallum",
                              "draconic", "imperial", "arcana",  "blue_wolf", "avadon"};
// A draw from the table is uniform, so a word listed twice is twice as likely: none, d and c get
// 2/9 of the items each, and b, a and s 1/9 each.
const char* const kGrades[] = {"none", "none", "d", "d", "c", "c", "b", "a", "s"};
const char* const kKinds[] = {"weapon", "armor", "etcitem"};
const char* const kMaterials[] = {"fine_steel", "wood", "leather", "bone", "mithril", "cloth"};

// Each suffix falls through to the smaller ones, adding ten bits a step: "64M" is 64, shifted
// twice, 67108864. A word without digits gives 0, and any other suffix leaves the number as bytes.
unsigned long long ParseSize(const char* text) {
    char* end = nullptr;
    unsigned long long size = std::strtoull(text, &end, 10);
    switch (*end) {
    case 'G':
    case 'g':
        size <<= 10;
        [[fallthrough]];
    case 'M':
    case 'm':
        size <<= 10;
        [[fallthrough]];
    case 'K':
    case 'k':
        size <<= 10;
        break;
    default:
        break;
    }
    return size;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_itemdata SIZE [SEED] > file\n");
        return 2;
    }
    const unsigned long long size = ParseSize(argv[1]);
    // The generator's sequence is fixed by the standard, so one build writes the same file again
    // for the same size and seed. The order of the draws within one expression is the compiler's
    // choice.
    std::mt19937_64 random(argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1);
    // The table is taken by reference to keep its array type: as a pointer, sizeof would no longer
    // give its length.
    auto pick = [&](const auto& table) {
        return table[random() % (sizeof(table) / sizeof(table[0]))];
    };

    std::string line;
    unsigned long long written = 0;
    // The size is checked between lines only, so the file ends with a whole line and may exceed
    // the size asked for by part of one. A size of 0 writes nothing.
    for (unsigned long long id = 1; written < size; ++id) {
        line.clear();
        if (id % 40 == 0) {
            line += "set_begin\t" + std::to_string(id) + "\tslot_chest=[" + pick(kWords) + "_" +
                    pick(kWords) + "]\tslot_legs=[]\tslot_gloves=[" + pick(kWords) +
                    "]\tset_skill=[s_set_bonus]\tset_effect_skill=[none]\tset_end\r\n";
        } else {
            // Drawn once, since item_type further on must repeat the same word.
            const char* kind = pick(kKinds);
            line += "item_begin\t";
            line += kind;
            line +=
                "\t" + std::to_string(id) + "\t[" + pick(kWords) + "_" + pick(kWords) + "_" +
                std::to_string(id % 97) + "]\titem_type=" + kind +
                "\tslot_bit_type={rhand}\tarmor_type=none\tetcitem_type=none\tdelay_share_group=-1"
                "\titem_skill=[none]\tweight=" +
                std::to_string(random() % 9000) + "\tmaterial_type=" + pick(kMaterials) +
                "\tcrystal_type=" + pick(kGrades) +
                "\tcrystal_count=" + std::to_string(random() % 2000) +
                "\tis_trade=1\tis_drop=1\tis_destruct=1\tprice=" +
                std::to_string(random() % 5000000) +
                "\tdefault_action=[action_equip]\tmagic_weapon=0\tenchant_enable=1\titem_end\r\n";
        }
        std::fwrite(line.data(), 1, line.size(), stdout);
        written += line.size();
    }
    // The last buffered bytes leave here, so failing to write them must show in the exit status.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

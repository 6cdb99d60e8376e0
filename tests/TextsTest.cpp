// The words the user reads: catalogues as msgfmt writes them, the plural forms of their
// languages, placeholders, and the language gettext's rules choose from the environment.
#include "Catalogue.h"
#include "ItemList.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

using sorvale::texts::Catalogue;

// Reads the compiled catalogue of one language below SORVALE_LOCALE_DIR, which the build has to
// define as a string. A missing file raises no error here: ReadFile then gives an empty string.
std::string Shipped(const std::string& language) {
    return sorvale::test::ReadFile(std::string(SORVALE_LOCALE_DIR) + "/" + language +
                                   "/LC_MESSAGES/sorvale.mo");
}

// Texts are English again after each test.
class Texts : public testing::Test {
protected:
    // The catalogue in use is shared by the whole process, so one left in place would change the
    // words the next test compares. This runs after a failed ASSERT too.
    void TearDown() override { sorvale::texts::UseCatalogue({}, {}); }
};

struct PluralCase {
    const char* Language;
    std::vector<std::pair<unsigned, const char*>> Counts; // n, the words for it
};

TEST_F(Texts, EachLanguageCountsInItsOwnPluralForms) {
    // The counts sit where the plural rules change. In Russian 1029751 ends in 51, so it takes the
    // form of 1, while 111 ends in 11 and takes the form of 5. In Polish 21 does not go with 1 as
    // it does in Russian. French and Brazilian Portuguese use the singular for 0.
    const PluralCase cases[] = {
        {"de", {{0, "0 Elemente"}, {1, "1 Element"}, {2, "2 Elemente"}, {21, "21 Elemente"}}},
        {"fr", {{0, "0 objet"}, {1, "1 objet"}, {2, "2 objets"}}},
        {"pt_BR", {{0, "0 item"}, {1, "1 item"}, {2, "2 itens"}}},
        {"ru",
         {{1, "1 предмет"}, {2, "2 предмета"}, {4, "4 предмета"}, {5, "5 предметов"},
          {11, "11 предметов"}, {12, "12 предметов"}, {21, "21 предмет"}, {22, "22 предмета"},
          {111, "111 предметов"}, {1029751, "1029751 предмет"}}},
        {"pl",
         {{1, "1 przedmiot"}, {2, "2 przedmioty"}, {5, "5 przedmiotów"}, {12, "12 przedmiotów"},
          {21, "21 przedmiotów"}, {22, "22 przedmioty"}, {112, "112 przedmiotów"}}},
        {"ko", {{1, "아이템 1개"}, {8, "아이템 8개"}}},
        {"zh_CN", {{1, "1 个物品"}, {8, "8 个物品"}}},
    };
    for (const PluralCase& c : cases) {
        sorvale::texts::UseCatalogue(Shipped(c.Language), c.Language);
        // Stops the whole test if the catalogue was not taken, as each count after it would then
        // be compared with English words.
        ASSERT_EQ(sorvale::texts::Language(), c.Language);
        for (const auto& [n, words] : c.Counts)
            EXPECT_EQ(sorvale::ItemCount(n), words) << c.Language << " " << n;
    }
}

TEST_F(Texts, PlaceholdersAreFilledInTheOrderTheLanguagePutsThem) {
    const std::string_view two[] = {"8 items", "List of items D-Grade.txt"};
    EXPECT_EQ(sorvale::FormatText("%s in \"%s\"", two), "8 items in \"List of items D-Grade.txt\"");
    // A number in the placeholder picks the argument, so the second one can be written first.
    EXPECT_EQ(sorvale::FormatText("\"%2$s\"에 %1$s", two), "\"List of items D-Grade.txt\"에 8 items");
    // The doubled percent sign uses up no argument: the placeholder after it still gets the first.
    EXPECT_EQ(sorvale::FormatText("100 %% of %s", two), "100 % of 8 items");
    // Not placeholders: left as they stand; one without an argument: left out.
    EXPECT_EQ(sorvale::FormatText("42 % done, %d, %9$s, %", two), "42 % done, %d, , %");
    sorvale::texts::UseCatalogue(Shipped("ko"), "ko");
    // The English pattern is looked up first and filled afterwards, so callers pass arguments in
    // the English order and the Korean text swaps them.
    EXPECT_EQ(sorvale::TrFormat("%s in \"%s\"", "아이템 8개", "List of items D-Grade.txt"),
              "\"List of items D-Grade.txt\"에 아이템 8개");
}

TEST_F(Texts, ATextTheCatalogueLacksIsEnglishAndSoIsEverythingWithoutOne) {
    sorvale::texts::UseCatalogue(Shipped("de"), "de");
    EXPECT_STREQ(sorvale::Tr("File not found"), "Datei nicht gefunden");
    EXPECT_STREQ(sorvale::Tr("No such text in any catalogue"), "No such text in any catalogue");
    EXPECT_STREQ(sorvale::Tr(""), ""); // not the catalogue's header
    EXPECT_EQ(sorvale::ListFileName(sorvale::GradeTable[1]), "List of items D-Grade.txt");
    // Forty bytes hold the 28-byte header of a .mo file and little more; half a file has a header
    // that names texts beyond its end.
    for (const std::string& broken :
         {std::string(), std::string("not a catalogue at all, only words"),
          Shipped("de").substr(0, 40), Shipped("de").substr(0, Shipped("de").size() / 2)}) {
        // German is in use when the loop starts, so the first round also shows that an unusable
        // catalogue replaces a good one instead of leaving it active.
        sorvale::texts::UseCatalogue(broken, "de");
        EXPECT_STREQ(sorvale::Tr("File not found"), "File not found");
        EXPECT_EQ(sorvale::ItemCount(2), "2 items");
    }
}

// The environment's variables, set for one case and put back after it.
class Environment {
public:
    explicit Environment(std::vector<std::pair<const char*, const char*>> values) {
        // All four are cleared, even those the case does not name, so that the settings of the
        // machine cannot alter the result.
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* old = std::getenv(name);
            // The value is copied because the pointer from getenv may not outlive the change
            // below. An empty optional keeps a variable that was unset apart from one set to
            // nothing.
            saved_.push_back({name, old != nullptr ? std::optional<std::string>(old) : std::nullopt});
            ::unsetenv(name);
        }
        // Only the four names above are saved, so any other name given here would stay set
        // afterwards.
        for (const auto& [name, value] : values)
            ::setenv(name, value, 1);
    }
    ~Environment() {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name, value->c_str(), 1);
            else
                ::unsetenv(name);
        }
    }

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

// The names are in order of preference, and none at all means the texts stay English.
struct ChoiceCase {
    std::vector<std::pair<const char*, const char*>> Environment;
    std::vector<std::string> Names;
};

TEST(UserLanguage, IsChosenFromTheEnvironmentAsGettextChoosesIt) {
    // A UTF-8 locale every system has; the catalogues are UTF-8.
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    // For "sr_RS.UTF-8@latin" the character set is dropped, and names with the modifier come
    // before those without. In "fr::en_GB:de" the empty entry is skipped and en_GB ends the list,
    // so de is not reached.
    const ChoiceCase cases[] = {
        {{}, {}},
        {{{"LANG", "de_DE.UTF-8"}}, {"de_DE", "de"}},
        {{{"LANG", "pt_BR.UTF-8"}}, {"pt_BR", "pt"}},
        {{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "ru_RU.UTF-8"}}, {"ru_RU", "ru"}},
        {{{"LC_MESSAGES", "ru_RU.UTF-8"}, {"LC_ALL", "fr_FR.UTF-8"}}, {"fr_FR", "fr"}},
        {{{"LANG", "sr_RS.UTF-8@latin"}}, {"sr_RS@latin", "sr@latin", "sr_RS", "sr"}},
        // LANGUAGE's list comes first, but not in the C locale.
        {{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "ko:zh_CN"}}, {"ko", "zh_CN", "zh"}},
        {{{"LANG", "C.UTF-8"}, {"LANGUAGE", "de"}}, {}},
        {{{"LC_ALL", "C"}, {"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "de"}}, {}},
        {{{"LANGUAGE", "de"}}, {}},
        // English, the sources' own, asked for by name, wins over what follows it.
        {{{"LANG", "en_US.UTF-8"}}, {}},
        {{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "fr::en_GB:de"}}, {"fr"}},
    };
    for (const ChoiceCase& c : cases) {
        // Lives for one round of the loop, so the old variables are back before the next case
        // saves them.
        const Environment set(c.Environment);
        EXPECT_EQ(sorvale::texts::UserLanguages(), c.Names)
            << testing::PrintToString(c.Environment);
    }
    // A locale of another character set keeps English.
    ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
    // The same LANG gave de_DE and de above; only the character set of LC_CTYPE differs now.
    const Environment set(std::vector<std::pair<const char*, const char*>>{{"LANG", "de_DE.UTF-8"}});
    EXPECT_TRUE(sorvale::texts::UserLanguages().empty());
}

} // namespace

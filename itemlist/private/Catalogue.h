// A message catalogue as msgfmt writes it (a .mo file), and where the system keeps the
// user's: Texts.cpp reads catalogues, Texts_posix.cpp and Texts_win.cpp find them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sorvale::texts {

class Catalogue {
public:
    // `mo`, the bytes of a .mo file; a catalogue with no texts when they are not one.
    Catalogue(std::string mo, std::string language);

    bool Empty() const { return count_ == 0; }
    const std::string& Language() const { return language_; }
    // The translation of `english` (for a text with plural forms, its singular), or null.
    // `form` picks the plural form; a catalogue with fewer forms gives its last.
    const char* Find(const char* english, unsigned form = 0) const;
    // The plural form the catalogue's language takes for `n`, by its Plural-Forms header;
    // English's (one form for 1, another for the rest) when it has none.
    unsigned PluralForm(std::uint64_t n) const;

private:
    std::uint32_t Word(std::size_t at) const;
    // The string the table at `table` holds at `index`: its offset, or 0 when it does not
    // lie within the file with a NUL after it.
    std::size_t StringAt(std::size_t table, std::uint32_t index, std::uint32_t* length) const;

    std::string mo_;
    std::string language_;
    bool swapped_ = false;
    std::uint32_t count_ = 0, originals_ = 0, translations_ = 0;
    std::string plural_; // the Plural-Forms expression
    unsigned forms_ = 2;
};

// The names to look for the user's catalogue under, best first ("de_DE", "de", ...);
// empty when the user's language is English or the C locale's.
std::vector<std::string> UserLanguages();
// The catalogue of `language` that the program ships, its bytes; empty when there is none.
std::string ShippedCatalogue(const std::string& language);

// The names to look for under a locale's name as gettext writes them
// ("ll_CC.codeset@modifier"), best first; empty for C, POSIX and English.
std::vector<std::string> LanguageNames(std::string_view locale);

} // namespace sorvale::texts

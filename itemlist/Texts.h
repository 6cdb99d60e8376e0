// The words the user reads, in the user's language. Every text a program shows is written
// in English in the sources, marked by one of the calls below, and looked up in the
// catalogue of the user's language (po/: a .mo file that msgfmt made). xgettext finds the
// marked texts by these names (po/CMakeLists.txt), so a text shown without one is a text
// that no translator ever sees.
//
// Placeholders are C's: %s for each argument in turn, %2$s where a language puts them in
// another order, %% for a percent sign; only texts given to TrFormat and TrPlural have them.
//
// Until a front end calls texts::UseUserLanguage, every text is English: the engine's
// tests and a program that never asks read the sources' words.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace sorvale {

// Marks `english` for the catalogue and gives it back as it is: for a table of texts,
// each translated with Tr where it is shown (the Win32 forms' wide texts too).
constexpr const char* TrMark(const char* english) {
    return english;
}
constexpr const wchar_t* TrMark(const wchar_t* english) {
    return english;
}

// `english` in the user's language; itself when the catalogue has no translation for it.
// The text lives as long as the program.
const char* Tr(const char* english);

// `pattern` with each placeholder replaced by its argument, as the placeholders are
// described above. A placeholder without an argument is left out.
std::string FormatText(std::string_view pattern, std::span<const std::string_view> args);

// The translation of `pattern`, with its placeholders filled in from `args`.
template <class... Args> std::string TrFormat(const char* pattern, const Args&... args) {
    const std::array<std::string_view, sizeof...(Args)> list{std::string_view(args)...};
    return FormatText(Tr(pattern), list);
}

// The translation of `singular` / `plural` for the count `n`, in the plural form the
// language takes for it (Russian and Polish have three, Korean and Chinese one), with its
// placeholders filled in from `args` (the count among them, written as it is to be shown).
const char* TrPluralPattern(const char* singular, const char* plural, std::uint64_t n);
template <class... Args>
std::string TrPlural(const char* singular, const char* plural, std::uint64_t n,
                     const Args&... args) {
    const std::array<std::string_view, sizeof...(Args)> list{std::string_view(args)...};
    return FormatText(TrPluralPattern(singular, plural, n), list);
}

namespace texts {

// From now on texts are in the user's language: on Linux the first of LANGUAGE's list that
// has a catalogue, else that of LC_ALL, LC_MESSAGES or LANG (the first one set), as gettext
// chooses, none in the C locale or where the locale's character set is not UTF-8 (call
// setlocale first); on Windows the user's display languages. The catalogue is read when
// the first text is looked up, so a run that shows none reads none.
void UseUserLanguage();

// From now on texts are looked up in `mo`, the bytes of a .mo file, for `language` ("de",
// "pt_BR"); English again when `mo` is empty or not a catalogue. The user's language comes
// into use this way too, with the catalogue found for it.
void UseCatalogue(std::string mo, std::string language);

// The language of the catalogue in use, as it is named in po/ ("de", "pt_BR"); empty while
// texts are English.
std::string Language();

} // namespace texts

} // namespace sorvale

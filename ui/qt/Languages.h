// The desktop program in the user's language on Qt: its own texts from its catalogue
// (po/), Qt's (the file dialog, the message boxes' buttons) from Qt's translations, and
// numbers as the user's locale writes them.
#pragma once

#include <cstdint>
#include <string>

// At start, before any text is made: the user's locale and language (as gettext chooses
// it, itemlist/Texts.h), and numbers in the locale's way.
void UseUserLanguage();

// Once the application is made: the translators of the forms' texts (uic hands them to Qt)
// and of Qt's own, in the catalogue's language.
void InstallTranslators();

// `n` as the user's locale writes it, grouped: "1.029.759" in German.
std::string LocaleNumber(std::uint64_t n);

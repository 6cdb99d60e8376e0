// The Win32 program in German, under Wine with a German LANG (with_locale.sh), which Wine
// takes for the user's display language and regional settings: the catalogue compiled into
// the program is found and the forms, the notes and the count speak German, while the
// grade captions and the credits stay as they are.
#include "AboutWindow.h"
#include "Languages.h"
#include "MainWindow.h"

#include <gtest/gtest.h>

namespace {

TEST(Win32InGerman, TheFormsSpeakTheUsersLanguage) {
    UseUserLanguage();
    ASSERT_EQ(sorvale::texts::Language(), "de");
    Application application;
    MainWindow window;
    EXPECT_EQ(WindowText(window.makeListButton), L"&Liste erstellen");
    EXPECT_EQ(WindowText(window.aboutButton), L"Ü&ber");
    EXPECT_EQ(WindowText(window.gradeGroup), L"Stufe wählen");
    EXPECT_EQ(WindowText(window.pathLabel), L"Itemdaten");
    const wchar_t* const captions[] = {L"No-Grade", L"D-Grade", L"C-Grade",
                                       L"B-Grade",  L"A-Grade", L"S-Grade"};
    for (std::size_t i = 0; i < std::size(captions); ++i)
        EXPECT_EQ(WindowText(window.gradeButtons[i]), captions[i]);
    AboutWindow about(window.handle());
    EXPECT_EQ(WindowText(about.handle()), L"Über");
    EXPECT_EQ(WindowText(about.closeButton), L"&Schließen");
    const std::wstring notes = WindowText(about.notes);
    EXPECT_EQ(notes.rfind(L"Bedienung:\r\n-Speichern Sie Ihre itemdata.txt als ANSI\r\n", 0), 0u)
        << sorvale::Utf8FromWide(notes);
    EXPECT_NE(notes.find(L"\r\nProgram maded by Tarvel\r\nDrevane Team\r\n"), std::wstring::npos);
}

TEST(Win32InGerman, CountsAsTheUsersSettingsWriteThem) {
    UseUserLanguage();
    EXPECT_EQ(LocaleNumber(1029759), "1.029.759");
    EXPECT_EQ(sorvale::ItemCount(1029759, sorvale::desktop::ShownNumber(1029759)),
              "1.029.759 Elemente");
    EXPECT_EQ(sorvale::ItemCount(1), "1 Element"); // the command line's plain digits
    EXPECT_EQ(sorvale::TrFormat("Cannot create file \"%s\". %s", "x", "y"),
              "Die Datei „x“ kann nicht erstellt werden. y");
}

} // namespace

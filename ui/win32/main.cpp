#include "MainWindow.h"

#include <cstdint>
#include <string>

namespace {

// Numbers as the user's regional settings write them, grouped ("1.029.759"), no decimals.
std::string LocaleNumber(std::uint64_t n) {
    const std::wstring digits = std::to_wstring(n);
    wchar_t grouping[16] = {}, thousands[8] = {}, decimal[8] = {};
    NUMBERFMTW format{};
    if (::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SGROUPING, grouping, 16) > 0 &&
        ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_STHOUSAND, thousands, 8) > 0 &&
        ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, decimal, 8) > 0) {
        // "3;0" is groups of three, "3;2;0" three, then twos: NUMBERFMT's 3 and 32.
        UINT groups = 0;
        for (const wchar_t* c = grouping; *c != L'\0'; ++c) {
            if (*c >= L'1' && *c <= L'9')
                groups = groups * 10 + static_cast<UINT>(*c - L'0');
        }
        format.Grouping = groups;
        format.lpThousandSep = thousands;
        format.lpDecimalSep = decimal;
        wchar_t shown[64] = {};
        if (::GetNumberFormatEx(LOCALE_NAME_USER_DEFAULT, 0, digits.c_str(), &format, shown, 64) > 0)
            return sorvale::Utf8FromWide(shown);
    }
    return std::to_string(n);
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show) {
    sorvale::texts::UseUserLanguage(); // the user's display language
    sorvale::desktop::UseNumberFormat(LocaleNumber);
    return RunSorvale(StartArguments(::GetCommandLineW()), show);
}

#include "Languages.h"

#include "DesktopCommand.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

void UseUserLanguage() {
    sorvale::texts::UseUserLanguage();
    sorvale::desktop::UseNumberFormat(LocaleNumber);
}

std::string LocaleNumber(std::uint64_t n) {
    const std::wstring digits = std::to_wstring(n);
    wchar_t grouping[16] = {}, thousands[8] = {}, decimal[8] = {};
    if (::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SGROUPING, grouping, 16) > 0 &&
        ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_STHOUSAND, thousands, 8) > 0 &&
        ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, decimal, 8) > 0) {
        // "3;0" is groups of three, "3;2;0" three, then twos: NUMBERFMT's 3 and 32.
        UINT groups = 0;
        for (const wchar_t* c = grouping; *c != L'\0'; ++c) {
            if (*c >= L'1' && *c <= L'9')
                groups = groups * 10 + static_cast<UINT>(*c - L'0');
        }
        NUMBERFMTW format{};
        format.Grouping = groups;
        format.lpThousandSep = thousands;
        format.lpDecimalSep = decimal;
        wchar_t shown[64] = {};
        if (::GetNumberFormatEx(LOCALE_NAME_USER_DEFAULT, 0, digits.c_str(), &format, shown, 64) >
            0)
            return sorvale::Utf8FromWide(shown);
    }
    return std::to_string(n);
}

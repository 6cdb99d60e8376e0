// Where the user's language and its catalogue come from on Windows: the user's display
// languages, and the catalogues compiled into the program as resources (CATALOGUE_de, ...).
#include "Catalogue.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "System.h"

namespace sorvale::texts {

namespace {

// A Windows language name ("de-DE", "zh-Hans-CN", "pt-BR") as gettext names it ("de_DE",
// "zh_CN", "pt_BR"): the language, and the region when there is one. Chinese in its
// simplified script is China's, in its traditional one Taiwan's, unless a region is given.
std::string GettextName(std::wstring_view windows) {
    std::vector<std::string> parts;
    std::string part;
    for (const wchar_t c : windows) {
        if (c == L'-' || c == L'_') {
            parts.push_back(part);
            part.clear();
        } else if (c < 0x80) {
            part += static_cast<char>(c);
        }
    }
    parts.push_back(part);
    std::string name = parts.front();
    std::string region;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        if (parts[i].size() == 2 || (parts[i].size() == 3 && parts[i][0] >= '0' && parts[i][0] <= '9'))
            region = parts[i];
        else if (region.empty() && name == "zh" && parts[i] == "Hans")
            region = "CN";
        else if (region.empty() && name == "zh" && parts[i] == "Hant")
            region = "TW";
    }
    for (char& c : region)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return region.empty() ? name : name + "_" + region;
}

} // namespace

std::vector<std::string> UserLanguages() {
    std::vector<std::string> names;
    ULONG count = 0, size = 0;
    std::wstring list;
    if (::GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, nullptr, &size) && size > 0) {
        list.resize(size);
        if (!::GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, list.data(), &size))
            list.clear();
    }
    if (list.empty() || list[0] == L'\0') {
        wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
        if (::LCIDToLocaleName(MAKELCID(::GetUserDefaultUILanguage(), SORT_DEFAULT), name,
                               LOCALE_NAME_MAX_LENGTH, 0) > 0)
            list = std::wstring(name) + L'\0';
    }
    for (std::size_t at = 0; at < list.size() && list[at] != L'\0';) {
        const std::size_t end = list.find(L'\0', at);
        const std::vector<std::string> more =
            LanguageNames(GettextName(std::wstring_view(list).substr(at, end - at)));
        // English, the sources' own, wins over the languages after it.
        if (more.empty())
            break;
        names.insert(names.end(), more.begin(), more.end());
        at = end == std::wstring::npos ? list.size() : end + 1;
    }
    return names;
}

std::string ShippedCatalogue(const std::string& language) {
    const HMODULE program = ::GetModuleHandleW(nullptr);
    const HRSRC found = ::FindResourceW(program, WideFromUtf8("CATALOGUE_" + language).c_str(),
                                        MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    if (found == nullptr)
        return {};
    const HGLOBAL loaded = ::LoadResource(program, found);
    const void* bytes = loaded != nullptr ? ::LockResource(loaded) : nullptr;
    if (bytes == nullptr)
        return {};
    return std::string(static_cast<const char*>(bytes), ::SizeofResource(program, found));
}

} // namespace sorvale::texts

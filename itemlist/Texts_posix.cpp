// Where the user's language and its catalogue come from on Linux and its kind: the
// environment, as gettext reads it, and share/locale beside the program.
#include "Catalogue.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <langinfo.h>

namespace sorvale::texts {

namespace fs = std::filesystem;

namespace {

std::string_view Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The folders the program's catalogues may be in: share/locale of the tree it is installed
// in (bin/../share/locale), or of the build tree it was built in, one level further up.
std::vector<fs::path> CatalogueFolders() {
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error || program.empty())
        return {};
    const fs::path folder = program.parent_path();
    return {folder.parent_path() / "share" / "locale",
            folder.parent_path().parent_path() / "share" / "locale"};
}

} // namespace

std::vector<std::string> UserLanguages() {
    // The catalogues are UTF-8: a locale of another character set (or none set up, which
    // leaves the C locale) keeps the sources' English.
    const char* codeset = ::nl_langinfo(CODESET);
    if (codeset == nullptr || std::strcmp(codeset, "UTF-8") != 0)
        return {};
    std::string_view messages;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        messages = Variable(name);
        if (!messages.empty())
            break;
    }
    // In the C locale LANGUAGE is not looked at.
    const std::string_view base = messages.substr(0, messages.find_first_of(".@"));
    if (base.empty() || base == "C" || base == "POSIX")
        return {};
    std::vector<std::string> names;
    std::string_view list = Variable("LANGUAGE");
    if (list.empty())
        list = messages;
    while (!list.empty()) {
        const std::size_t colon = list.find(':');
        const std::string_view entry = list.substr(0, colon);
        list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
        if (entry.empty())
            continue;
        const std::vector<std::string> more = LanguageNames(entry);
        // English, asked for by name, is the sources' own: what follows it is not wanted.
        if (more.empty())
            break;
        names.insert(names.end(), more.begin(), more.end());
    }
    return names;
}

std::string ShippedCatalogue(const std::string& language) {
    for (const fs::path& folder : CatalogueFolders()) {
        std::ifstream file(folder / language / "LC_MESSAGES" / "sorvale.mo", std::ios::binary);
        if (!file)
            continue;
        std::ostringstream bytes;
        bytes << file.rdbuf();
        if (file.bad())
            continue;
        return std::move(bytes).str();
    }
    return {};
}

} // namespace sorvale::texts

/*
 * Turns the program's English texts into the user's language from a compiled gettext catalogue
 * held in memory, and fills in arguments. Tr and TrPluralPattern ask Current for the catalogue in
 * use, which reads the user's at the first need, and fall back on English when it has no
 * translation. Catalogue checks its table bounds once, when it is built; Find then searches the
 * sorted originals, and PluralForm picks a number's form by evaluating the header's expression.
 */
#include "Texts.h"

#include "Catalogue.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace sorvale {

namespace texts {

namespace {

// The first word of a catalogue. Found with its bytes reversed, 0xde120495, it shows that the
// file's words are in the other byte order.
constexpr std::uint32_t kMagic = 0x950412de;

std::uint32_t Swap(std::uint32_t v) {
    return (v >> 24) | ((v >> 8) & 0xff00) | ((v << 8) & 0xff0000) | (v << 24);
}

// A Plural-Forms expression, C's operators on unsigned numbers, evaluated for one n as it
// is read. Anything it cannot read gives 0, the first form.
class PluralExpression {
public:
    PluralExpression(std::string_view text, std::uint64_t n) : text_(text), n_(n) {}

    // Each level below reads operators of one precedence and calls the next tighter one for its
    // operands. For n = 1, "n != 1" makes Equality compare 1 with 1 and give 0. Text left over
    // counts as unreadable.
    std::uint64_t Value() {
        const std::uint64_t value = Conditional();
        Skip();
        return ok_ && at_ == text_.size() ? value : 0;
    }

private:
    void Skip() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' ||
                                      text_[at_] == '\n' || text_[at_] == '\r'))
            ++at_;
    }
    bool Take(std::string_view op) {
        Skip();
        if (text_.substr(at_, op.size()) != op)
            return false;
        // "<" is not the start of "<=", nor "!" of "!=", nor "=" ... alone.
        if (op.size() == 1 && at_ + 1 < text_.size() && text_[at_ + 1] == '=' &&
            (op == "<" || op == ">" || op == "!"))
            return false;
        if ((op == "|" || op == "&") && at_ + 1 < text_.size() && text_[at_ + 1] == op[0])
            return false;
        at_ += op.size();
        return true;
    }

    std::uint64_t Conditional() {
        const std::uint64_t condition = Or();
        if (!Take("?"))
            return condition;
        // Both branches are read whatever the condition, since reading is what moves at_ past
        // them. The recursion lets another "?:" follow the ":", as in "n==1 ? 0 : n==2 ? 1 : 2".
        const std::uint64_t yes = Conditional();
        if (!Take(":"))
            ok_ = false;
        const std::uint64_t no = Conditional();
        return condition != 0 ? yes : no;
    }
    std::uint64_t Or() {
        std::uint64_t value = And();
        // The right side is read even when the left already decides the result; skipping it would
        // leave its text in front of the next operator.
        while (Take("||"))
            value = (And() != 0) | (value != 0);
        return value;
    }
    std::uint64_t And() {
        std::uint64_t value = Equality();
        while (Take("&&"))
            value = (Equality() != 0) & (value != 0);
        return value;
    }
    std::uint64_t Equality() {
        std::uint64_t value = Relation();
        for (;;) {
            if (Take("=="))
                value = value == Relation();
            else if (Take("!="))
                value = value != Relation();
            else
                return value;
        }
    }
    std::uint64_t Relation() {
        std::uint64_t value = Sum();
        for (;;) {
            if (Take("<="))
                value = value <= Sum();
            else if (Take(">="))
                value = value >= Sum();
            else if (Take("<"))
                value = value < Sum();
            else if (Take(">"))
                value = value > Sum();
            else
                return value;
        }
    }
    std::uint64_t Sum() {
        std::uint64_t value = Product();
        for (;;) {
            if (Take("+"))
                value += Product();
            else if (Take("-"))
                value -= Product();
            else
                return value;
        }
    }
    std::uint64_t Product() {
        std::uint64_t value = Unary();
        for (;;) {
            if (Take("*")) {
                value *= Unary();
            } else if (Take("/") || Take("%")) {
                const bool remainder = text_[at_ - 1] == '%';
                const std::uint64_t by = Unary();
                // A division by zero would be undefined here, so it makes the whole expression
                // unreadable and Value gives 0.
                if (by == 0) {
                    ok_ = false;
                    return 0;
                }
                value = remainder ? value % by : value / by;
            } else {
                return value;
            }
        }
    }
    std::uint64_t Unary() {
        if (Take("!"))
            return Unary() == 0;
        Skip();
        if (Take("(")) {
            const std::uint64_t value = Conditional();
            if (!Take(")"))
                ok_ = false;
            return value;
        }
        if (at_ < text_.size() && text_[at_] == 'n') {
            ++at_;
            return n_;
        }
        if (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
            std::uint64_t value = 0;
            while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9')
                value = value * 10 + static_cast<std::uint64_t>(text_[at_++] - '0');
            return value;
        }
        ok_ = false;
        return 0;
    }

    std::string_view text_;
    std::uint64_t n_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

// The value of `field` ("Plural-Forms:") in a catalogue's header, up to its line's end.
std::string_view HeaderField(std::string_view header, std::string_view field) {
    for (std::size_t at = 0; at < header.size();) {
        std::size_t end = header.find('\n', at);
        if (end == std::string_view::npos)
            end = header.size();
        const std::string_view line = header.substr(at, end - at);
        if (line.starts_with(field))
            return line.substr(field.size());
        at = end + 1;
    }
    return {};
}

} // namespace

Catalogue::Catalogue(std::string mo, std::string language)
    : mo_(std::move(mo)), language_(std::move(language)) {
    // The size of seven header words, so the Word calls on the header stay inside mo_. Each early
    // return comes before count_ is set.
    if (mo_.size() < 28)
        return;
    std::uint32_t magic = 0;
    std::memcpy(&magic, mo_.data(), 4);
    if (magic != kMagic && Swap(magic) != kMagic)
        return;
    swapped_ = magic != kMagic;
    if (Word(4) >> 16 != 0) // a major revision this reader does not know
        return;
    const std::uint32_t count = Word(8);
    originals_ = Word(12);
    translations_ = Word(16);
    // A table entry is 8 bytes, a length and an offset. The offsets are compared first so that the
    // subtractions cannot wrap: with 100 bytes and a table at 28, (100 - 28) / 8 = 9 entries fit.
    // StringAt relies on this.
    if (originals_ > mo_.size() || translations_ > mo_.size() ||
        count > (mo_.size() - originals_) / 8 || count > (mo_.size() - translations_) / 8)
        return;
    count_ = count;
    if (const char* header = Find("")) {
        const std::string_view forms = HeaderField(header, "Plural-Forms:");
        if (const auto n = forms.find("nplurals="); n != std::string_view::npos) {
            forms_ = 0;
            for (std::size_t at = n + 9; at < forms.size() && forms[at] >= '0' && forms[at] <= '9';
                 ++at)
                forms_ = forms_ * 10 + static_cast<unsigned>(forms[at] - '0');
            if (forms_ == 0 || forms_ > 16)
                forms_ = 2;
        }
        // Cannot match inside "nplurals=", which has an s before the sign. From "nplurals=2;
        // plural=(n != 1);" forms_ becomes 2 and the expression "(n != 1)".
        if (const auto p = forms.find("plural="); p != std::string_view::npos) {
            std::string_view expression = forms.substr(p + 7);
            expression = expression.substr(0, expression.find(';'));
            plural_ = expression;
        }
    }
}

std::uint32_t Catalogue::Word(std::size_t at) const {
    std::uint32_t word = 0;
    // Copied, since a word in the file need not be aligned. The caller makes sure that at + 4 is
    // within mo_.
    std::memcpy(&word, mo_.data() + at, 4);
    return swapped_ ? Swap(word) : word;
}

std::size_t Catalogue::StringAt(std::size_t table, std::uint32_t index,
                                std::uint32_t* length) const {
    const std::uint32_t size = Word(table + 8 * std::size_t{index});
    const std::uint32_t offset = Word(table + 8 * std::size_t{index} + 4);
    // Offset 0 holds the magic word, so 0 can stand for failure. Subtracting avoids a sum that
    // could wrap: in 100 bytes, a text at 90 may have 9 bytes and its NUL at 99. That NUL lets
    // Find use strcmp and strlen.
    if (offset == 0 || offset >= mo_.size() || size >= mo_.size() - offset ||
        mo_[offset + size] != '\0')
        return 0;
    *length = size;
    return offset;
}

const char* Catalogue::Find(const char* english, unsigned form) const {
    // msgfmt sorts the originals by their bytes; a text with plural forms is its singular,
    // a NUL and its plural, so it sorts and compares by the singular.
    std::uint32_t low = 0, high = count_;
    while (low < high) {
        const std::uint32_t middle = low + (high - low) / 2;
        std::uint32_t length = 0;
        const std::size_t at = StringAt(originals_, middle, &length);
        if (at == 0 && middle != 0)
            return nullptr; // not a catalogue to trust
        const int order = std::strcmp(at == 0 ? "" : mo_.data() + at, english);
        if (order < 0) {
            low = middle + 1;
        } else if (order > 0) {
            high = middle;
        } else {
            const std::size_t text = StringAt(translations_, middle, &length);
            if (text == 0)
                return nullptr;
            // The forms, NUL after NUL: the one asked for, or the last there is.
            const char* found = mo_.data() + text;
            const char* const end = found + length;
            for (unsigned i = 0; i < form; ++i) {
                // end is the last form's closing NUL. For "a", NUL, "b" the length is 3: form 1
                // starts at 2, while for form 2 the next start would be 4, past the end, so "b"
                // stays.
                const char* next = found + std::strlen(found) + 1;
                if (next > end)
                    break;
                found = next;
            }
            // An empty translation means untranslated: null sends the caller back to English. The
            // header, asked for by the empty text, is returned even when empty.
            return *found == '\0' && english[0] != '\0' ? nullptr : found;
        }
    }
    return nullptr;
}

unsigned Catalogue::PluralForm(std::uint64_t n) const {
    if (plural_.empty())
        return n == 1 ? 0 : 1;
    // A form the header did not announce becomes the first. With "(n != 1)" and 2 forms, 1 gives
    // form 0 and 5 gives form 1.
    const std::uint64_t form = PluralExpression(plural_, n).Value();
    return form < forms_ ? static_cast<unsigned>(form) : 0;
}

namespace {

// Catalogues are kept for the program's life: the texts handed out point into them.
std::atomic<const Catalogue*> inUse{nullptr}; // null: English
// UseUserLanguage was called and the user's catalogue is still to be read.
std::atomic<bool> userPending{false};
// Held while the user's catalogue is read, so that one thread reads it and others that need a text
// wait.
std::mutex userRead;

const Catalogue* Kept(std::unique_ptr<Catalogue> catalogue) {
    if (catalogue->Empty())
        return nullptr;
    // Every catalogue ever used, never destroyed, not even at exit: a thread may still be
    // showing a text of one while the program ends.
    static std::mutex keptLock;
    static auto* const kept = new std::vector<std::unique_ptr<Catalogue>>;
    const std::lock_guard lock(keptLock);
    kept->push_back(std::move(catalogue));
    return kept->back().get();
}

const Catalogue* Current() {
    if (userPending.load(std::memory_order_acquire)) {
        const std::lock_guard<std::mutex> reading(userRead);
        // Looked at again under the lock: another thread may have finished the reading while this
        // one waited.
        if (userPending.load(std::memory_order_acquire)) {
            std::string mo, language;
            for (const std::string& name : UserLanguages()) {
                mo = ShippedCatalogue(name);
                if (!mo.empty()) {
                    language = name;
                    break;
                }
            }
            // Called even when no catalogue was found, since it also clears userPending; otherwise
            // the next text would start the search again.
            UseCatalogue(std::move(mo), std::move(language));
        }
    }
    return inUse.load(std::memory_order_acquire);
}

} // namespace

void UseUserLanguage() {
    userPending.store(true, std::memory_order_release);
}

void UseCatalogue(std::string mo, std::string language) {
    // Stored before userPending is cleared: in the other order a thread could see nothing pending
    // and still get the old catalogue.
    inUse.store(Kept(std::make_unique<Catalogue>(std::move(mo), std::move(language))),
                std::memory_order_release);
    userPending.store(false, std::memory_order_release);
}

std::string Language() {
    const Catalogue* catalogue = Current();
    return catalogue != nullptr ? catalogue->Language() : std::string();
}

// Gives the names to look for, the closest first: "de_AT.UTF-8@euro" loses its encoding and gives
// "de_AT@euro", "de@euro", "de_AT" and "de".
std::vector<std::string> LanguageNames(std::string_view locale) {
    std::string_view modifier;
    if (const auto at = locale.find('@'); at != std::string_view::npos) {
        modifier = locale.substr(at);
        locale = locale.substr(0, at);
    }
    locale = locale.substr(0, locale.find('.'));
    const std::string_view language = locale.substr(0, locale.find('_'));
    // The texts are English already, so "en_GB" needs no catalogue; "C.UTF-8" ends here too, its
    // encoding being cut off.
    if (language.empty() || language == "C" || language == "POSIX" || language == "en")
        return {};
    std::vector<std::string> names;
    const auto add = [&names](std::string_view base, std::string_view tail) {
        std::string name = std::string(base) + std::string(tail);
        for (const std::string& known : names) {
            if (known == name)
                return;
        }
        names.push_back(std::move(name));
    };
    if (!modifier.empty()) {
        add(locale, modifier);
        add(language, modifier);
    }
    add(locale, "");
    add(language, "");
    return names;
}

} // namespace texts

const char* Tr(const char* english) {
    if (*english == '\0')
        return english; // the catalogue's header is not a text
    if (const texts::Catalogue* catalogue = texts::Current()) {
        if (const char* found = catalogue->Find(english))
            return found;
    }
    return english;
}

const char* TrPluralPattern(const char* singular, const char* plural, std::uint64_t n) {
    // The singular is the key for every form, as Find compares up to the first NUL; without a
    // translation English's own rule chooses.
    if (const texts::Catalogue* catalogue = texts::Current()) {
        if (const char* found = catalogue->Find(singular, catalogue->PluralForm(n)))
            return found;
    }
    return n == 1 ? singular : plural;
}

std::string FormatText(std::string_view pattern, std::span<const std::string_view> args) {
    std::string text;
    text.reserve(pattern.size() + 32);
    std::size_t next = 0; // the argument a plain %s takes
    for (std::size_t at = 0; at < pattern.size(); ++at) {
        if (pattern[at] != '%' || at + 1 == pattern.size()) {
            text += pattern[at];
            continue;
        }
        if (pattern[at + 1] == '%') {
            text += '%';
            ++at;
            continue;
        }
        std::size_t end = at + 1;
        std::size_t number = 0;
        while (end < pattern.size() && pattern[end] >= '0' && pattern[end] <= '9')
            number = number * 10 + static_cast<std::size_t>(pattern[end++] - '0');
        // Digits are a position only with a "$" after them: "%2$s" takes the second argument and
        // leaves next alone. For "%5d" end goes back, and the "%" is copied as text.
        const bool positional = end > at + 1 && end < pattern.size() && pattern[end] == '$';
        if (positional)
            ++end;
        else
            end = at + 1;
        // Positions start at 1; "%0$s" stays as text, since number - 1 would wrap.
        if (end < pattern.size() && pattern[end] == 's' && (!positional || number > 0)) {
            const std::size_t index = positional ? number - 1 : next++;
            if (index < args.size())
                text += args[index];
            at = end;
        } else {
            text += pattern[at]; // not a placeholder: the percent sign as it stands
        }
    }
    return text;
}

} // namespace sorvale

// Wide text (UTF-16, UTF-32) as the scan reads it: each code unit as a run of bytes in
// which the characters that the rule of a line looks for ("[", "]", CR, LF and the keys'
// ASCII letters) stand as their own single bytes, and nothing else does. Any unit below
// 0x80 is that one byte; any other unit is a lead byte (0xC0 and above) and continuation
// bytes (0x80 to 0xBF), the form UTF-8 gives a number, stretched to 32 bits; the bytes of
// a unit cut short at the end of the data are kept one by one behind a lead byte of their
// own. So the 8-bit scan finds keys, brackets and line ends at unit boundaries only, and a
// name's units come back from its bytes exactly as they stood, whatever they are.
#pragma once

#include "NameList.h"
#include "Scan.h"
#include "Sources.h"
#include "WideText.h"

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sorvale {

// The most bytes one unit takes in the scan's form.
inline constexpr std::size_t kLongestUnitBytes = 7;

// The scan's form of a key given as 8-bit text: each byte as the unit of the same value.
std::string UnitKey(std::string_view key);

// Appends the units of `text`, in the scan's form, to `out` as bytes of `encoding`.
void AppendEncoded(std::string_view text, TextEncoding encoding, std::string& out);

// Wide data read from `raw` and handed on in the scan's form. At the start of the data
// (`atStart`) a byte order mark of the encoding is not part of the text.
class UnitSource final : public ByteSource {
public:
    UnitSource(ByteSource& raw, TextEncoding encoding, bool atStart);
    std::size_t Read(char* dst, std::size_t capacity) override;
    // Where the raw data can be read again (a file's can), so can what was handed on: the
    // units from the raw data again, from a place where both were at a unit's start.
    bool CanReadAgain() const override { return raw_.CanReadAgain(); }
    void ReadAgain(std::uint64_t offset, char* dst, std::size_t size) override;

private:
    // Reads more raw data after the part of a unit held; false at the end of the data.
    bool Refill();
    // Converts the whole units held into [out, outEnd) while a unit surely fits; returns
    // the end of what it wrote.
    char* Convert(char* out, char* outEnd);

    ByteSource& raw_;
    TextEncoding encoding_;
    std::size_t width_;
    std::unique_ptr<char[]> bytes_; // raw data: [begin_, end_) not converted yet
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool ended_ = false;
    bool markChecked_;
    std::string pending_; // converted, not yet handed on (for a caller with little room)
    std::size_t pendingAt_ = 0;
    std::uint64_t rawAt_ = 0;  // where bytes_ starts in the raw data
    std::uint64_t handed_ = 0; // bytes handed on so far
    // Where the bytes handed on and the raw data were at a unit's start together, in
    // order: (offset handed on, raw offset). Kept only where the raw data can be read again.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> starts_;
};

// CollectFromStream for wide data in `options.Encoding`, at the start of the data or (in
// ranges) at the start of a line after it.
ScanResult CollectUnits(ByteSource& raw, std::span<const std::string_view> keys,
                        const ScanOptions& options, bool atStart);

} // namespace sorvale

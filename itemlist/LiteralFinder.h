// Finds a literal in a byte range fast: a vector scan for two of the literal's bytes at
// their distance apart, verifying the whole literal only where both hit.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sorvale {

class LiteralFinder {
public:
    explicit LiteralFinder(std::string_view needle);

    // The first occurrence that lies wholly inside [begin, end), or nullptr.
    const char* Find(const char* begin, const char* end) const;

    std::size_t size() const { return needle_.size(); }

private:
    using Scan = const char* (*)(const LiteralFinder&, const char*, const char*);
    friend const char* ScanScalar(const LiteralFinder&, const char*, const char*);
    friend const char* ScanSse2(const LiteralFinder&, const char*, const char*);
    friend const char* ScanAvx2(const LiteralFinder&, const char*, const char*);

    std::string needle_;
    std::size_t first_ = 0;  // offsets of the two bytes the vector scan looks for
    std::size_t second_ = 0;
    Scan scan_;
};

} // namespace sorvale

/*
 * One process-wide formatter is kept here, and ShownNumber loads it once, so its null test and
 * call use the same pointer.
 */
#include "Numbers.h"

#include <atomic>

namespace sorvale::desktop {

namespace {
std::atomic<NumberFormat> numberFormat{nullptr};
} // namespace

void UseNumberFormat(NumberFormat format) {
    numberFormat.store(format);
}

std::string ShownNumber(std::uint64_t n) {
    const NumberFormat format = numberFormat.load();
    return format != nullptr ? format(n) : std::to_string(n);
}

} // namespace sorvale::desktop

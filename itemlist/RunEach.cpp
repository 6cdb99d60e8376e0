/*
 * Hands the indexes from 1 up to threads until one cannot be started, then runs 0 and the
 * leftovers on the calling thread.
 */
#include "RunEach.h"

#include "Workers.h"

namespace sorvale {

void RunEach(std::size_t count, bool parallel, const std::function<void(std::size_t)>& work) {
    Workers workers(parallel && count > 1 ? count - 1 : 0);
    std::size_t started = 1;
    for (; parallel && started < count; ++started) {
        if (!workers.Start([&work, started] { work(started); }))
            break;
    }
    if (count > 0)
        work(0);
    // With count 4 and no thread for index 2, this runs 2 and 3.
    for (std::size_t i = started; i < count; ++i)
        work(i);
}

} // namespace sorvale

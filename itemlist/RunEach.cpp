#include "RunEach.h"

#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace sorvale {

void RunEach(std::size_t count, bool parallel, const std::function<void(std::size_t)>& work) {
    std::vector<std::jthread> threads;
    std::size_t started = 1;
    try {
        threads.reserve(count);
        for (; parallel && started < count; ++started)
            threads.emplace_back(work, started);
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    if (count > 0)
        work(0);
    for (std::size_t i = started; i < count; ++i)
        work(i);
}

} // namespace sorvale

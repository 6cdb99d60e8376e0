#include "Workers.h"

#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace sorvale {

// Windows reserves a thread's stack and gives it back when the thread ends.
struct Workers::Threads {
    std::vector<std::jthread> Started;
};

Workers::Workers(std::size_t most) {
    try {
        threads_ = std::make_unique<Threads>();
        threads_->Started.reserve(most);
    } catch (const std::bad_alloc&) {
        threads_.reset();
    }
}

Workers::~Workers() = default; // each jthread joins as it goes

bool Workers::Start(std::function<void()> task) {
    if (!threads_ || threads_->Started.size() == threads_->Started.capacity())
        return false;
    try {
        threads_->Started.emplace_back(std::move(task));
        return true;
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    return false;
}

} // namespace sorvale

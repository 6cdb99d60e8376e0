/*
 * Runs each task on its own POSIX thread, up to the capacity reserved at construction. Start moves
 * the task to the heap and passes it to RunTask, which frees it after the call. The destructor
 * joins each thread whose id Start recorded, so it blocks until their tasks end.
 */
#include "Workers.h"

#include <new>
#include <vector>

#include <pthread.h>

namespace sorvale {

namespace {

// What a thread of a scan needs, with room to spare (sanitizers' larger frames included);
// the system's default is 8 MiB.
constexpr std::size_t kStackSize = 512 * 1024;

extern "C" void* RunTask(void* task) {
    const std::unique_ptr<std::function<void()>> owned(static_cast<std::function<void()>*>(task));
    (*owned)();
    return nullptr;
}

} // namespace

struct Workers::Threads {
    std::vector<pthread_t> Ids;
};

Workers::Workers(std::size_t most) {
    try {
        threads_ = std::make_unique<Threads>();
        threads_->Ids.reserve(most);
    } catch (const std::bad_alloc&) {
        // Without the id list, Start returns false on every call.
        threads_.reset();
    }
}

Workers::~Workers() {
    if (threads_) {
        for (const pthread_t id : threads_->Ids)
            ::pthread_join(id, nullptr);
    }
}

bool Workers::Start(std::function<void()> task) {
    // Refusing at capacity keeps the push_back below from allocating, and so from throwing once
    // the thread runs.
    if (!threads_ || threads_->Ids.size() == threads_->Ids.capacity())
        return false;
    auto* owned = new (std::nothrow) std::function<void()>(std::move(task));
    if (owned == nullptr)
        return false;
    pthread_attr_t attributes;
    if (::pthread_attr_init(&attributes) != 0) {
        delete owned;
        return false;
    }
    pthread_t id;
    const bool started = ::pthread_attr_setstacksize(&attributes, kStackSize) == 0 &&
                         ::pthread_create(&id, &attributes, RunTask, owned) == 0;
    ::pthread_attr_destroy(&attributes);
    if (!started) {
        // No thread took the task over, so it is freed here.
        delete owned;
        return false;
    }
    threads_->Ids.push_back(id); // room was reserved
    return true;
}

} // namespace sorvale

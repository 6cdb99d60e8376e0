// Threads that each run one task, joined when their owner goes.
// Workers_posix.cpp and Workers_win.cpp provide them.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace sorvale {

class Workers {
public:
    // Room for up to `most` threads; none when even that cannot be had.
    explicit Workers(std::size_t most);
    // Waits for every task to end.
    ~Workers();
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    // Runs `task` on a thread of its own; false when no thread can be had (a process
    // limit, a small address space), and then `task` is not run. A thread's stack is
    // small and of a set size: what a scan needs, so that threads that were started once
    // and are kept for reuse by the C library leave room for the data.
    bool Start(std::function<void()> task);

private:
    struct Threads;
    std::unique_ptr<Threads> threads_;
};

} // namespace sorvale

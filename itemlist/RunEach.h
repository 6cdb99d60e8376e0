// Independent pieces of work, each on a thread of its own where one can be had.
#pragma once

#include <cstddef>
#include <functional>

namespace sorvale {

// Runs work(0) to work(count - 1), none of which may throw: work(0) on this thread and, when
// `parallel`, the others each on a thread of its own. Whatever cannot get a thread (a
// process limit, a small address space) is run on this thread after work(0). Returns when
// all are done.
void RunEach(std::size_t count, bool parallel, const std::function<void(std::size_t)>& work);

} // namespace sorvale

#pragma once
// Runs make(i) for i in 0..count on up to eight threads. Each result must be
// independent of the others, so the order the workers take them in does not
// change a byte of the bake.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

template <typename cMake>
void InParallel(size_t count, cMake make)
{
    std::atomic<size_t> next{0};
    auto worker = [&]() {
        for (size_t i = next++; i < count; i = next++)
        {
            make(i);
        }
    };
    const unsigned threadCount = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < threadCount; ++t)
    {
        threads.emplace_back(worker);
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
}

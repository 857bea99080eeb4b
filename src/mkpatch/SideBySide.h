#pragma once
// Independent jobs, a few at a time, started in the order given (the longest first keeps the
// workers evenly busy), their results in job order. Once a job has failed no job after it starts;
// the error given back is the first in job order, as if they had run one after the other.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace ostv::mkpatch {

template <typename Result>
std::vector<Result> RunSideBySide(const std::vector<std::function<Result()>>& jobs,
                                  const std::vector<std::size_t>& startOrder, unsigned workers)
{
    std::vector<std::optional<Result>> results(jobs.size());
    std::vector<std::exception_ptr> errors(jobs.size());
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> firstFailed{jobs.size()};
    const auto work = [&] {
        for (std::size_t n; (n = next++) < startOrder.size();) {
            const std::size_t i = startOrder[n];
            if (i > firstFailed)
                continue;
            try {
                results[i] = jobs[i]();
            } catch (...) {
                errors[i] = std::current_exception();
                for (std::size_t seen = firstFailed; i < seen && !firstFailed.compare_exchange_weak(seen, i);) {
                }
            }
        }
    };
    std::vector<std::thread> helpers;
    try {
        while (helpers.size() + 1 < std::min<std::size_t>(workers, jobs.size()))
            helpers.emplace_back(work);
    } catch (const std::system_error&) {
        // No more threads to be had: the ones there are do the work.
    }
    work();
    for (std::thread& t : helpers)
        t.join();
    std::vector<Result> out;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        if (errors[i])
            std::rethrow_exception(errors[i]);
        if (results[i])
            out.push_back(std::move(*results[i]));
    }
    return out;
}

}  // namespace ostv::mkpatch

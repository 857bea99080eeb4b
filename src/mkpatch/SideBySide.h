#pragma once
// Independent jobs, a few at a time, their results in job order. Jobs start in order, and once
// one has failed no later one starts; the error given back is the first in job order, as if
// they had run one after the other.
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
std::vector<Result> RunSideBySide(const std::vector<std::function<Result()>>& jobs, unsigned workers)
{
    std::vector<std::optional<Result>> results(jobs.size());
    std::vector<std::exception_ptr> errors(jobs.size());
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    const auto work = [&] {
        for (std::size_t i; !failed && (i = next++) < jobs.size();) {
            try {
                results[i] = jobs[i]();
            } catch (...) {
                errors[i] = std::current_exception();
                failed = true;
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

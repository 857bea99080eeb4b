/*
 * Runs at most one write at a time on one worker thread, started by the first Write. mutex_ guards
 * the handed-over piece, busy_, stop_ and error_, and changed_ wakes both sides. Each Write first
 * waits out the piece before it.
 */
#include "patch/BackgroundWriter.h"

#include <system_error>

namespace ostv {

BackgroundWriter::~BackgroundWriter()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void BackgroundWriter::Write(const unsigned char* data, std::size_t size)
{
    Wait();
    if (!thread_.joinable()) {
        try {
            thread_ = std::thread(&BackgroundWriter::Run, this);
        } catch (const std::system_error&) {
            file_.Write(data, size);  // no thread to be had: written here and now
            return;
        }
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        data_ = data;
        size_ = size;
        busy_ = true;
    }
    changed_.notify_all();
}

void BackgroundWriter::Wait()
{
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !busy_; });
    // error_ is never cleared, so once a piece fails every later Wait and Write rethrows it.
    if (error_)
        std::rethrow_exception(error_);
}

void BackgroundWriter::Run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return busy_ || stop_; });
        // Only a stop with no piece pending ends the thread, so the destructor lets a handed-over
        // piece finish first.
        if (!busy_)
            return;
        const unsigned char* data = data_;
        const std::size_t size = size_;
        lock.unlock();
        std::exception_ptr error;
        try {
            file_.Write(data, size);
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        if (error)
            error_ = error;
        busy_ = false;
        changed_.notify_all();
    }
}

}  // namespace ostv

#pragma once
// Writes one piece at a time to a file on a thread of its own, so that a merge can put the next
// piece together meanwhile: on two cores the copying into the system's cache then costs no
// time of its own.
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>

#include "platform/AtomicFile.h"

namespace ostv {

class BackgroundWriter {
public:
    explicit BackgroundWriter(AtomicFile& file) : file_(file) {}
    ~BackgroundWriter();
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    // Once the piece before is written, hands over `data`, which must stay as it is until the
    // next call. Throws what writing an earlier piece threw (UnableToWrite).
    void Write(const unsigned char* data, std::size_t size);
    // Until every piece is written; throws as Write.
    void Wait();

private:
    void Run();

    AtomicFile& file_;
    std::mutex mutex_;
    std::condition_variable changed_;
    const unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
    bool busy_ = false;
    bool stop_ = false;
    std::exception_ptr error_;
    std::thread thread_;
};

}  // namespace ostv

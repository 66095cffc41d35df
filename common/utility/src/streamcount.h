// utility::StreamCount: a stream that keeps no bytes and only counts those passed through it,
// so the size of a save is measured by running the real save into it; each transfer runs an
// interrupt check. utility::StreamProgress: a forwarding stream that reports how much of an
// expected total has passed, as a whole percent.
#pragma once

#include "shared/src/stream.h"
#include "utility/src/poll.h"

#include <cstdint>

namespace utility {

class StreamCount : public shared::Stream {
public:
    StreamCount() : shared::Stream(Write), poll_(true) {}
    ~StreamCount() override = default;

    // Both add size to the count and return it; no byte is copied (a read leaves the buffer as
    // it was). The interrupt check may throw and so abandon the measurement.
    uint64_t write(const char*, uint64_t size) override
    {
        count_ += size;
        poll_();
        return size;
    }
    uint64_t read(char*, uint64_t size, uint64_t = 0) override
    {
        count_ += size;
        poll_();
        return size;
    }
    bool atEnd() const override { return false; }
    uint64_t getPos() const override { return 0; }
    bool setPos(uint64_t) override { return false; }

    uint64_t count() const { return count_; }

private:
    uint64_t count_ = 0;
    kelvor::Poll poll_;
};

// read and write go to the target; after each, progress(percent) is called when the whole
// percent of total that has passed changed (the first transfer always reports). A total of 0
// reports 100 for any transfer.
class StreamProgress : public shared::StreamWrapper {
public:
    StreamProgress(shared::Stream* target, uint64_t total)
        : shared::StreamWrapper(target), total_(total)
    {
    }
    ~StreamProgress() override = default;

    uint64_t read(char* buffer, uint64_t size, uint64_t hint = 0) override
    {
        const uint64_t n = shared::StreamWrapper::read(buffer, size, hint);
        passed(n);
        return n;
    }
    uint64_t write(const char* data, uint64_t size) override
    {
        const uint64_t n = shared::StreamWrapper::write(data, size);
        passed(n);
        return n;
    }

    virtual void progress(int percent) { (void)percent; }

    uint64_t total() const { return total_; }
    uint64_t transferred() const { return passed_; }

private:
    void passed(uint64_t n)
    {
        passed_ += n;
        const int percent = total_ == 0 ? 100 : int(double(passed_) * 100.0 / double(total_));
        if (percent != last_) {
            last_ = percent;
            progress(percent);
        }
    }

    uint64_t total_;
    uint64_t passed_ = 0;
    int last_ = -1;
};

} // namespace utility

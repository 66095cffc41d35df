// NoticeCode: a change notice named by two texts joined without a separator ("Factor Of
// Safety" + "module"). get() reserves the joined name with the notice manager once and caches
// the code atomically; later calls return the cached code. Without a notice manager it gives 0
// and asks again next time. tag() marks the notice as changed.
#pragma once

#include <atomic>
#include <cstdint>

namespace kelvorxd {

struct NoticeCode {
    const char* name_ = nullptr;
    const char* mod_ = nullptr;
    std::atomic<uint32_t> code_{0};

    NoticeCode(const char* name, const char* mod) : name_(name), mod_(mod) {}
    NoticeCode(const NoticeCode&) = delete;
    NoticeCode& operator=(const NoticeCode&) = delete;

    uint32_t get();
    // Marks the notice as changed (get() first); nothing without a notice manager.
    void tag();
};

} // namespace kelvorxd

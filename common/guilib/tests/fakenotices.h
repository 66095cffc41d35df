// A notice manager that only sends what a test passes to its notification signal: the command
// notice is 1, the scripting-symbol notice 2.
#pragma once

#include "kernel/interface/inoticemanager.h"

namespace kelvorxd::test {

class FakeNotices final : public kelvor::INoticeManager {
public:
    uint32_t reserve(const QString&) override { return 0; }
    QString noticeName(uint32_t) const override { return {}; }
    void tag(uint32_t, bool) override {}
    void tagAll() override {}
    void notify() override {}
    uint32_t getCommandNotice() const override { return 1; }
    uint32_t getTAVISymbolNotice() const override { return 2; }
};

} // namespace kelvorxd::test

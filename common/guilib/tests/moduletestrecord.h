// A GUI module's record as the project file holds it, for the module tests: one object under
// the module's label, written and read back through a text archive.
#pragma once

#include "shared/src/archive.h"
#include "shared/src/stream.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvorxd::test {

// Writes one object under `label` whose body `write(archive)` gives.
template <typename F> std::string writeRecord(const kelvor::Label& label, F write)
{
    struct Writer {
        F* f;
        void save(kelvor::Archive2& a) const { (*f)(a); }
        bool restore(kelvor::Archive2&, uint64_t) { return false; }
    };
    shared::StreamBuffer buffer;
    kelvor::Archive2 a(buffer, kelvor::Archive2::State::Save, kelvor::Archive2::Text,
                       kelvor::Archive2::Project);
    a.init();
    a.saveObj(label, Writer{&write});
    a.cleanup();
    return buffer.data();
}

// The module's record object.
template <typename Module> struct ModuleRecord {
    Module* module;
    void save(kelvor::Archive2& a) const { module->save(a, false); }
    bool restore(kelvor::Archive2& a, uint64_t label) { return module->restore(a, label, false); }
};

// The module's own record under `label`.
template <typename Module> std::string saveRecord(Module* module, const kelvor::Label& label)
{
    shared::StreamBuffer buffer;
    kelvor::Archive2 a(buffer, kelvor::Archive2::State::Save, kelvor::Archive2::Text,
                       kelvor::Archive2::Project);
    a.init();
    a.saveObj(label, ModuleRecord<Module>{module});
    a.cleanup();
    return buffer.data();
}

// Reads a record written under `label` into the module; fails the test when the label or the
// module's restore does not match.
template <typename Module>
void restoreRecord(Module* module, const kelvor::Label& label, const std::string& bytes)
{
    shared::StreamBuffer buffer(bytes);
    kelvor::Archive2 a(buffer, kelvor::Archive2::State::Restore, kelvor::Archive2::Text,
                       kelvor::Archive2::Project);
    a.init();
    ASSERT_EQ(a.restoreLabel(), label.encode_);
    ModuleRecord<Module> record{module};
    ASSERT_TRUE(a.restoreObj(record));
    a.cleanup();
}

} // namespace kelvorxd::test

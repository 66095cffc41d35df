// The model-restore protocol around one top-level archive item, for tests of objects that
// save, restore and remap: handles cleared, unmapped while restoring and remapping, mapped
// again at the end.
#pragma once

#include "utility/src/thing.h"

#include "shared/src/archive.h"
#include "shared/src/stream.h"

#include <functional>
#include <string>

namespace kelvor::test {

// Restores `object` from the item `label` at the start of `bytes` (a Text or Binary save),
// runs `beforeRemap` between the passes, remaps, and returns the archive's warnings.
template <typename T>
StringList restoreWithRemap(const std::string& bytes, const char* label, T& object,
                            const std::function<void()>& beforeRemap = nullptr)
{
    Thing::clearAllHandles();
    Thing::setMapped(false);
    struct Remapped {
        ~Remapped() { Thing::setMapped(true); }
    } remapped;
    shared::StreamBuffer buffer(bytes);
    Archive2 a(buffer, Archive2::State::Restore, Archive2::Text, Archive2::Save);
    a.init();
    if (a.restoreLabel() != runtime_encode(label))
        throw Exception("the archive does not start with {}", label);
    a.restoreObj(object);
    a.cleanup();
    if (beforeRemap)
        beforeRemap();
    a.setState(Archive2::State::Remap);
    a.setTarget(static_cast<shared::Stream*>(nullptr));
    a.setRemapWarning(true);
    a.init();
    a.remapObj(object);
    a.cleanup();
    return a.warnings();
}

} // namespace kelvor::test

// The plot module's project record written and read on its own, as the main window does
// inside a project file, for the plot module's tests.
#pragma once

#include "guilib/src/plotmodule.h"

#include "shared/src/archive.h"
#include "shared/src/stream.h"

#include <QtCore/QStringList>

#include <functional>
#include <string>

namespace kelvorxd::plotrecord {

using kelvor::Archive2;

// The module's project record as its own archive object; write gives the record's labels.
inline std::string writeRecord(const std::function<void(Archive2&)>& write)
{
    shared::StreamBuffer buffer;
    Archive2 a(buffer, Archive2::State::Save, Archive2::Text, Archive2::Buffer);
    a.init();
    a.saveObjFunc("Record", write, typeid(PlotModule));
    a.cleanup();
    return buffer.data();
}

// Reads a record into the module as the main window does, passing over the labels in skip;
// then the remap pass.
inline void readRecord(PlotModule& module, const std::string& bytes, const QStringList& skip = {})
{
    module.setOnRestoreProject(true);
    shared::StreamBuffer buffer(bytes);
    Archive2 a(buffer, Archive2::State::Restore, Archive2::Text, Archive2::Buffer);
    a.init();
    a.restoreLabel();
    a.restoreObjFunc([&](Archive2& r, uint64_t label) {
        for (const QString& s : skip)
            if (label == kelvor::runtime_encode(s.toStdString()))
                return r.skipValue();
        return module.restore(r, label, false);
    });
    a.cleanup();
    a.setState(Archive2::State::Remap);
    a.setTarget(static_cast<shared::Stream*>(nullptr));
    a.init();
    module.remap(a);
    a.cleanup();
    module.setOnRestoreProject(false);
}

} // namespace kelvorxd::plotrecord

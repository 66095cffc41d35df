// Archives over memory: copying an object's state through a Text archive, and saving an object
// into bytes and restoring it from them. The object is the one item "Object" of the archive.
#pragma once

#include "shared/src/stream.h"

#include "shared/src/archive.h"

#include <QtCore/QByteArray>

namespace kelvor {

namespace archive_utility {
// Reads the item "Object" from a buffer archive into object.
template <typename T>
bool restoreBufferObject(shared::StreamBuffer& buffer, T& object, bool reportSkippedLabels)
{
    Archive2 a(buffer, Archive2::State::Restore, Archive2::Text, Archive2::Buffer);
    a.setReportSkippedLabels(reportSkippedLabels);
    a.init();
    if (a.restoreLabel() != Label("Object").encode_)
        throw Exception("The buffer does not hold an object.");
    const bool result = a.restoreObj(object);
    a.cleanup();
    return result;
}
} // namespace archive_utility

// The bytes of a Text archive holding object under the label "Object".
template <typename T>
QByteArray saveToBuffer(const T& object)
{
    shared::StreamBuffer buffer;
    Archive2 a(buffer, Archive2::State::Save, Archive2::Text, Archive2::Buffer);
    a.init();
    a.saveObj("Object", object);
    a.cleanup();
    return buffer.toByteArray();
}

// Restores the existing object from bytes that saveToBuffer made; labels that it does not take
// go to the debug console when reportSkippedLabels is true.
template <typename T>
bool restoreFromBuffer(const QByteArray& bytes, T& object, bool reportSkippedLabels)
{
    shared::StreamBuffer buffer(bytes);
    return archive_utility::restoreBufferObject(buffer, object, reportSkippedLabels);
}

// Copies source's state into dest by saving one and restoring the other.
template <typename D, typename S>
bool copyObject(D& dest, const S& source, bool reportSkippedLabels)
{
    shared::StreamBuffer buffer;
    {
        Archive2 a(buffer, Archive2::State::Save, Archive2::Text, Archive2::Buffer);
        a.init();
        a.saveObj("Object", source);
        a.cleanup();
    }
    buffer.setPos(0);
    return archive_utility::restoreBufferObject(buffer, dest, reportSkippedLabels);
}

} // namespace kelvor

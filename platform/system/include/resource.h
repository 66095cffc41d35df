// The resource store: texts compiled into the libraries as Qt resources, found by a group and
// a name (the resource path ":/<group>/<name>").
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace kelvor::resource {

// The lines of the text stored under `name` in `group` (UTF-8; a carriage return before a line
// feed is dropped, a final line feed adds no empty line). A name that is not stored gives no
// lines.
QStringList getResourceContents(const QString& group, const QString& name);

} // namespace kelvor::resource

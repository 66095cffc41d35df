// The current directory.
#include "viewgrund/src/currentdirectory.h"

namespace kelvor {

QString getCurrentDirectory()
{
    return QDir::currentPath();
}

QDir getCurrentDirectoryObject()
{
    return QDir(getCurrentDirectory());
}

bool setCurrentDirectory(const QString& path)
{
    // An empty path means the current directory to QDir and would pass the exists test, so it is
    // refused first.
    if (path.isEmpty() || !QDir(path).exists())
        return false;
    return QDir::setCurrent(path);
}

} // namespace kelvor

// EditorPage: the page of one open file in the editor. So far only what its text widget asks of
// it: which kind of file it holds.
#pragma once

#include "guilib/src/page.h"

#include <QtCore/QFileInfo>

namespace kelvorxd {

class EditorPage : public Page {
    Q_OBJECT
public:
    EditorPage(const QString& fileName, QWidget* parent = nullptr);

    QString fileName() const { return fileName_.absoluteFilePath(); }
    // The suffix is "py", case ignored.
    bool isPythonFile() const;
    // "*." + the suffix is one of the engine's data-file masks (case ignored), but not a log
    // or text file; false without the engine wrapper.
    bool isDataFile() const;

protected:
    QFileInfo fileName_;
};

} // namespace kelvorxd

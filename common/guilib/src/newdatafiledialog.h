// NewDataFileDialog: the file dialog that asks for a new data file's name; it can show a
// message in a column of its own to the right of the dialog's controls.
#pragma once

#include "viewgrund/src/kelvorfiledialog.h"

namespace kelvorxd {

class NewDataFileDialog : public kelvor::KelvorFileDialog {
    Q_OBJECT
public:
    // An empty caption and filter; a non-empty message becomes a label spanning every row of
    // the dialog's grid, in a new column after the others.
    NewDataFileDialog(const QString& message, const QString& dir, QWidget* parent);

    // Runs the dialog; the chosen files (empty when cancelled) and the chosen filter.
    QStringList runDialog(QString* selectedFilter);
};

} // namespace kelvorxd

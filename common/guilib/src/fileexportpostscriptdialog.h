// FileExportPostscriptDialog: the program's save dialog for a document of a plot: the file, the
// bitmap size the plot is captured at, the page orientation and the four page margins (inches).
// The paper it is given is shown, not edited.
#pragma once

#include "viewgrund/src/kelvorfiledialog.h"

#include <QtCore/QSize>

class QCheckBox;
class QDoubleSpinBox;
class QSpinBox;

namespace kelvorxd {

class FileExportPostscriptDialog : public kelvor::KelvorFileDialog {
public:
    FileExportPostscriptDialog(int width, int height, QWidget* parent, const QString& caption,
                               const QString& dir, const QString& filter, bool landscape,
                               double paperWidth, double paperHeight, double left, double top,
                               double right, double bottom);

    QSize getBitmapSize() const;
    bool getLandscape() const;
    void setLandscape(bool on);
    // Inches, in the order left, top, right, bottom.
    void getMargins(double& left, double& top, double& right, double& bottom) const;

private:
    QSpinBox* width_;
    QSpinBox* height_;
    QCheckBox* landscape_;
    QDoubleSpinBox* margins_[4];
};

} // namespace kelvorxd

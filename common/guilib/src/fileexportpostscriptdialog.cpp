/*
 * Adds a "Page" group to the grid of a file dialog and lets the caller read the settings back. The
 * constructor builds the input widgets, fills them with the caller's values and puts the group
 * into the base dialog's layout. The getters return what the widgets hold at the time of the call,
 * because the class keeps no separate copy of the values. The paper size goes only into a label
 * and can't be read back.
 */
#include "guilib/src/fileexportpostscriptdialog.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpinBox>

namespace kelvorxd {

FileExportPostscriptDialog::FileExportPostscriptDialog(int width, int height, QWidget* parent,
                                                       const QString& caption, const QString& dir,
                                                       const QString& filter, bool landscape,
                                                       double paperWidth, double paperHeight,
                                                       double left, double top, double right,
                                                       double bottom)
    : KelvorFileDialog(parent, caption, dir, filter)
{
    auto* group = new QGroupBox(QStringLiteral("Page"), this);
    auto* grid = new QGridLayout(group);
    // The range is set before the value because a new QSpinBox ends at 99 and would cut a width of
    // 800 down to 99. Values outside the range are clamped, so 0 becomes 1.
    auto pixels = [group](int value) {
        auto* box = new QSpinBox(group);
        box->setRange(1, 16384);
        box->setValue(value);
        return box;
    };
    width_ = pixels(width);
    height_ = pixels(height);
    grid->addWidget(new QLabel(QStringLiteral("Bitmap width:"), group), 0, 0);
    grid->addWidget(width_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Bitmap height:"), group), 1, 0);
    grid->addWidget(height_, 1, 1);
    landscape_ = new QCheckBox(QStringLiteral("Landscape"), group);
    landscape_->setChecked(landscape);
    grid->addWidget(landscape_, 2, 0);
    grid->addWidget(
        new QLabel(QStringLiteral("Paper: %1 x %2 in").arg(paperWidth).arg(paperHeight), group), 2,
        1);
    // The index order left, top, right, bottom is shared by both arrays and margins_, and
    // getMargins() relies on it.
    const char* names[4] = {
        "Left margin (in):", "Top margin (in):", "Right margin (in):", "Bottom margin (in):"};
    const double values[4] = {left, top, right, bottom};
    for (int i = 0; i < 4; ++i) {
        margins_[i] = new QDoubleSpinBox(group);
        margins_[i]->setRange(0.0, 10.0);
        margins_[i]->setSingleStep(0.05);
        // The box clamps to 0 to 10 and rounds to its default two decimals, so a margin passed as
        // 0.333 is read back as 0.33.
        margins_[i]->setValue(values[i]);
        grid->addWidget(new QLabel(QString::fromLatin1(names[i]), group), i, 2);
        grid->addWidget(margins_[i], i, 3);
    }
    // A column span of -1 stretches the group to the right edge of the grid.
    gridLayout()->addWidget(group, 4, 1, 1, -1);
    setAcceptMode(AcceptSave);
}

QSize FileExportPostscriptDialog::getBitmapSize() const
{
    return {width_->value(), height_->value()};
}

bool FileExportPostscriptDialog::getLandscape() const
{
    return landscape_->isChecked();
}

void FileExportPostscriptDialog::setLandscape(bool on)
{
    landscape_->setChecked(on);
}

void FileExportPostscriptDialog::getMargins(double& left, double& top, double& right,
                                            double& bottom) const
{
    left = margins_[0]->value();
    top = margins_[1]->value();
    right = margins_[2]->value();
    bottom = margins_[3]->value();
}

} // namespace kelvorxd

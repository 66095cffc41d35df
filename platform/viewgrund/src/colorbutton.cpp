// The colour button.
#include "viewgrund/src/colorbutton.h"

#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QLabel>

namespace kelvor {

// An invalid start colour becomes black and setColor refuses invalid ones, so color_ holds a valid
// colour throughout. No colorChanged is emitted for the start colour.
ColorButton::ColorButton(const QColor& color, QWidget* parent, bool allowAlpha)
    : QPushButton(parent), color_(color.isValid() ? color : QColor(Qt::black)),
      allowAlpha_(allowAlpha)
{
    setObjectName(QStringLiteral("ColorButton"));
    // Set before showColor, which takes the swatch's size from iconSize.
    setIconSize(QSize(32, 14));
    connect(this, &QPushButton::clicked, this, &ColorButton::chooseColor);
    showColor();
}

QString ColorButton::colorName(const QColor& color)
{
    return color.name(color.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb);
}

void ColorButton::setBuddy(QLabel* label)
{
    buddy_ = label;
    showColor();
}

void ColorButton::setColor(const QColor& color)
{
    if (!color.isValid() || color == color_)
        return;
    color_ = color;
    showColor();
    Q_EMIT colorChanged(color_);
}

void ColorButton::chooseColor()
{
    QColorDialog::ColorDialogOptions options = QColorDialog::DontUseNativeDialog;
    if (allowAlpha_)
        options |= QColorDialog::ShowAlphaChannel;
    // A cancelled dialog returns an invalid colour, which leaves the present one in place.
    const QColor chosen = QColorDialog::getColor(color_, this, QString(), options);
    if (chosen.isValid())
        setColor(chosen);
}

void ColorButton::showColor()
{
    QPixmap swatch(iconSize());
    swatch.fill(color_);
    QPainter painter(&swatch);
    painter.setPen(Qt::darkGray);
    // The outline is drawn one pixel beyond the given width and height, so 31 by 13 keeps its
    // right and bottom edges inside the 32 by 14 swatch.
    painter.drawRect(0, 0, swatch.width() - 1, swatch.height() - 1);
    setIcon(QIcon(swatch));
    setToolTip(colorName(color_));
    if (buddy_)
        buddy_->setText(colorName(color_));
}

} // namespace kelvor

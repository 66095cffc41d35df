// ColorButton: a button that shows a colour and lets the user choose another. A buddy label
// shows the colour's name.
#pragma once

#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtWidgets/QPushButton>

class QLabel;

namespace kelvor {

class ColorButton : public QPushButton {
    Q_OBJECT
public:
    // With allowAlpha the colour dialog also edits the transparency.
    explicit ColorButton(const QColor& color, QWidget* parent = nullptr, bool allowAlpha = false);

    QColor getColor() const { return color_; }
    // The label shows the colour's name from now on.
    void setBuddy(QLabel* label);
    // "#rrggbb", or "#aarrggbb" for a colour that is not opaque.
    static QString colorName(const QColor& color);

public Q_SLOTS:
    // Shows the colour; emits colorChanged when it differs from the one shown. An invalid
    // colour is ignored.
    void setColor(const QColor& color);
    // Opens the colour dialog; a chosen colour is set.
    void chooseColor();

Q_SIGNALS:
    void colorChanged(const QColor& color);

private:
    void showColor();

    QColor color_;
    QPointer<QLabel> buddy_;
    bool allowAlpha_ = false;
};

} // namespace kelvor

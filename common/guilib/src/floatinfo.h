// PlotModule::FloatInfo: the plot module's floating "Information" box, which shows the lines of
// the mouse-over queries on a plot. Its two switches: query mode (showMe: mouse-over results
// are shown) and following (updateMe: the box takes new results; false while frozen). In the
// box, Escape or closing leaves query mode, Q toggles it and C toggles freezing.
#pragma once

#include "guilib/src/plotmodule.h"

#include <QtCore/QPoint>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

class QEvent;
class QLabel;
class QPushButton;

namespace kelvorxd {

class PlotModule::FloatInfo : public QWidget {
public:
    // Lines longer than this are wrapped in query mode.
    static constexpr int lenCheck = 100;

    explicit FloatInfo(QWidget* parent);

    // Keeps the lines and shows them joined with line breaks. In query mode each line is
    // simplified and, when longer than lenCheck characters, cut into pieces of lenCheck
    // characters, every further piece indented by three blanks.
    void contents(const QStringList& lines);
    const QStringList& contents() const { return contents_; }
    // The lines as last given, before any cutting (shown again when query mode returns).
    const QStringList& lines() const { return lines_; }
    // The widest line plus 2 pixels, the line spacing times the number of lines plus 3.
    QSize sizeHint() const override;
    // Query mode; leaving it hides the box.
    void showMe(bool on);
    void updateMe(bool on) { updateMe_ = on; }
    bool getShowMe() const { return showMe_; }
    bool getUpdateMe() const { return updateMe_; }
    QPoint lastPos() const { return lastPos_; }
    void setLastPos(const QPoint& pos) { lastPos_ = pos; }
    QLabel* label() const { return label_; }
    QPushButton* closeButton() const { return closeButton_; }

protected:
    bool event(QEvent* event) override;

private:
    // Query mode off (hiding the box when it was on) and following again.
    void leaveQueryMode();

    QLabel* label_ = nullptr;
    QStringList contents_;
    QStringList lines_;
    QPoint lastPos_;
    bool showMe_ = false;
    bool updateMe_ = true;
    QPushButton* closeButton_ = nullptr;
};

} // namespace kelvorxd

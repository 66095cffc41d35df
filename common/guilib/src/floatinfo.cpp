// The plot module's "Information" box.
#include "guilib/src/floatinfo.h"

#include <QtGui/QColor>
#include <QtGui/QFontMetrics>
#include <QtGui/QIcon>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QGraphicsDropShadowEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace kelvorxd {

// label_ is created without a parent; adding it to the container's layout makes the container its
// parent and owner.
PlotModule::FloatInfo::FloatInfo(QWidget* parent) : QWidget(parent), label_(new QLabel)
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                   Qt::NoDropShadowWindowHint);
    // Leaves the window see-through around the container, where its drop shadow is drawn.
    setAttribute(Qt::WA_TranslucentBackground);
    setContentsMargins(0, 0, 0, 0);

    auto* container = new QWidget(this);
    container->setObjectName(QStringLiteral("container"));
    // The #container selector keeps the background and border off the title, label and button
    // inside, and depends on the object name set above.
    container->setStyleSheet(
        QStringLiteral("#container{background-color:#f9f9f9;border:1px solid #aaaaaa;}"));
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(container);

    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Information"));
    title->setStyleSheet(QStringLiteral("font-weight: bold;"));
    title->setContentsMargins(0, 0, 0, 0);
    header->addWidget(title);
    header->addStretch();
    closeButton_ = new QPushButton;
    closeButton_->setIcon(QIcon(QStringLiteral(":/Icons/close_off.svg")));
    closeButton_->setFixedSize(10, 10);
    closeButton_->setContentsMargins(0, 0, 0, 0);
    closeButton_->setStyleSheet(QStringLiteral("QPushButton{border: none;border-width: 0px;} "));
    closeButton_->setToolTip(QStringLiteral("Close the information"));
    header->addWidget(closeButton_, 1);

    auto* inner = new QVBoxLayout(container);
    inner->addLayout(header);
    label_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    inner->addWidget(label_);

    auto* shadow = new QGraphicsDropShadowEffect(container);
    shadow->setBlurRadius(3);
    shadow->setOffset(3, 3);
    shadow->setColor(QColor(QStringLiteral("#aaaaaa")));
    container->setGraphicsEffect(shadow);

    connect(closeButton_, &QPushButton::clicked, this, [this]() {
        // leaveQueryMode() hides the box only if query mode was on, so hide() follows for the
        // other case.
        leaveQueryMode();
        hide();
    });
}

void PlotModule::FloatInfo::contents(const QStringList& lines)
{
    lines_ = lines;
    if (!showMe_) {
        contents_ = lines;
    } else {
        contents_.clear();
        for (const QString& line : lines) {
            QString rest = line.simplified();
            // Each round cuts off 100 characters and puts 3 blanks in front, so the rest shrinks
            // by 97 and the loop ends. A line of 250 characters becomes pieces of 100, 100 and 56.
            while (rest.size() > lenCheck) {
                contents_ << rest.left(lenCheck);
                rest = QStringLiteral("   ") + rest.mid(lenCheck);
            }
            contents_ << rest;
        }
    }
    label_->setText(contents_.join(QLatin1Char('\n')));
    if (showMe_)
        update();
}

// Measures contents_, the lines after cutting, so contents() must run before the box is resized.
// Five lines at a line spacing of 16 give a height of 16 * (5 + 3) = 128.
QSize PlotModule::FloatInfo::sizeHint() const
{
    const QFontMetrics metrics(font());
    int width = 0;
    for (const QString& line : contents_)
        width = std::max(width, metrics.horizontalAdvance(line));
    return {width + 2, metrics.lineSpacing() * (int(contents_.size()) + 3)};
}

// Switching on shows nothing by itself; the box appears when mouseOverMessage() next gets lines.
void PlotModule::FloatInfo::showMe(bool on)
{
    if (on == showMe_)
        return;
    showMe_ = on;
    if (!on)
        hide();
}

void PlotModule::FloatInfo::leaveQueryMode()
{
    if (showMe_) {
        showMe_ = false;
        hide();
    }
    // Set even when query mode was already off, so a box that was frozen takes new results again.
    updateMe_ = true;
}

bool PlotModule::FloatInfo::event(QEvent* event)
{
    if (event->type() == QEvent::Close) {
        leaveQueryMode();
    } else if (event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Escape:
            leaveQueryMode();
            break;
        case Qt::Key_Q:
            showMe_ = !showMe_;
            if (!showMe_)
                hide();
            updateMe_ = true;
            break;
        case Qt::Key_C:
            updateMe_ = !updateMe_;
            break;
        default:
            break;
        }
    }
    // The base class gets the event in each case, so the keys handled above are not swallowed
    // here.
    return QWidget::event(event);
}

// --- The module's side of the box

void PlotModule::mouseOverMessage(const QStringList& lines, const QPoint& pos)
{
    // A frozen box keeps its old lines and position, because the return comes before both are
    // stored. With query mode off they are still stored, which gives onQueryToggled() something to
    // show later.
    FloatInfo* box = floatingInfo2_;
    if (!box || !box->getUpdateMe())
        return;
    box->setLastPos(pos);
    box->contents(lines);
    if (!box->getShowMe())
        return;
    if (lines.isEmpty()) {
        box->hide();
        return;
    }
    timer_.start(5000);
    // The offset keeps the box away from the pointer: a query at (100, 50) puts it at (120, 70).
    // The size is taken only now, because sizeHint() measures the lines that contents() has just
    // stored.
    box->move(pos + QPoint(20, 20));
    box->resize(box->sizeHint());
    box->show();
}

void PlotModule::onQueryToggled()
{
    FloatInfo* box = floatingInfo2_;
    if (!box)
        return;
    const bool wasOn = box->getShowMe();
    box->showMe(!wasOn);
    // Following must be on before mouseOverMessage() runs, or that method would return at once for
    // a frozen box. Query mode is on by then too, so the uncut lines() are wrapped for display.
    box->updateMe(true);
    if (wasOn)
        box->hide();
    else
        mouseOverMessage(box->lines(), box->lastPos());
}

} // namespace kelvorxd

// The tile content holder and its overlay.
#include "guilib/src/contentwrapper.h"

#include <QtCore/QChildEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

namespace kelvorxd {

// The overlay is a child drawn above the content; it lets the mouse through, so the tile stays
// usable while the overlay shows.
class ContentWrapper::Overlay : public QWidget {
public:
    // The overlay is a plain child outside the layout, so its geometry has to be set by hand, in
    // refreshOverlay and resizeEvent.
    explicit Overlay(ContentWrapper* owner) : QWidget(owner), owner_(owner)
    {
        setObjectName(QStringLiteral("ContentWrapperOverlay"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The transparent tint has alpha 0 and ends here, before the frame and the identifier are
        // drawn.
        const QColor color = ContentWrapper::tintColor(owner_->overlayTint());
        if (!color.isValid() || color.alpha() == 0)
            return;
        QPainter painter(this);
        const QRect r = owner_->overlayRect();
        painter.fillRect(r, color);
        QPen pen(color.darker(160));
        pen.setWidth(2);
        painter.setPen(pen);
        // The pen is two pixels wide and centred on the outline, so the rectangle is inset by one
        // to keep the frame inside the region.
        painter.drawRect(r.adjusted(1, 1, -1, -1));
        if (!owner_->overlayID().isEmpty()) {
            QFont f = painter.font();
            f.setBold(true);
            // Doubles the size with a floor of 14: 9 points give 18, 6 give 14. A font set in
            // pixels reports -1 and also gets 14.
            f.setPointSize(qMax(f.pointSize() * 2, 14));
            painter.setFont(f);
            painter.setPen(color.darker(250));
            painter.drawText(r, Qt::AlignCenter, owner_->overlayID());
        }
    }

private:
    ContentWrapper* owner_;
};

ContentWrapper::ContentWrapper(QWidget* parent) : QWidget(parent)
{
    static int counter = 0;
    baseName_ = QStringLiteral("ContentWrapper #%1").arg(++counter);
    setObjectName(baseName_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setContentsMargins(0, 0, 0, 0);
    // Children made in this constructor can reach childEvent before this pointer is assigned,
    // which is why childEvent tests it.
    overlayWidget_ = new Overlay(this);
}

ContentWrapper::~ContentWrapper() = default;

void ContentWrapper::setWidget(QWidget* w)
{
    // The widget let go is left without a parent and is not deleted, so from then on its lifetime
    // is the caller's concern. Passing the widget already held skips this step.
    if (widget_ && widget_ != w) {
        layout()->removeWidget(widget_);
        widget_->setParent(nullptr);
    }
    widget_ = w;
    if (!w) {
        setObjectName(baseName_);
        return;
    }
    layout()->addWidget(w);
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    w->setVisible(true);
    setObjectName(baseName_ + QStringLiteral(": wrapping ") + w->objectName());
    // New content is stacked above its older siblings, and childEvent lifts the overlay only while
    // it is on, so the order is restored here for later use.
    overlayWidget_->raise();
}

QWidget* ContentWrapper::getWidget() const
{
    // A content that another parent took (a splitter's replaceWidget) is no longer held.
    return widget_ && widget_->parentWidget() == this ? widget_.data() : nullptr;
}

void ContentWrapper::setOverlay(bool on)
{
    if (overlay_ == on)
        return;
    overlay_ = on;
    refreshOverlay();
}

void ContentWrapper::setOverlayTint(CommonTint tint)
{
    if (tint_ == tint)
        return;
    tint_ = tint;
    refreshOverlay();
}

void ContentWrapper::setOverlayID(const QString& id)
{
    if (id_ == id)
        return;
    id_ = id;
    refreshOverlay();
}

void ContentWrapper::setOverlayRegion(OverlayRegion region)
{
    if (region_ == region)
        return;
    region_ = region;
    refreshOverlay();
}

// The second half takes the remainder, so odd sizes leave no gap: a height of 101 gives a top of
// 50 rows and a bottom of 51 starting at row 50.
QRect ContentWrapper::overlayRect() const
{
    const QRect r = rect();
    switch (region_) {
    case top:
        return QRect(r.left(), r.top(), r.width(), r.height() / 2);
    case bottom:
        return QRect(r.left(), r.top() + r.height() / 2, r.width(), r.height() - r.height() / 2);
    case left:
        return QRect(r.left(), r.top(), r.width() / 2, r.height());
    case right:
        return QRect(r.left() + r.width() / 2, r.top(), r.width() - r.width() / 2, r.height());
    case all:
        break;
    }
    return r;
}

QColor ContentWrapper::tintColor(CommonTint tint)
{
    switch (tint) {
    case accept:
        // Both visible tints use alpha 90 of 255, so the content shows through.
        return QColor(40, 160, 60, 90);
    case remove:
        return QColor(200, 40, 40, 90);
    case transparent:
        break;
    }
    return QColor(0, 0, 0, 0);
}

void ContentWrapper::refreshOverlay()
{
    // The geometry is set before the overlay is shown, so it does not appear at an old size. The
    // region matters only in painting: the overlay widget spans the whole wrapper.
    overlayWidget_->setGeometry(rect());
    overlayWidget_->setVisible(overlay_);
    if (overlay_) {
        overlayWidget_->raise();
        overlayWidget_->update();
    }
}

void ContentWrapper::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    overlayWidget_->setGeometry(rect());
}

void ContentWrapper::childEvent(QChildEvent* event)
{
    QWidget::childEvent(event);
    // A content added later must not cover the overlay.
    if (event->added() && overlayWidget_ && overlay_)
        overlayWidget_->raise();
}

} // namespace kelvorxd

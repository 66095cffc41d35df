// ContentWrapper: the holder of one tile's content in the tiled viewer. It lays out a single
// widget without margins and can draw a tinted overlay over it, covering the whole widget or
// one half of it, with an identifier text; the drop zones and the tile menus use it to show
// where a tile would be split or what a menu entry would remove.
#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

namespace kelvorxd {

class ContentWrapper : public QWidget {
    Q_OBJECT
public:
    enum CommonTint { accept = 0, remove = 1, transparent = 2 };
    enum OverlayRegion { all = 0, top = 1, bottom = 2, left = 3, right = 4 };

    // Named "ContentWrapper #" followed by a process-wide number.
    explicit ContentWrapper(QWidget* parent = nullptr);
    ~ContentWrapper() override;

    // Makes w the only content (a widget held before leaves the layout and its parent) and
    // names the wrapper after it: the base name, ": wrapping " and w's object name. The content
    // is shown with the wrapper.
    void setWidget(QWidget* w);
    // The content, or null before there is one or once it has been taken out.
    QWidget* getWidget() const;

    // Each setter repaints only when its value changes.
    void setOverlay(bool on);
    void setOverlayTint(CommonTint tint);
    void setOverlayID(const QString& id);
    void setOverlayRegion(OverlayRegion region);
    bool overlay() const { return overlay_; }
    CommonTint overlayTint() const { return tint_; }
    QString overlayID() const { return id_; }
    OverlayRegion overlayRegion() const { return region_; }
    // The part of the wrapper that the overlay covers for the current region.
    QRect overlayRect() const;
    // The colour painted for a tint (transparent paints nothing).
    static QColor tintColor(CommonTint tint);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    class Overlay;
    void refreshOverlay();

    QString baseName_;
    QPointer<QWidget> widget_;
    Overlay* overlayWidget_ = nullptr;
    bool overlay_ = false;
    CommonTint tint_ = accept;
    QString id_;
    OverlayRegion region_ = all;
};

} // namespace kelvorxd

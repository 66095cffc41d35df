// PlotDisplay: the display of one plot page. Besides the base display's drawing it divides the
// window into the legend, the title band and the port, hands the legend its per-paint data
// (step number, customer titles), draws the page's titles and legend in the painter pass and
// its view square in the 3D pass, fills the page's context menu, stores the page's ID and name
// after the base block, and paints nothing while its contents are restored or while painting
// is suppressed for every plot.
//
// Extents are window pixels with y up. Legend on, window w x h, legend width
// lw = w x width% / 100: left (0, 0, lw-1, h-1) with the port from column lw-1; right
// (w-lw, 0, w-1, h-1) with the port up to w-lw-1; floating at (x% w, y% h) of lw x h x height%
// over the base port; any other placement (-1, -1) at the origin. The title band takes the top
// of the port. Legend off: the legend's extent is the final port.
#pragma once

#include "viewshape/src/display.h"

#include <QtCore/QPointer>

class QAction;
class QContextMenuEvent;
class QFocusEvent;
class QMenu;
class QMouseEvent;

namespace kelvorxd {

class PlotPage;

class PlotDisplay : public Display {
    Q_OBJECT
public:
    explicit PlotDisplay(PlotPage* page);
    ~PlotDisplay() override;

    PlotPage* getPlotPage() const;
    bool isRestoring() const { return restoring_; }
    // Off while the page captures the display off screen (the view square is left out then).
    void setInteractive(bool on) { interactive_ = on; }

    using Display::showContextHelp;

    // In slot order.
    bool getInteractive() const override;
    QList<QWidget*> addDisplayControls(QWidget* parent) override;
    void save(kelvor::Archive2& archive) const override;
    bool restore(kelvor::Archive2& archive, uint64_t label) override;
    void remap(kelvor::Archive2& archive) override;
    void addToContextMenu(QMenu* menu, QContextMenuEvent* event) override;
    void renderMore(RenderTarget* target, bool picking) override;
    void renderDevice(QPainter& painter, RenderTarget* target, int pass) override;
    DExtent2 calcPortExtent() const override;
    void paintGL(RenderTarget* target) override;
    void resetGLContext(RenderTarget* target) override;
    void recalculateExtent() override;
    void unhandledLeftMousePress(QMouseEvent* event) override;
    DisplayProperties* createProperties() override;

    // The title band's height for the port width (0 when neither title is on).
    int titleBandHeight(int portWidth) const;

Q_SIGNALS:
    // The display's Add Plot Item and Set Attributes requests: the first receiver that finds
    // *handled false carries the request out and sets it.
    void addPlotItemOnce(bool* handled);
    void setAttributesOnce(bool* handled);

public Q_SLOTS:
    void showContextHelp(const QString& s);
    void onAddPlotItem();
    void onSetAttributes();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintGL() override;

private:
    QPointer<PlotPage> plotPage_;
    bool restoring_ = false;
    QAction* actionAddPlotItem_;
    QAction* actionSetAttributes_;
    bool interactive_ = true;
    int cntFocus_ = 0;
};

} // namespace kelvorxd

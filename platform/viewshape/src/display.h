// Display: an OpenGL view (a QOpenGLWidget, compatibility profile) of an ordered list of plot
// items, with its View, properties, picking and off-screen rendering.
//
// Passes: items due generate; the active items render, solid first and then the transparent
// ones, each given the next pick from 1 (its block recorded with setFirstPick/setLastPick);
// then the display target (alone when it says so) and renderMore; then the painter pass
// renderDevice (pass 0 on screen). The pick pass renders into a framebuffer of the window's
// size with each pick index as a 24-bit colour (0: nothing); picking, surface positions and
// off-screen images work on a display that was never shown (it then makes a context of its
// own).
//
// Archive: "DisplayBegin", "View", "Properties", "PlotItems" (an array of {"Identifier",
// "PlotItem"}), "DisplayEnd"; restore takes all but "DisplayEnd", so a derived display can
// close a restoring span there. An unknown identifier is skipped with a warning on the
// debug console.
#pragma once

#include "drawitem/src/plotitem.h"
#include "viewframe/src/displaytarget.h"
#include "viewframe/src/rendertargetgl.h"
#include "viewframe/src/view.h"

#include "kernel/interface/inoticemanager.h"
#include "shared/src/signal.h"

#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtCore/QStringList>
#include <QtGui/QImage>
#include <QtWidgets/QOpenGLWidget>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

class QContextMenuEvent;
class QMenu;
class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLFramebufferObject;

namespace kelvor {
class Archive2;
}

namespace kelvorxd {

class DisplayProperties;
class InteractiveTargetManipulate;

class Display : public QOpenGLWidget, public RenderTargetGL::Host {
    Q_OBJECT
public:
    explicit Display(QWidget* parent = nullptr);
    ~Display() override;

    // Sets the application attribute and default surface format every display needs; call
    // before the application object exists.
    static void prepareApplication();

    // Makes the display's properties (createProperties) once a derived display is complete.
    virtual void initialize();

    // Items (owned), in draw order; the list is a copy (size and get make one each call, so
    // loops over many items take the list once).
    std::vector<PlotItem*> items() const;
    int size() const;
    PlotItem* get(int index) const;
    bool contains(const PlotItem* item) const;
    // Appends; with notify: plotItemAdded, plotitemsChanged and recalculateExtent.
    virtual void add(PlotItem* item, bool notify);
    // Takes the item out of the list and gives it back to the caller (null when not listed).
    PlotItem* remove(PlotItem* item);
    void moveItem(PlotItem* item, int index);
    // Destroys every item.
    void clear();
    void regenerateAll();
    // The item whose pick block holds the nearest pick around pos; null when none.
    PlotItem* plotItemAtPosition(const QPoint& pos);

    // The camera, its window kept the display's size.
    View* getView() const
    {
        view_->setWindowSize(getWindowSize());
        return view_;
    }
    static View* getView(const Display* display) { return display ? display->getView() : nullptr; }
    DisplayProperties* getProperties() const { return properties_; }

    // Passes.
    virtual void paintGL(RenderTarget* target);
    virtual uint32_t renderPlotItems(RenderTarget* target, bool picking);
    virtual void renderMore(RenderTarget* target, bool picking);
    virtual void renderDevice(QPainter& painter, RenderTarget* target, int pass);
    virtual void initializeGL(RenderTarget* target);
    virtual void resetGLContext(RenderTarget* target);
    // Generates the items due and hands their combined model extent to the view.
    virtual void recalculateExtent();
    DExtent getModelExtent() const { return modelExtent_; }
    // The window extent of the drawing port (pixels, y up).
    virtual DExtent2 calcPortExtent() const;
    QSize getWindowSize() const;
    // A window extent (y up) as a painter rectangle (y down).
    QRect extentToRect(QPainter& painter, const DExtent2& extent) const;
    // Draws the sides of rect that are asked for with the outline's colour and width.
    void drawOutline(QPainter& painter, const QRect& rect, bool left, bool right, bool top, bool bottom) const;
    // The outline of the port, when the properties' outline has a width.
    void renderOutline(QPainter& painter) const;
    void initializePainter(QPainter& painter, const QSize& size, RenderTarget* target) const;
    // False during an off-screen capture.
    virtual bool getInteractive() const;
    virtual DisplayProperties* createProperties();
    virtual QList<QWidget*> addDisplayControls(QWidget* parent);
    virtual void setPlotItemOffsets();

    // Picking.
    virtual std::vector<uint32_t> getPIndices(const QPoint& pos, int radius);
    bool getSurfacePosition(const QPoint& pos, DVect* position, int pixels);
    std::vector<PickObject> getPickObjects(const std::vector<uint32_t>& picks);
    // True when the GL forces multisampling, which spoils pick colours.
    virtual bool testAntialiasing();
    // The item's mouse-over lines at pos (emitted as mouseOverMessage); point, when given,
    // gets the surface position there.
    QStringList processMouseOver(const QPoint& pos, DVect* point);

    // Off-screen: the 3D passes at size (an Exception beyond the GL's framebuffer limit), and
    // with the painter pass.
    QImage renderToImage(const QSize& size);
    QImage grabImage(const QSize& size);

    // Targets and cursors.
    RenderTargetGL* getRenderTarget();
    InteractiveTarget* getITarget() const;
    void setInteractiveTarget(InteractiveTarget* target);
    // The status text last announced (interactiveMessageChanged).
    const QString& getInteractiveMessage() const { return message_; }
    InteractiveTargetManipulate* getManipulate() const { return manipulate_; }
    void setDisplayTarget(DisplayTarget* target);
    DisplayTarget* getDisplayTarget() const { return displayTarget_; }
    void setPlotItemCursor(int slot, const QCursor& cursor);
    void unsetPlotItemCursor(int slot);
    void updateCursor();
    virtual void cancelAllModes();
    virtual void addToContextMenu(QMenu* menu, QContextMenuEvent* event);
    virtual InteractiveTarget* getContextMenuTarget();
    virtual void showContextHelp();
    virtual void unhandledLeftMousePress(QMouseEvent* event);
    // The context menu: "Reset View", "Perspective" (3D), then addToContextMenu's entries.
    QMenu* createContextMenu(QContextMenuEvent* event);

    // Notices.
    void connectToListen();
    virtual void onListenNotice(const kelvor::NoticeSet& codes);
    // Regenerates the items marked while auto update was off ("plot update").
    void updateNow();

    virtual void save(kelvor::Archive2& archive) const;
    virtual bool restore(kelvor::Archive2& archive, uint64_t label);
    virtual void remap(kelvor::Archive2& archive);

    // RenderTargetGL::Host
    std::vector<uint32_t> hostPickIndices(const QPoint& pixel, int radius) override;
    bool hostSurfacePosition(const QPoint& pixel, DVect3* position, int pixels) override;
    std::vector<PickObject> hostPickObjects(const std::vector<uint32_t>& picks) override;
    void hostUpdate() override { update(); }
    void hostSetCursor(const QCursor& cursor) override;
    void hostResetView() override;
    bool hostInteractive() const override { return getInteractive(); }
    QWidget* hostWidget() const override { return const_cast<Display*>(this); }
    DExtent hostModelExtent() const override { return modelExtent_; }

public Q_SLOTS:
    void deleteDisplayTarget(DisplayTarget* target);
    void showSystemInfo();
    void update();

Q_SIGNALS:
    void plotitemsChanged();
    void plotitemsActiveChanged();
    void plotitemsFilterChanged();
    void plotItemAdded(PlotItem* item);
    void plotItemSelected(PlotItem* item);
    void interactiveMessageChanged(const QString& message);
    void mouseOverMessage(const QStringList& lines, const QPoint& pos);
    void legendShowChanged(bool on);
    void displayChanged();
    void keyQHit();
    void keyCHit();

protected:
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // A click (press and release without a drag) on an item while item clicks are on.
    virtual void plotItemClicked(PlotItem* item, QMouseEvent* event);

    // Set by a press, cleared by the release or a drag; while set the release is a click.
    bool clicked_ = false;
    // Clicks go to the items at all.
    bool itemClicks_ = false;

private:
    void generateDue(RenderTarget* target);
    void messageChanged();
    void invalidatePicks();
    // Makes a context current: the widget's once shown, else the display's own.
    bool makeContextCurrent();
    void releaseContext();
    // Renders the pick pass into the cached buffer and reads it back; false without GL.
    bool ensurePickPass();
    // One pass into the bound framebuffer of size.
    bool runPass(const QSize& size, bool picking);
    QImage capture(const QSize& size, bool painter);

    View* view_;
    DisplayProperties* properties_ = nullptr;
    std::unique_ptr<RenderTargetGL> target_;
    InteractiveTargetManipulate* manipulate_;
    InteractiveTarget* interactive_ = nullptr;
    DisplayTarget* displayTarget_ = nullptr;
    mutable std::vector<QPointer<PlotItem>> items_;
    DExtent modelExtent_ = DExtent::nothing();
    std::set<PlotItem*> pending_;
    std::map<int, QCursor> itemCursors_;
    QString message_;
    QPoint pressPos_;
    bool capturing_ = false;
    bool pickValid_ = false;
    QSize pickSize_;
    std::vector<uint8_t> pickRgba_;
    std::vector<float> pickDepth_;
    std::unique_ptr<QOpenGLFramebufferObject> pickBuffer_;
    QOpenGLContext* pickContext_ = nullptr; // the context pickBuffer_ belongs to
    QOpenGLContext* ownContext_ = nullptr;
    std::unique_ptr<QOffscreenSurface> ownSurface_;
    bool widgetContextCurrent_ = false;
    shared::Connector listen_;
};

} // namespace kelvorxd

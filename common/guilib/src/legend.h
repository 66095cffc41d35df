// Legend: the text panel of one plot page. It draws the program's heading, the copyright line,
// the processes' step numbers and model times, the date and time of drawing and the camera view,
// then the plot items write their entries through its LegendBase side, and the customer title
// closes it at the foot. It is docked at the left or right edge of the plot (the plot's full
// height) or floats over it; position and size are kept in percent of the plot, so it follows
// every resize. As an InteractiveTarget it is moved and resized with the left mouse button.
//
// Bounds: x and y 0..95; width 25..50 (while floating at most four times the height); height
// 8..100. The setters keep x + width and y + height at most 100 as far as the other value can
// give way; each emits its own signal and changed() only when its value changes.
#pragma once

#include "viewframe/src/attributes.h"
#include "viewframe/src/interactivetarget.h"
#include "viewframe/src/legendbase.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPair>
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QFont>

#include <cstdint>
#include <optional>

class QPaintDevice;
class QPainter;
class QSettings;
class QWidget;

namespace kelvor {
class Archive2;
class IParse;
} // namespace kelvor

namespace kelvorxd {

class AttributeWidget;
class Display;
class IView;

// Where the legend's step and model-time lines come from: (process name, value) pairs in the
// order of the engine's process list. The program's own source reads the engine (see
// Legend::setProcessSource); tests put a fake in its place.
class LegendProcessSource {
public:
    virtual ~LegendProcessSource() = default;
    virtual QList<QPair<QString, quint64>> getStepNumbers() const = 0;
    virtual QList<QPair<QString, double>> getModelTimes() const = 0;
};

class Legend : public QObject, public LegendBase, public InteractiveTarget {
    Q_OBJECT
public:
    enum Placement { LegendLeft = 0, LegendRight = 1, LegendFloat = 2 };

    // outline: the owning page properties' outline line (not owned; its on flag and width widen
    // the text margin and the grab tolerance). With def the legend becomes default_.
    Legend(AttLine* outline, QObject* parent, bool def);
    ~Legend() override;

    // The legend of the default page properties; null once it is destroyed.
    static Legend* default_;

    // Replaces where the step and model-time lines come from (null: the engine's process list
    // again). Not owned.
    static void setProcessSource(const LegendProcessSource* source);

    // The defaults: shown, docked left, x 66, y 40, width 25, height 50, mark and indent 0, no
    // step number, view dip off, and the text attributes' fonts and on flags.
    void clear() override;
    // The pixel size of extent_.
    QSize getSize() const override;
    int getMark() const override;
    void incrementMark(int pixels) override;
    int getIndent() const override;
    // x: the indent times level, plus the outline's width while the outline is on; y: the mark.
    QVector3D getTextPosition(int level) const override;
    const AttText& defaultTitle() const override;
    const AttText& defaultCaption() const override;
    // A separator of height pixels: a horizontal line in the outline's pen across the legend
    // less the indent on both sides, at half the height below the mark.
    void addLine(QPainter& painter, int height) override;
    // Nothing to reset.
    virtual void reset();
    virtual void setCustomerTitle(const QString& line1, const QString& line2);
    // The step number the plot display hands over before each paint; all bits set: none.
    virtual void setStepNumber(quint64 step);
    // The view-information lines and their separator, while viewInfo_ is on.
    virtual void outputViewInfo(QPainter& painter, const IView* view);

    // Drag modes under a window point: 1 move; 3 left, 4 right, 5 bottom, 6 top edge; 7 top
    // left, 8 top right, 9 bottom left, 10 bottom right corner (edges 5-10 only while floating,
    // 3 not docked left, 4 not docked right); 0 elsewhere and while hidden.
    int getModeFromPosition(RenderTarget* target, const QPoint& pos, bool pressed) override;
    // "Left Drag: move" for 1, "Left Drag: resize" for 3 to 10, else the base text.
    QString getInteractiveMessage(RenderTarget* target, int mode) const override;
    // The frame and its eight control points while shown.
    void interactiveRender(RenderTarget* target) override;
    void interactiveStart(RenderTarget* target, Qt::MouseButton button,
                          Qt::KeyboardModifiers modifiers) override;
    void interactiveMove(RenderTarget* target) override;
    // Placement, size and position back to their values at the start.
    void interactiveAbort(RenderTarget* target) override;
    // A move that ended docked puts x and y back, so the floating position survives.
    void interactiveFinish(RenderTarget* target) override;

    bool isActive() const { return on_; }
    Placement getPlacement() const { return placement_; }
    // Width and height in percent of the plot.
    QSize getTargetSize() const { return size_; }
    // x and y in percent of the plot: the bottom-left corner of a floating legend.
    QPoint getPosition() const { return position_; }
    // The legend's rectangle in window pixels, y up: (x, y) its lower-left corner (set by the
    // plot display).
    QRect getQExtent() const { return extent_; }
    bool getViewDip() const { return viewDip_; }
    void setExtent(const QRect& extent) { extent_ = extent; }
    quint64 getStepNumber() const { return stepNumber_; }
    QString getCustomer1() const { return customer1_; }
    QString getCustomer2() const { return customer2_; }

    // The text attributes.
    AttText& title() { return title_; }
    AttText& caption() { return caption_; }
    AttText& heading() { return heading_; }
    AttText& copyright() { return copyright_; }
    AttText& step() { return step_; }
    AttText& time() { return time_; }
    AttText& modelTime() { return modelTime_; }
    AttText& customer() { return customer_; }
    AttText& viewInfo() { return viewInfo_; }

    // The "legend" keywords while one stands next: active, placement, size, position, heading,
    // step, time-real, time-model, title-customer, copyright, view-info, view-dip. True when
    // one was read. A bad or out-of-range value raises the parser's error (a text keyword
    // without a switch it takes: rcBad at that word) and the line changes nothing.
    bool modify(const kelvor::IParse& parse);
    // The words that recreate the legend through modify; "..." marks a line break.
    QStringList getCommandSwitches() const;
    void save(kelvor::Archive2& archive) const;
    // One label; false for a label it does not know.
    bool restore(kelvor::Archive2& archive, uint64_t label);
    // Under group (empty: "Legend"). Missing keys keep the current values (view dip: off);
    // what is read is brought into the setters' bounds. No signals.
    void load(QSettings& settings, const QString& group = QString());
    void store(QSettings& settings, const QString& group = QString()) const;
    // The panels; the default title and caption fonts only with defaultFonts.
    QList<AttributeWidget*> addControls(QWidget* parent, bool defaultFonts);

    // Draws the outline, heading, copyright, step and model-time lines, date and time and view
    // information into extent_ (nothing while hidden); the painter is left translated to the
    // legend's top left and clipped to it, for the plot items' entries.
    void render(QPainter& painter, Display* display);
    // The customer lines at the foot (none while the mark is already below them); the
    // translation and clip of render are undone either way.
    void renderLast(QPainter& painter);

    // The heading's font: the largest of ten fractions (10/10 down to 1/10) of width as the
    // attribute's reference width in which text is at most nine tenths of width wide on
    // device; none when no fraction fits.
    static std::optional<QFont> fitHeadingFont(const AttText& heading, const QString& text,
                                               int width, const QPaintDevice* device);
    // The heading's text: the program's label in capitals.
    static QString headingText();
    // "© <year> <owner>" from the build constants.
    static QString copyrightText();

public Q_SLOTS:
    void setShow(bool b);
    void setPlacement(int i);
    void setWidth(int w);
    void setHeight(int h);
    void setX(int x);
    void setY(int y);
    void setViewDip(bool b);

Q_SIGNALS:
    void changed();
    void showChanged(bool b);
    void placementChanged(int i);
    void widthChanged(int w);
    void heightChanged(int h);
    void xChanged(int x);
    void yChanged(int y);
    void viewDipChanged(bool b);

private:
    AttLine* outline_;
    bool on_ = true;
    int mark_ = 0;
    int indent_ = 0;
    Placement placement_ = LegendLeft;
    QPoint position_;
    QSize size_;
    QRect extent_;
    QRect rect_;
    AttText title_;
    AttText caption_;
    AttText heading_;
    AttText copyright_;
    AttText step_;
    AttText time_;
    AttText modelTime_;
    AttText customer_;
    Placement originalPlacement_ = LegendLeft;
    QPoint originalPosition_;
    QSize originalSize_;
    QPoint startPosition_;
    quint64 stepNumber_ = ~quint64(0);
    QString customer1_;
    QString customer2_;
    AttText viewInfo_;
    bool viewDip_ = false;
    bool translated_ = false; // render left the painter translated and clipped
};

} // namespace kelvorxd

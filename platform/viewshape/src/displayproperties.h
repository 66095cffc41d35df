// DisplayProperties: one display's settings (active flag, background colour, outline, auto
// update). GlobalDisplayProperties: the settings of every display (picking render, sketch
// mode, antialiasing, timed sketch); global_ is the program's one, null until it is made, and
// the statics answer the defaults without it (picking on, sketch off, antialiasing off).
// Each addControls gives the panels that edit its settings, joined both ways to the setters
// and the values' own change signals; subclasses add their panels after these.
#pragma once

#include "viewframe/src/attline.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtGui/QColor>

#include <cstdint>

class QSettings;
class QWidget;

namespace kelvor {
class Archive2;
}

namespace kelvorxd {

class AttributeWidget;

class DisplayProperties : public QObject {
    Q_OBJECT
public:
    // def: the defaults (true) or an empty set to be restored into.
    DisplayProperties(QObject* parent, bool def);
    ~DisplayProperties() override;

    static QColor defaultBackground() { return QColor(Qt::white); }

    bool getActive() const { return active_; }
    void setActive(bool on);
    QColor getBackground() const { return background_; }
    void setBackground(const QColor& colour);
    AttLine* getOutline() const { return outline_; }
    bool getAutoUpdate() const { return autoUpdate_; }
    void setAutoUpdate(bool on);

    virtual void clear();
    virtual void save(kelvor::Archive2& archive) const;
    virtual bool restore(kelvor::Archive2& archive, uint64_t label);
    // "Active", "Background", "Outline" (the line's own panel) and "Auto Update".
    virtual QList<AttributeWidget*> addControls(QWidget* parent, bool includeDefault);
    virtual void load(QSettings& settings, const QString& group);
    virtual void store(QSettings& settings, const QString& group) const;
    virtual void init();

Q_SIGNALS:
    void changed();
    void activeChanged(bool on);
    void backgroundChanged(const QColor& colour);
    void autoUpdateChanged(bool on);

private:
    bool active_ = true;
    QColor background_;
    AttLine* outline_;
    bool autoUpdate_ = true;
};

class GlobalDisplayProperties : public QObject {
    Q_OBJECT
public:
    // The non-copy one becomes global_ (until it is destroyed).
    GlobalDisplayProperties(QObject* parent, bool copy);
    ~GlobalDisplayProperties() override;

    static GlobalDisplayProperties* global_;
    static bool pickingRenderOn() { return global_ ? global_->getPickingRender() : true; }
    static bool sketchModeOn() { return global_ ? global_->getSketchMode() : false; }
    static bool antialiasingOn() { return global_ ? global_->getAntialiasing() : false; }

    bool getPickingRender() const { return pickingRender_; }
    void setPickingRender(bool on);
    bool getSketchMode() const { return sketchMode_; }
    void setSketchMode(bool on);
    bool getAntialiasing() const { return antialiasing_; }
    void setAntialiasing(bool on);
    bool getTimedSketch() const { return timedSketch_; }
    void setTimedSketch(bool on);
    // The most distinct labels a colour-label plot shows: AttColorMap::maxLabels_, one value
    // for every map; the setter clamps to minMaxLabels..maxMaxLabels.
    static constexpr int minMaxLabels = 16;
    static constexpr int maxMaxLabels = 1024000;
    int maxLabels() const;
    void setMaxLabels(int count);

    virtual void save(kelvor::Archive2& archive) const;
    virtual bool restore(kelvor::Archive2& archive, uint64_t label);
    // "Picking", "Sketch Mode", "Antialiasing", "Timed Sketch" and "Max Labels".
    virtual QList<AttributeWidget*> addControls(QWidget* parent, bool includeDefaults);
    virtual void load(QSettings& settings, const QString& group);
    virtual void store(QSettings& settings, const QString& group) const;
    // Sets the default surface format's multisampling from the antialiasing flag.
    virtual void initOpenGL();
    virtual void init();

Q_SIGNALS:
    void changed();
    void pickingRenderChanged(bool on);
    void sketchModeChanged(bool on);
    void antialiasingChanged(bool on);
    void timedSketchChanged(bool on);
    void maxLabelsChanged(int count);

private:
    bool pickingRender_ = true;
    bool sketchMode_ = false;
    bool antialiasing_ = false;
    bool timedSketch_ = false;
};

} // namespace kelvorxd

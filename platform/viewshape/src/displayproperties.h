// DisplayProperties: one display's settings (active flag, background colour, outline, auto
// update). GlobalDisplayProperties: the settings of every display (picking render, sketch
// mode, antialiasing, timed sketch); global_ is the program's one, null until it is made, and
// the statics answer the defaults without it (picking on, sketch off, antialiasing off).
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
    // The panels come with the attribute widgets; none yet.
    virtual QList<QWidget*> addControls(QWidget* parent);
    virtual void load(QSettings& settings, const QString& group);
    virtual void store(QSettings& settings, const QString& group) const;
    virtual void init();

Q_SIGNALS:
    void changed();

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

    virtual void save(kelvor::Archive2& archive) const;
    virtual bool restore(kelvor::Archive2& archive, uint64_t label);
    virtual QList<QWidget*> addControls(QWidget* parent);
    virtual void load(QSettings& settings, const QString& group);
    virtual void store(QSettings& settings, const QString& group) const;
    // Sets the default surface format's multisampling from the antialiasing flag.
    virtual void initOpenGL();
    virtual void init();

Q_SIGNALS:
    void changed();
    void sketchModeChanged(bool on);

private:
    bool pickingRender_ = true;
    bool sketchMode_ = false;
    bool antialiasing_ = false;
    bool timedSketch_ = false;
};

} // namespace kelvorxd

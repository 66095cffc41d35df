// CutPlaneInformation: the carrier of a plot item's cut plane. It holds the active flag, the cut
// type (the name of a cut-plane tool kind, "Plane" by default) and the tool itself, which a tool
// factory makes on first use (the display layer installs the factory; without one there is no
// tool). Inactive or without a tool, every position is visible.
//
// Record (a nested object): "Active", "CutType", then "Tool" (the tool's own record, read over
// when no tool can be made). slotCopy takes another carrier's settings and emits changed only
// when something differed, so carriers joined both ways settle at once.
#pragma once

#include "base/src/vect.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <memory>

class QWidget;

namespace kelvor {
class Archive2;
}

namespace kelvorxd {

class CPPlane;
class InteractiveTarget;

// What a cut-plane tool gives its carrier.
class ICutPlaneTool {
public:
    virtual ~ICutPlaneTool() = default;
    // The tool as the view's interactive target.
    virtual InteractiveTarget* interactiveTarget() = 0;
    // The clipping geometry.
    virtual const CPPlane* plane() const = 0;
    // Whether pos lies on the side of the cut that is drawn.
    virtual bool isVisible(const DVect3& pos) const = 0;
    virtual QList<QWidget*> addControls(QWidget* parent) = 0;
    virtual void save(kelvor::Archive2& archive) const = 0;
    virtual bool restore(kelvor::Archive2& archive, uint64_t label) = 0;
    virtual void setInPlotPane(bool inPlotPane) = 0;
};

class CutPlaneInformation : public QObject {
    Q_OBJECT
public:
    // A new tool of the named kind, owned by the caller; null for a kind it does not know.
    using ToolFactory = std::function<ICutPlaneTool*(const QString& cutType)>;

    explicit CutPlaneInformation(QObject* parent = nullptr);
    ~CutPlaneInformation() override;
    // Copies the settings and the tool's record; not the connections.
    CutPlaneInformation& operator=(const CutPlaneInformation& other);
    CutPlaneInformation(const CutPlaneInformation&) = delete;

    static void setToolFactory(ToolFactory factory);
    static const QString& defaultCutType();

    bool getActive() const { return active_; }
    const QString& getCutType() const { return cutType_; }
    // The tool (made on first use); null without a factory or for a kind it does not make.
    InteractiveTarget* target();
    ICutPlaneTool* tool();
    const CPPlane* plane();
    bool isVisible(const DVect3& pos);
    bool inModelPane() const { return modelPane_; }
    void setModelPane(bool on) { modelPane_ = on; }
    void setInPlotPane(bool inPlotPane);
    bool inPlotPane() const { return inPlotPane_; }
    // The carrier's panel (active, cut type) and the tool's controls.
    QList<QWidget*> addControls(QWidget* parent);
    void save(kelvor::Archive2& archive) const;
    bool restore(kelvor::Archive2& archive, uint64_t label);

public Q_SLOTS:
    void setActive(bool on);
    void setCutType(const QString& type);
    void slotCopy(const CutPlaneInformation* other);

Q_SIGNALS:
    void activeChanged(bool on);
    void cutTypeChanged(const QString& type);
    void changed(const CutPlaneInformation* self);
    void nameChanged(const QString& name, CutPlaneInformation* self);

private:
    QByteArray toolRecord() const;
    void emitChanged() { Q_EMIT changed(this); }

    bool active_ = false;
    QString cutType_;
    bool modelPane_ = false;
    bool inPlotPane_ = false;
    bool triedTool_ = false;
    std::unique_ptr<ICutPlaneTool> tool_;
};

} // namespace kelvorxd

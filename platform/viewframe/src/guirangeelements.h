// The counterparts of the engine's range elements. Each shows its element's values as
// editable fields: a field sets the element, and the element's change signal puts the value
// back into the field. The geometric ones draw themselves while edited (the box, sphere,
// cylinder and plane through the render target's interactive renders) and take a default from
// the view (its centre and radius). GuiRangeElementGeneric serves every other kind: its field
// is the element's own words, read back through the element's phrase.
#pragma once

#include "viewframe/src/guirangeelement.h"

#include "base/src/vect.h"

namespace kelvorxd {

class IRangeElementCylinder;
class IRangeElementExtra;
class IRangeElementName;
class IRangeElementNamed;
class IRangeElementPlane;
class IRangeElementPosition;
class IRangeElementReal;
class IRangeElementSphere;
class IRangeElementUIntPtr;
class RangeElementGroup;

// "Position": the axis-aligned box.
class GuiRangeElementPosition : public GuiRangeElement {
    Q_OBJECT
public:
    GuiRangeElementPosition(IRangeElement* element, QObject* parent);
    GuiRangeElement* clone(IRangeElement* element, QObject* parent) const override;
    bool usesDefaultButton() const override;
    QList<QWidget*> addControls(QWidget* parent) override;
    // The box around the view centre, half as wide as the view radius on each side.
    void calculateDefault(IView* view, const kelvor::IProgram* program, bool modelPane) override;
    void interactiveRender(RenderTarget* target) override;
    DExtent getExtent() const override;
    void rangeElementDestroyed(shared::Connector* connector) override;

public Q_SLOTS:
    void setLower(const DVect& v);
    void setUpper(const DVect& v);
    void setCenter(const DVect& v);
    void setHalfWidth(const DVect& v);

Q_SIGNALS:
    void lowerChanged(const DVect& v);
    void upperChanged(const DVect& v);
    void centerChanged(const DVect& v);
    void halfWidthChanged(const DVect& v);

private:
    IRangeElementPosition* box_ = nullptr;
};

// "Sphere" (and the annulus: a sphere with an inner radius; circles and rings in 2D).
class GuiRangeElementSphere : public GuiRangeElement {
    Q_OBJECT
public:
    GuiRangeElementSphere(IRangeElement* element, QObject* parent);
    GuiRangeElement* clone(IRangeElement* element, QObject* parent) const override;
    bool usesDefaultButton() const override;
    QList<QWidget*> addControls(QWidget* parent) override;
    // Centred on the view, of half the view radius (an annulus from a quarter to a half).
    void calculateDefault(IView* view, const kelvor::IProgram* program, bool modelPane) override;
    void interactiveRender(RenderTarget* target) override;
    DExtent getExtent() const override;
    void rangeElementDestroyed(shared::Connector* connector) override;

public Q_SLOTS:
    void setCenter(const DVect& v);
    void setRadius(const double& r);
    void setInnerRadius(const double& r);

Q_SIGNALS:
    void centerChanged(const DVect& v);
    void radiusChanged(const double& r);
    void innerRadiusChanged(const double& r);

private:
    IRangeElementSphere* sphere_ = nullptr;
};

#if KELVOR_DIM == 3
// "Cylinder": between two end points, solid or hollow.
class GuiRangeElementCylinder : public GuiRangeElement {
    Q_OBJECT
public:
    GuiRangeElementCylinder(IRangeElement* element, QObject* parent);
    GuiRangeElement* clone(IRangeElement* element, QObject* parent) const override;
    bool usesDefaultButton() const override;
    QList<QWidget*> addControls(QWidget* parent) override;
    // Along the view's up axis through the centre, as long as the view radius, of a quarter
    // of it in radius.
    void calculateDefault(IView* view, const kelvor::IProgram* program, bool modelPane) override;
    void interactiveRender(RenderTarget* target) override;
    void rangeElementDestroyed(shared::Connector* connector) override;

public Q_SLOTS:
    void setBegin(const DVect& v);
    void setEnd(const DVect& v);
    void setRadius(const double& r);
    void setInnerRadius(const double& r);

Q_SIGNALS:
    void beginChanged(const DVect& v);
    void endChanged(const DVect& v);
    void radiusChanged(const double& r);
    void innerRadiusChanged(const double& r);

private:
    IRangeElementCylinder* cylinder_ = nullptr;
};
#endif

// "Plane": above, below or within a distance of a plane (a line in 2D).
class GuiRangeElementPlane : public GuiRangeElement {
    Q_OBJECT
public:
    GuiRangeElementPlane(IRangeElement* element, QObject* parent);
    GuiRangeElement* clone(IRangeElement* element, QObject* parent) const override;
    bool usesDefaultButton() const override;
    QList<QWidget*> addControls(QWidget* parent) override;
    // Through the view centre, the normal kept.
    void calculateDefault(IView* view, const kelvor::IProgram* program, bool modelPane) override;
    void interactiveRender(RenderTarget* target) override;
    void rangeElementDestroyed(shared::Connector* connector) override;

public Q_SLOTS:
    void setOrigin(const DVect& v);
    void setNormal(const DVect& v);
    // 0 above, 1 below, 2 within the distance.
    void setKind(int kind);
    void setDistance(const double& d);

Q_SIGNALS:
    void originChanged(const DVect& v);
    void normalChanged(const DVect& v);
    void kindChanged(int kind);
    void distanceChanged(const double& d);

private:
    IRangeElementPlane* plane_ = nullptr;
};

// "Group": a group name and the slot it is looked for in (any slot when empty).
class GuiRangeElementGroup : public GuiRangeElement {
    Q_OBJECT
public:
    GuiRangeElementGroup(IRangeElement* element, QObject* parent);
    GuiRangeElement* clone(IRangeElement* element, QObject* parent) const override;
    QList<QWidget*> addControls(QWidget* parent) override;
    void rangeElementDestroyed(shared::Connector* connector) override;
    // The slot the plot colours by, which the element then looks in.
    void setBasicSlot(const QString& slot);

public Q_SLOTS:
    void setGroup(const QString& name);
    void setSlot(const QString& name);

Q_SIGNALS:
    void groupChanged(const QString& name);
    void slotChanged(const QString& name);

private:
    RangeElementGroup* group_ = nullptr;
};

// "ID" and "Component ID": one identifier or an inclusive span of them.
class GuiRangeElementUIntPtr : public GuiRangeElement {
    Q_OBJECT
public:
    GuiRangeElementUIntPtr(IRangeElement* element, QObject* parent);
    GuiRangeElement* clone(IRangeElement* element, QObject* parent) const override;
    QList<QWidget*> addControls(QWidget* parent) override;
    void rangeElementDestroyed(shared::Connector* connector) override;

public Q_SLOTS:
    // A text that is not an identifier from 1 up changes nothing (the field gets the value
    // back).
    void setFirst(const QString& text);
    void setSecond(const QString& text);

Q_SIGNALS:
    void firstChanged(const QString& text);
    void secondChanged(const QString& text);

private:
    void setFromText(const QString& text, bool first);
    IRangeElementUIntPtr* ids_ = nullptr;
};

// "Volume", "Displacement", "Velocity": an interval of values.
class GuiRangeElementReal : public GuiRangeElement {
    Q_OBJECT
public:
    GuiRangeElementReal(IRangeElement* element, QObject* parent);
    GuiRangeElement* clone(IRangeElement* element, QObject* parent) const override;
    QList<QWidget*> addControls(QWidget* parent) override;
    void rangeElementDestroyed(shared::Connector* connector) override;

public Q_SLOTS:
    void setLow(const double& v);
    void setHigh(const double& v);

Q_SIGNALS:
    void lowChanged(const double& v);
    void highChanged(const double& v);

protected:
    IRangeElementReal* real() const { return real_; }

private:
    IRangeElementReal* real_ = nullptr;
};

// "Extra": an interval of the values in an extra slot.
class GuiRangeElementExtra : public GuiRangeElementReal {
    Q_OBJECT
public:
    GuiRangeElementExtra(IRangeElement* element, QObject* parent);
    GuiRangeElement* clone(IRangeElement* element, QObject* parent) const override;
    QList<QWidget*> addControls(QWidget* parent) override;
    void rangeElementDestroyed(shared::Connector* connector) override;

public Q_SLOTS:
    void setIndex(int index);

Q_SIGNALS:
    void indexChanged(int index);

private:
    IRangeElementExtra* extra_ = nullptr;
};

// "Name": the object names that pass, written with blanks between them.
class GuiRangeElementName : public GuiRangeElement {
    Q_OBJECT
public:
    GuiRangeElementName(IRangeElement* element, QObject* parent);
    GuiRangeElement* clone(IRangeElement* element, QObject* parent) const override;
    QList<QWidget*> addControls(QWidget* parent) override;
    void rangeElementDestroyed(shared::Connector* connector) override;
    // The names in use, sorted and joined by blanks.
    QString getNamesText() const;

public Q_SLOTS:
    // Lower-cased as the phrase reads them.
    void setNames(const QString& text);

Q_SIGNALS:
    void namesChanged(const QString& text);

private:
    IRangeElementName* names_ = nullptr;
};

// "Named Range" and "Project Range": the name of the range passed through.
class GuiRangeElementNamed : public GuiRangeElement {
    Q_OBJECT
public:
    GuiRangeElementNamed(IRangeElement* element, QObject* parent);
    GuiRangeElement* clone(IRangeElement* element, QObject* parent) const override;
    QList<QWidget*> addControls(QWidget* parent) override;
    void rangeElementDestroyed(shared::Connector* connector) override;

public Q_SLOTS:
    void setRangeName(const QString& name);

Q_SIGNALS:
    void rangeNameChanged(const QString& name);

private:
    IRangeElementNamed* named_ = nullptr;
};

// Any other element: its words (keyword, values and qualifiers) as one editable text.
class GuiRangeElementGeneric : public GuiRangeElement {
    Q_OBJECT
public:
    GuiRangeElementGeneric(IRangeElement* element, QObject* parent);
    GuiRangeElement* clone(IRangeElement* element, QObject* parent) const override;
    QList<QWidget*> addControls(QWidget* parent) override;

    QString getWords() const;
    // Reads text as a phrase of one element of this element's kind and takes its values.
    // False with the parser's message in error (the element unchanged) when it is not.
    bool setWords(const QString& text, QString* error = nullptr);

Q_SIGNALS:
    void wordsChanged(const QString& text);
};

} // namespace kelvorxd

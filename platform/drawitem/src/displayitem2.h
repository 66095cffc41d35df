// DisplayItem2: the base of the display items, the drawing parts that plot items own (markers,
// labels, vectors, lines, polygons, axes, tensor glyphs, charts). A display item is an entity
// that its owner makes a child in creation order; it keeps its primitives in flat arrays
// (positions as floats) and draws each kind with one vertex array or one instanced render.
//
// The pick contract, the same for every display item: render gives each pickable primitive one
// index from firstPick on, in the order the primitives were added, and answers firstPick plus
// that count (firstPick 0 means nothing is pickable: the answer is 0 then, as the target's
// instanced renders do); in the pick pass colours are pick colours and nothing else changes, so
// the item issues the same calls in every pass and the target picks which colours count.
// getPickObject(i) for i from 0 is the object of the i-th pickable primitive, an empty object
// outside them. Items without picks answer firstPick.
#pragma once

#include "viewframe/src/entity.h"
#include "viewframe/src/pickobject.h"

#include "base/src/extent.h"
#include "base/src/vect.h"

#include <QtCore/QList>
#include <QtCore/QStringList>
#include <QtGui/QColor>

#include <cstdint>
#include <vector>

class QPainter;
class QWidget;

namespace kelvor {
class Archive2;
class IParse;
} // namespace kelvor

namespace kelvorxd {

class AttColorMap;
class AttributeWidget;
class ContourRamp;
class CutPlaneInformation;
class LegendBase;
class RenderTarget;

class DisplayItem2 : public Entity {
    Q_OBJECT
public:
    explicit DisplayItem2(QObject* parent = nullptr);
    ~DisplayItem2() override;

    // Told when the owner's target is made and when it is reset; nothing in the base.
    virtual void initialize(RenderTarget* target);
    virtual void reset(RenderTarget* target);
    // Drops every primitive (the settings stay).
    virtual void clear();
    // Prepares what render draws from the primitives added; nothing in the base.
    virtual void generate(RenderTarget* target);
    // Draws with alpha (0 to 255) from firstPick; answers the next free pick.
    virtual uint32_t render(RenderTarget* target, int alpha, uint32_t firstPick);
    // The painter pass over the drawn view (texts); nothing in the base.
    virtual void renderDevice(QPainter& painter, RenderTarget* target);
    // What the primitives cover; nothing in the base.
    virtual DExtent getExtent() const;
    // How many picks a render takes (the primitives that are pickable).
    virtual uint32_t getPickCount() const;
    // The object of the localPick-th pickable primitive; an empty one outside them.
    virtual PickObject getPickObject(uint32_t localPick) const;
    // Takes the item's words at the parser's position (see each item); false when none stands
    // there. A bad value raises the parser's error and changes nothing.
    virtual bool modify(const kelvor::IParse& parse);
    virtual bool modifyLegend(const kelvor::IParse& parse);
    // The words that recreate the settings through modify.
    virtual QStringList getCommandSwitches() const;
    virtual QStringList getLegendCommandSwitches() const;
    virtual QList<QWidget*> addControls(QWidget* parent);
    virtual QList<QWidget*> addLegendControls(QWidget* parent);
    virtual void renderLegend(QPainter& painter, LegendBase* legend);
    virtual void save(kelvor::Archive2& archive) const;
    // True when it took the label (start_ and finish_ included).
    virtual bool restore(kelvor::Archive2& archive, uint64_t label);

    // The pick after count pickable primitives from firstPick (firstPick 0: 0).
    static uint32_t nextPick(uint32_t firstPick, uint64_t count);
    // A position as three floats (z 0 in two dimensions) appended to an array.
    static void appendPosition(std::vector<float>& array, const DVect& position);
    static DVect positionAt(const std::vector<float>& array, size_t i);
    // A model point with three components (z 0 in two dimensions), and back.
    static DVect3 toVect3(const DVect& p);
    static DVect fromVect3(const DVect3& p);
    // The window position of a model point (x, y in pixels, y down; the window depth).
    static DVect3 windowOf(const RenderTarget* target, const DVect& p);
    // A colour as four bytes (RGBA, the alpha given) appended to an array.
    static void appendColor(std::vector<uint8_t>& array, const QColor& colour, int alpha);
    // After a prefix word: the parser's error unless the words that follow were taken.
    static void requireWords(const kelvor::IParse& parse, bool taken);
    // The switches after a prefix word as one phrase; nothing when there are none.
    static QStringList prefixed(const QString& word, const QStringList& switches);
    // Appends attribute panels to a control list.
    static void appendPanels(QList<QWidget*>& list, const QList<AttributeWidget*>& panels);
    // A legend line: a colour swatch as high as the line, then the text.
    static void legendEntry(QPainter& painter, LegendBase* legend, const QColor& colour, const QString& text);
    // The legend lines of a colour map's shown entries (the alias when there is one), and of a
    // contour's range (its minimum and maximum with their colours).
    static void legendColorList(QPainter& painter, LegendBase* legend, const AttColorMap& map);
    static void legendRange(QPainter& painter, LegendBase* legend, const ContourRamp& contour);
    // The model length of one window pixel about the view's centre (1 without a view).
    static double pixelLength(const RenderTarget* target);

    // The pick colours of a vertex array whose vertex v belongs to the pickable primitive
    // primitiveOfVertex[v] (counted from 0), as RGBA bytes for the target's
    // setPickColorPointer; kept until the first pick or the vertex count changes, or until
    // invalidate.
    class PickColors {
    public:
        const uint8_t* get(uint32_t firstPick, const std::vector<uint32_t>& primitiveOfVertex);
        void invalidate() { valid_ = false; }

    private:
        std::vector<uint8_t> rgba_;
        uint32_t first_ = 0;
        bool valid_ = false;
    };
};

} // namespace kelvorxd

// PlotItem: the base of everything a display lists and draws (an entity that also takes the
// view's input as an interactive target). A type implements clone, getKeyword, getPluginName
// and getName and draws in render, which answers the next free pick; the base draws the item's
// display-item children in order, passing the pick on.
//
// The base's words of modify and getCommandSwitches: "active on|off", "legend on|off",
// "transparency n" (0 to 100), and for an item that uses a range "range <phrase>" (the phrase
// replaces the range); getFullCommand is the keyword followed by the switches, so the
// registry's createFromParse of it makes an equal item. Notices: the engine notice codes the
// item regenerates on (0xFFFFFFFF: every notice).
//
// An item whose usesRange, usesCutPlane or usesClipBox is true gets a GuiRange, a
// CutPlaneInformation or a ClipBox (3D) on first use, a child that it saves and restores with
// itself ("Range", "CutPlane", "ClipBox") and whose changes regenerate it; renderThrough draws
// the item inside its active clip box.
#pragma once

#include "viewframe/src/entity.h"
#include "viewframe/src/guirange.h"
#include "viewframe/src/interactivetarget.h"
#include "viewframe/src/pickobject.h"
#include "viewframe/src/view.h"

#include "base/src/extent.h"
#include "base/src/istring.h"
#include "base/src/vect.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <cstdint>
#include <vector>

class QPainter;
class QWidget;

namespace kelvor {
class Archive2;
class IParse;
} // namespace kelvor

namespace kelvorxd {

class ClipBox;
class CutPlaneInformation;
class IPlotData;
class LegendBase;
class RenderTarget;

class PlotItem : public Entity, public InteractiveTarget {
    Q_OBJECT
public:
    // A type's place in the plot-item tree: category path, name, id (the plug-in name) and
    // the what's-this text.
    struct Entry2 {
        QString parentName_;
        QString name_;
        QString id_;
        QString whatsThis_;
    };
    static constexpr uint32_t allNotices = 0xFFFFFFFFu;

    explicit PlotItem(QObject* parent = nullptr, uint32_t type = 0);
    ~PlotItem() override;

    virtual void initialize();
    virtual void reset();
    virtual void clear();
    // Draws with alpha (0 to 255) from firstPick; answers the next free pick.
    virtual uint32_t render(RenderTarget* target, int alpha, uint32_t firstPick);
    // The painter pass over the drawn view.
    virtual void renderDevice(QPainter& painter, RenderTarget* target, int pass);
    virtual void postGenerate();
    DExtent getExtent() const override;
    virtual void save(kelvor::Archive2& archive) const;
    virtual bool restore(kelvor::Archive2& archive, uint64_t label);
    virtual void remap(kelvor::Archive2& archive);
    // The object under a local pick; -1 when none.
    virtual int getObjectNumber(RenderTarget* target, const QPoint& pos, uint32_t localPick, bool first);
    // Deletes the item.
    virtual void destroy();
    virtual void renderLegend(QPainter& painter, LegendBase* legend);
    virtual DExtent getModelExtent() const;
    // Takes one word at the parser's position with its value; false when it is none of the
    // item's words (nothing taken).
    virtual bool modify(const kelvor::IParse& parse);
    virtual bool modifyLegend(const kelvor::IParse& parse);
    virtual QStringList getCommandSwitches() const;
    virtual QStringList getLegendCommandSwitches() const;
    virtual QList<QWidget*> addControls(QWidget* parent);
    virtual QList<QWidget*> addLegendControls(QWidget* parent);
    virtual QString getPluginName() const = 0;
    virtual IString getName() const = 0;
    virtual QString getSpecificName() const;
    virtual int dimension() const;
    virtual QString getFullCommand() const;
    virtual bool isDataAvailable() const;
    virtual void getData(IPlotData& data) const;
    virtual bool usesRange() const;
    virtual GuiRange* getRange();
    virtual const GuiRange* getRange() const;
    virtual void setFilter(GuiRange* range);
    virtual QVariant getRangePlotItemData() const;
    virtual bool usesCutPlane() const;
    virtual bool usesClipBox() const;
    // Drawn in the transparent pass: transparency allowed and above 0.
    virtual bool usesTransparency() const;
    virtual void setUsesTransparency(bool on);
    virtual bool mixedSolidTransparent() const;
    // Rebuilds what render draws; the base clears the regenerate flag.
    virtual void generate(RenderTarget* target);
    // Stores the temporary filter text and asks for regeneration.
    virtual void tempFilter(const QString& filter);
    virtual PickObject getPickObject(uint32_t localPick) const;
    // The mouse-over lines for the pick under the point; the base gives the item's name.
    virtual QStringList processMouseOver(RenderTarget* target, const QPoint& pos, uint32_t localPick);
    virtual bool query(RenderTarget* target, const QPoint& pos, uint32_t localPick, bool checkOnly);
    virtual bool getObjectPosition(RenderTarget* target, const QPoint& pos, uint32_t localPick, DVect* out);
    virtual bool getSurfacePosition(RenderTarget* target, const QPoint& pos, uint32_t localPick, DVect* out);
    // A clone of type; null when its construction or first settings threw (nothing half-made
    // is left). With preset the clone takes over this item's settings through the archive.
    virtual PlotItem* safeClone(QObject* parent, uint32_t type, bool preset = false) const;
    virtual QString safeKeyword() const;
    virtual QString safeSubtypeKeywordList() const;
    virtual QString safeSubSubtypeKeywordList() const;
    virtual Entry2 treeEntry() const;
    virtual void setInPlotPane(bool inPlotPane);
    virtual bool inPlotPane() const;
    void setOverrideCursorForMode(int mode, const QCursor& cursor) override;
    QCursor* getOverrideCursorForMode(int mode) override;
    void unsetOverrideCursorForMode(int mode) override;
    // Told when the display's manipulator changes its current target.
    virtual void currentManipulateTargetChanged(InteractiveTarget* current);
    virtual void renderSelection(RenderTarget* target, int alpha);
    virtual float getDrawingOffset() const;
    virtual void setDrawingOffset(float offset);
    virtual void setType(uint32_t type);
    virtual void legendAliasChanged();
    virtual PlotItem* clone(QObject* parent, uint32_t code) const = 0;
    virtual QString getKeyword() const = 0;
    virtual QString getSubtypeKeywordList() const;
    virtual QString getSubSubtypeKeywordList() const;
    // Parent name, name, id and what's-this; four empty strings in the base.
    virtual QStringList getTreeNames2() const;

    uint32_t getType() const { return type_; }
    // The code the item belongs to; "Common" is never offered for hiding.
    QString getCode() const { return QStringLiteral("Common"); }
    void interestedIn(uint32_t code);
    void notInterestedIn(uint32_t code);
    const std::vector<uint32_t>& getInterestedIn() const { return interested_; }
    // Whether a notice of code regenerates the item.
    bool isInterestedIn(uint32_t code) const;
    bool getRegenerate() const { return regenerate_; }
    const QString& getTempFilter() const { return tempFilter_; }
    bool showLegend() const { return showLegend_; }
    void setShowLegend(bool on);
    int getTransparency() const { return transparency_; }
    void setTransparency(int percent);
    // 255 for a solid item, else 255 scaled by the opacity.
    int getAlpha() const;
    void setView(View* view) { view_ = view; }
    View* getView() const { return view_; }
    bool isCurrentManipulateTarget() const { return current_; }
    // Null unless the item uses them.
    CutPlaneInformation* getCutPlaneInformation() const;
    ClipBox* getClipBox() const;
    // The range filters (an item without a range: false).
    bool isFilterActive() const;
    void toggleFilterActive();
    // render with the clip box's planes set around it while the box is active.
    uint32_t renderThrough(RenderTarget* target, int alpha, uint32_t firstPick);

public Q_SLOTS:
    void regenerateRequired();

Q_SIGNALS:
    void nameChanged(const QString& name, PlotItem* item);
    void exportCSV();
    void showLegendChanged(bool on);

private:
    uint32_t type_ = 0;
    std::vector<uint32_t> interested_;
    bool regenerate_ = true;
    QString tempFilter_;
    bool showLegend_ = true;
    int transparency_ = 0;
    bool usesTransparency_ = true;
    bool inPlotPane_ = false;
    bool current_ = false;
    QPointer<View> view_;
    // Made on first use (the uses* answers are the derived type's).
    mutable GuiRange* range_ = nullptr;
    mutable CutPlaneInformation* cutPlane_ = nullptr;
    mutable ClipBox* clipBox_ = nullptr;
};

} // namespace kelvorxd

/*
 * Keeps one cut's flag and type, and builds its tool only when something asks for it through
 * tool(). Saving and setInPlotPane() touch a tool only if it already exists. Changing the type
 * discards the tool, so the next request builds one of the new kind. The setters for flag and type
 * return early on an equal value, which keeps carriers that copy each other from signalling
 * without end.
 */
#include "viewframe/src/cutplaneinformation.h"

#include "viewframe/src/attributewidget.h"

#include "shared/src/archive.h"
#include "shared/src/archivebuffer.h"

namespace kelvorxd {

namespace {
CutPlaneInformation::ToolFactory& cutToolFactory()
{
    // Constructed on first use and shared by all carriers; it is empty until setToolFactory()
    // fills it.
    static CutPlaneInformation::ToolFactory f;
    return f;
}
} // namespace

CutPlaneInformation::CutPlaneInformation(QObject* parent) : QObject(parent), cutType_(defaultCutType()) {}

CutPlaneInformation::~CutPlaneInformation() = default;

CutPlaneInformation& CutPlaneInformation::operator=(const CutPlaneInformation& other)
{
    if (&other != this) {
        // Set separately because slotCopy() does not carry the active flag over.
        setActive(other.active_);
        slotCopy(&other);
    }
    return *this;
}

void CutPlaneInformation::setToolFactory(ToolFactory f) { cutToolFactory() = std::move(f); }

const QString& CutPlaneInformation::defaultCutType()
{
    static const QString plane = QStringLiteral("Plane");
    return plane;
}

ICutPlaneTool* CutPlaneInformation::tool()
{
    if (!tool_ && !triedTool_ && cutToolFactory()) {
        // Marked before the call, so a kind the factory answers with null is not requested again
        // until setCutType() clears the mark. Without a factory the mark stays clear, and one
        // installed later is still used.
        triedTool_ = true;
        tool_.reset(cutToolFactory()(cutType_));
        if (tool_)
            tool_->setInPlotPane(inPlotPane_);
    }
    return tool_.get();
}

InteractiveTarget* CutPlaneInformation::target()
{
    ICutPlaneTool* t = tool();
    return t ? t->interactiveTarget() : nullptr;
}

const CPPlane* CutPlaneInformation::plane()
{
    ICutPlaneTool* t = tool();
    return t ? t->plane() : nullptr;
}

bool CutPlaneInformation::isVisible(const DVect3& pos)
{
    if (!active_)
        return true;
    ICutPlaneTool* t = tool();
    return !t || t->isVisible(pos);
}

void CutPlaneInformation::setInPlotPane(bool inPlotPane)
{
    // Remembered even without a tool, since tool() hands it on at creation.
    inPlotPane_ = inPlotPane;
    if (tool_)
        tool_->setInPlotPane(inPlotPane);
}

QList<QWidget*> CutPlaneInformation::addControls(QWidget* parent)
{
    auto* panel = new AttributeWidget(tr("Cut Plane"), parent);
    panel->setWhatsThis(tr("switches the cut on or off; while on, what lies behind the cut is "
                           "not drawn"));
    panel->addBoolTool(active_, tr("Active"));
    panel->boolConnect(this, &CutPlaneInformation::setActive, &CutPlaneInformation::activeChanged);
    panel->addStretchTool(1);
    QList<QWidget*> panels{panel};
    if (ICutPlaneTool* t = tool())
        panels += t->addControls(parent);
    return panels;
}

void CutPlaneInformation::save(kelvor::Archive2& a) const
{
    a.save("Active", active_);
    a.save("CutType", cutType_);
    if (tool_)
        a.saveObj("Tool", *tool_);
}

bool CutPlaneInformation::restore(kelvor::Archive2& a, uint64_t label)
{
    using kelvor::Label;
    switch (label) {
    case Label("Active").encode_: {
        bool on = false;
        a.restore(on);
        setActive(on);
        return true;
    }
    case Label("CutType").encode_: {
        QString type;
        a.restore(type);
        setCutType(type.isEmpty() ? defaultCutType() : type);
        return true;
    }
    case Label("Tool").encode_: {
        // The type has to be restored before this, because tool() builds by cutType_ and a later
        // change of type would discard what is read here.
        if (ICutPlaneTool* t = tool())
            a.restoreObj(*t);
        else
            a.restoreObjFunc([](kelvor::Archive2&, uint64_t) { return false; });
        emitChanged();
        return true;
    }
    default:
        return false;
    }
}

void CutPlaneInformation::setActive(bool on)
{
    if (on == active_)
        return;
    active_ = on;
    Q_EMIT activeChanged(on);
    emitChanged();
}

void CutPlaneInformation::setCutType(const QString& type)
{
    if (type == cutType_)
        return;
    cutType_ = type;
    tool_.reset();
    triedTool_ = false;
    Q_EMIT cutTypeChanged(type);
    emitChanged();
}

QByteArray CutPlaneInformation::toolRecord() const
{
    return tool_ ? kelvor::saveToBuffer(*tool_) : QByteArray();
}

void CutPlaneInformation::slotCopy(const CutPlaneInformation* other)
{
    if (!other || other == this)
        return;
    const bool typeDiffers = other->cutType_ != cutType_;
    if (typeDiffers) {
        // Its signals follow once the whole copy is taken.
        const QSignalBlocker block(this);
        setCutType(other->cutType_);
    }
    bool toolDiffers = false;
    const QByteArray record = other->toolRecord();
    // Without a tool the other carrier's record is empty, and the tool here stays as it is. After
    // a type change the tool here is gone, so its own record is empty and a non-empty one is read
    // into a newly made tool.
    if (!record.isEmpty() && record != toolRecord()) {
        if (ICutPlaneTool* t = tool()) {
            kelvor::restoreFromBuffer(record, *t, false);
            toolDiffers = true;
        }
    }
    if (typeDiffers)
        Q_EMIT cutTypeChanged(cutType_);
    if (typeDiffers || toolDiffers)
        emitChanged();
}

} // namespace kelvorxd

/*
 * Draws the path of one particle trace, chosen by name, as lines coloured by speed. Generation
 * finds the trace in the engine's list, walks its records and hands valid points to dilinecont_,
 * breaking the line at invalid points and, while skipping is on, at steps longer than the skip
 * length. The name and the skip settings steer this walk, so the setters and modify ask for a new
 * generation after changing them. Picking and mouse-over read the finished lines and do not go
 * back to the engine.
 */
#include "guilib/src/plotitemparticletrace.h"

#include "guilib/src/plotitemhist.h"

#include "guiengine/src/claimprogram.h"
#include "viewframe/src/attributewidget.h"

#include "base/src/formatcore.h"
#include "kernel/interface/iparse.h"
#include "kernel/interface/iparticletracelist.h"
#include "kernel/interface/iprogram.h"
#include "shared/src/archive.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QListWidget>

#include <cfloat>
#include <cmath>

namespace kelvorxd {

namespace {

// The claim stays with the caller because the list belongs to the claimed program: the pointer may
// be used only while that claim lives. Null when there is no program or it has no such list.
const IParticleTraceList* traceList(const ClaimProgram& claim)
{
    return claim ? kelvor::findInterface<IParticleTraceList>(claim.program()) : nullptr;
}

} // namespace

PlotItemParticleTrace::PlotItemParticleTrace(QObject* parent, uint32_t code) : PlotItem(parent, code)
{
    insertEntityPrivate(&dilinecont_, nullptr);
    dilinecont_.getAttLine().setWidth(4.0f);
}

PlotItemParticleTrace::~PlotItemParticleTrace() = default;

PlotItem* PlotItemParticleTrace::clone(QObject* parent, uint32_t code) const
{
    // The copy gets the code but not the trace name or the skip settings, which start at their
    // defaults.
    return new PlotItemParticleTrace(parent, code);
}

QString PlotItemParticleTrace::getKeyword() const { return QStringLiteral("particle-trace"); }
QString PlotItemParticleTrace::getPluginName() const { return QStringLiteral("Particle Trace"); }
IString PlotItemParticleTrace::getName() const { return IString(QStringLiteral("Particle Trace ") + particleTraceName_); }

QStringList PlotItemParticleTrace::getTreeNames2() const
{
    return {QStringLiteral("Misc"), QStringLiteral("Particle Trace"), getPluginName(),
            QStringLiteral("Plots trace of locations and velocity of objects over time.")};
}

uint32_t PlotItemParticleTrace::render(RenderTarget* target, int alpha, uint32_t firstPick)
{
    return dilinecont_.render(target, alpha, PlotItem::render(target, alpha, firstPick));
}

void PlotItemParticleTrace::renderLegend(QPainter& painter, LegendBase* legend)
{
    PlotItem::renderLegend(painter, legend);
    dilinecont_.renderLegend(painter, legend);
}

bool PlotItemParticleTrace::modify(const kelvor::IParse& par)
{
    bool any = false;
    // A skip length is taken only while skipping is on, so "skip on skip-length 5" is read whole,
    // while with skipping off "skip-length" is offered to the lines and the base instead. The
    // members are set directly, without the setters' signals, and one regeneration at the end
    // serves the whole run of words.
    while (par.isToken()) {
        if (par.keywordTestEnum("trace-name") == 1)
            particleTraceName_ = par.toString();
        else if (par.keywordTestEnum("skip") == 1)
            skipEnabled_ = par.toBool(nullptr, true);
        else if (skipEnabled_ && par.keywordTestEnum("skip-length") == 1)
            skipLength_ = par.toDouble(nullptr, -DBL_MAX, DBL_MAX);
        else if (!dilinecont_.modify(par) && !PlotItem::modify(par))
            break;
        any = true;
    }
    if (any)
        regenerateRequired();
    return any;
}

bool PlotItemParticleTrace::modifyLegend(const kelvor::IParse& par)
{
    bool any = false;
    while (par.isToken() && (PlotItem::modifyLegend(par) || dilinecont_.modifyLegend(par)))
        any = true;
    return any;
}

QStringList PlotItemParticleTrace::getCommandSwitches() const
{
    // The name is quoted so that one with spaces reads back as a single word.
    QStringList s{QStringLiteral("trace-name ") + chartitem::idWord(particleTraceName_),
                  QStringLiteral("skip ") + (skipEnabled_ ? QStringLiteral("on") : QStringLiteral("off"))};
    // The length is written after "skip on" because modify refuses it before; with skipping off it
    // is left out.
    if (skipEnabled_)
        s << QStringLiteral("skip-length ") + toQString(skipLength_, 0, 'g');
    return s + dilinecont_.getCommandSwitches() + PlotItem::getCommandSwitches();
}

QStringList PlotItemParticleTrace::getLegendCommandSwitches() const
{
    return PlotItem::getLegendCommandSwitches() + dilinecont_.getLegendCommandSwitches();
}

QList<QWidget*> PlotItemParticleTrace::addControls(QWidget* parent)
{
    QList<QWidget*> list;

    auto* name = new AttributeWidget(QStringLiteral("Name"), parent);
    name->setWhatsThis(QStringLiteral("sets the item name"));
    name->addStringTool(QString(getName()));
    name->stringConnect(this, &PlotItemParticleTrace::setParticleTraceName,
                        &PlotItemParticleTrace::particleTraceNameChanged);
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addSpacing(AttributeWidgetLayout::left_);
    auto* traces = new TextList(content);
    populateList(traces);
    row->addWidget(traces);
    connect(traces, &QListWidget::itemPressed, this, &PlotItemParticleTrace::setParticleTrace);
    name->addContentWidget(content);
    name->setOpen(true);
    list << name;

    auto* skip = new AttributeWidget(QStringLiteral("Skip"), parent);
    skip->setWhatsThis(QStringLiteral("Whether long segments are skipped: a point farther than the length from the "
                                      "previous valid point starts a new line piece, so the long segment is not "
                                      "drawn"));
    skip->addBoolTool(skipEnabled_);
    skip->boolConnect(this, &PlotItemParticleTrace::setSkipEnabled, &PlotItemParticleTrace::skipEnabledChanged);
    skip->addStretchTool(1);
    connect(this, &PlotItemParticleTrace::skipEnabledChanged, skip, &AttributeWidget::setOpen);

    auto* length = new AttributeWidget(QStringLiteral("Length"), skip);
    length->setWhatsThis(QStringLiteral("The length threshold: segments longer than this are not drawn"));
    // The field shows 0 while skipping is off; setSkipEnabled sends the stored length when it is
    // switched on.
    length->addDoubleTool(skipEnabled_ ? skipLength_ : 0.0, 0.0, DBL_MAX);
    length->doubleConnect(this, &PlotItemParticleTrace::setSkipLength, &PlotItemParticleTrace::skipLengthChanged);
    length->addStretchTool(1);
    length->setVisible(skipEnabled_);
    connect(this, &PlotItemParticleTrace::skipEnabledChanged, length, &QWidget::setVisible);
    skip->addAttributeWidget(length);
    list << skip;

    list += dilinecont_.addControls(parent);
    list += PlotItem::addControls(parent);
    return list;
}

QList<QWidget*> PlotItemParticleTrace::addLegendControls(QWidget* parent)
{
    return PlotItem::addLegendControls(parent) + dilinecont_.addLegendControls(parent);
}

QStringList PlotItemParticleTrace::processMouseOver(RenderTarget* target, const QPoint& pos, uint32_t localPick)
{
    if (!getPickingValid())
        return {};
    QStringList lines = PlotItem::processMouseOver(target, pos, localPick);
    // A negative number means no line piece lies under the point, and then no value is shown.
    const int piece = dilinecont_.getObjectNumber(target, pos, 0, false);
    if (piece >= 0) {
        const DVect at = dilinecont_.getIntersection(target, pos, piece);
        // The value is the contour value at the point hit on the line; generate supplies the speed
        // at the vertices. It goes in front of the base's lines.
        lines.prepend(QStringLiteral("Value %1").arg(toQString(dilinecont_.getContourValue(piece, at), 0, 'g')));
    }
    return lines;
}

// When false is returned, out is left untouched; it may be null if just the answer is wanted.
bool PlotItemParticleTrace::getSurfacePosition(RenderTarget* target, const QPoint& pos, uint32_t localPick, DVect* out)
{
    Q_UNUSED(localPick)
    if (!getPickingValid())
        return false;
    if (out)
        *out = dilinecont_.getIntersection(target, pos, dilinecont_.getObjectNumber(target, pos, 0, false));
    return true;
}

void PlotItemParticleTrace::save(kelvor::Archive2& a) const
{
    PlotItem::save(a);
    a.save("SkipEnabled", skipEnabled_);
    a.save("SkipLength", skipLength_);
    a.saveObj("Lines", dilinecont_);
    a.save("TraceName", particleTraceName_);
}

bool PlotItemParticleTrace::restore(kelvor::Archive2& a, uint64_t label)
{
    using kelvor::Label;
    if (PlotItem::restore(a, label))
        return true;
    switch (label) {
    case kelvor::Archive2::start_:
    case kelvor::Archive2::finish_:
        return true;
    case Label("SkipEnabled").encode_:
        return a.restore(skipEnabled_);
    case Label("SkipLength").encode_:
        return a.restore(skipLength_);
    case Label("Lines").encode_:
        return a.restoreObj(dilinecont_);
    case Label("TraceName").encode_:
        return a.restore(particleTraceName_);
    // The number is read and dropped, since the trace is found by its name alone.
    case Label("TraceID").encode_: { // the trace's number in earlier records
        uint64_t dropped = 0;
        return a.restore(dropped);
    }
    default:
        return false;
    }
}

void PlotItemParticleTrace::generate(RenderTarget* target)
{
    dilinecont_.clear();
    ClaimProgram claim;
    const IParticleTraceList* list = traceList(claim);
    if (!list)
        return;
    // Registered before the name is looked up, so the item follows the list even while no trace
    // has that name.
    interestedIn(list->getNotice());
    const IParticleTrace* trace = list->lookupWithName(particleTraceName_);
    if (!trace)
        return;
    QVector<DVect> positions, velocities;
    QVector<bool> valid;
    int step = 0;
    int64_t at = list->getData(trace->getStartPosition(), &positions, &velocities, &valid, &step);
    const int index = trace->getStorageIndex();
    // The trace's values stand at the same index in the three arrays. They are filled anew by each
    // getData call, so the test is repeated for each record and covers all three sizes; the
    // captures by reference let it see the new contents.
    auto inside = [&] {
        return index >= 0 && index < positions.size() && index < velocities.size() && index < valid.size();
    };
    if (!inside())
        return;
    // Not a number compares unequal to everything, so such a length draws like plain mode.
    const bool skipping = skipEnabled_ && skipLength_ != 0.0 && !std::isnan(skipLength_);
    // Comparing squares saves a root and makes the sign of the length irrelevant: -5 and 5 both
    // give 25. A length whose square overflows gives infinity, which no distance exceeds, so
    // nothing is split.
    const double limit = skipLength_ * skipLength_;
    bool hasPrevious = false;
    DVect previous;
    // The walk goes on from the position getData returned and ends when that is 0 or the arrays no
    // longer reach the index.
    while (at != 0 && inside()) {
        if (valid[index]) {
            // With a length of 2 the limit is 4: points at x = 0, 1, 5 and 6 have squared steps of
            // 1, 16 and 1, so the line breaks before 5 and two pieces remain. A step of exactly 2
            // is still drawn. The previous point is the last valid one, even across invalid
            // records.
            const DVect p = positions[index];
            if (skipping && hasPrevious && (p - previous).mag2() > limit)
                dilinecont_.markObject(0);
            dilinecont_.addVertex(p, velocities[index].mag());
            previous = p;
            hasPrevious = true;
        } else
            dilinecont_.markObject(0);
        at = list->getData(at, &positions, &velocities, &valid, &step);
    }
    // Closes the last piece before the base's part runs.
    dilinecont_.markObject(0);
    PlotItem::generate(target);
}

// Empty when there is no program, list or trace of that name. The string is built before the
// claim, a local, is released.
QString PlotItemParticleTrace::getLabelWithName() const
{
    ClaimProgram claim;
    const IParticleTraceList* list = traceList(claim);
    const IParticleTrace* trace = list ? list->lookupWithName(particleTraceName_) : nullptr;
    return trace ? trace->getLabel() : QString();
}

void PlotItemParticleTrace::populateList(QListWidget* list) const
{
    ClaimProgram claim;
    const IParticleTraceList* traces = traceList(claim);
    if (!list || !traces)
        return;
    for (const IParticleTrace* t = traces->getFirst(); t; t = t->getNext()) {
        const QString name(t->getName());
        // Passing the list to the constructor adds the entry to it, and the list then owns it.
        auto* entry = new QListWidgetItem(name + QLatin1Char(' ') + t->getLabel(), list);
        // The text shown joins name and label, so the bare name is stored apart under role 1,
        // where setParticleTrace reads it back.
        entry->setData(1, name);
        if (name == particleTraceName_)
            list->setCurrentItem(entry);
    }
}

void PlotItemParticleTrace::setParticleTrace(QListWidgetItem* item)
{
    if (item)
        setParticleTraceName(item->data(1).toString());
}

void PlotItemParticleTrace::setParticleTraceName(const QString& name)
{
    if (name == particleTraceName_)
        return;
    particleTraceName_ = name;
    regenerateRequired();
    Q_EMIT particleTraceNameChanged(name);
}

void PlotItemParticleTrace::setSkipEnabled(bool on)
{
    if (on == skipEnabled_)
        return;
    skipEnabled_ = on;
    // The length is sent before the switch, so the length field already holds its value when
    // skipEnabledChanged makes it visible. skipLength_ itself is not altered here.
    Q_EMIT skipLengthChanged(on ? skipLength_ : 0.0);
    Q_EMIT skipEnabledChanged(on);
    Q_EMIT changed();
    regenerateRequired();
}

void PlotItemParticleTrace::setSkipLength(double length)
{
    // Not a number is unequal to itself, so setting it twice signals and regenerates twice.
    if (length == skipLength_)
        return;
    skipLength_ = length;
    Q_EMIT skipLengthChanged(length);
    Q_EMIT changed();
    regenerateRequired();
}

} // namespace kelvorxd

/*
 * Charts stored histories against the step number or against another history. The base class's
 * chart keeps the list of series by history id, and generate() looks those ids up in the engine's
 * history list, walks the stored records once and refills the points. Commands, archives and
 * panels change the step limits and the x quantity through the same setters, which do nothing when
 * the value is unchanged and otherwise ask for regeneration and signal the change. The legend uses
 * the x name that the last generate() worked out, so that must run before the name is right.
 */
#include "guilib/src/plotitemhist.h"

#include "guilib/src/attributewidgetselection.h"

#include "drawitem/src/di2chart.h"
#include "guiengine/src/claimprogram.h"
#include "viewframe/src/attributes.h"
#include "viewframe/src/attributewidget.h"
#include "viewframe/src/attvalues.h"
#include "viewframe/src/legendbase.h"

#include "base/src/formatcore.h"
#include "kernel/interface/ihistorylist.h"
#include "kernel/interface/iparse.h"
#include "kernel/interface/iprogram.h"
#include "shared/src/archive.h"

#include <QtWidgets/QSpinBox>

#include <algorithm>
#include <vector>

namespace kelvorxd {

namespace {

// The claim is not tested here. Both callers test it first and hold it for as long as they use the
// list.
const IHistoryList* historyList(const ClaimProgram& claim)
{
    return kelvor::findInterface<IHistoryList>(claim.program());
}

// The caption a history gives a series or the x quantity: its name, else its label.
QString historyCaption(const IHistory& h)
{
    const QString name = h.getName().toString();
    return name.isEmpty() ? h.getLabel() : name;
}

// A step setting read after its word: 0 to maxStep, anything else the parser's error.
int readStep(const kelvor::IParse& par)
{
    uint32_t v = 0;
    const kelvor::IParse::RetCode rc = par.isUInt(&v, nullptr, 0, uint32_t(PlotItemHist::maxStep));
    if (rc != kelvor::IParse::rcOK)
        par.checkError(rc);
    // The upper limit passed to isUInt() is maxStep, so the conversion to int cannot overflow.
    return int(v);
}

// Joins a step panel's spin box both ways to the item. A value above the box's range (a skip
// set by a command or a restore) is shown by widening the range with the box's signals held,
// so the box never writes a clipped value back into the item.
void bindSpin(QSpinBox* spin, int max, int value, PlotItemHist* item, void (PlotItemHist::*setter)(int),
              void (PlotItemHist::*signal)(int))
{
    // The maximum is set before the value because a spin box clips to its current range. With a
    // max of 100, a value of 250 widens the range to 250, and a later value of 20 brings it back
    // to 100.
    auto show = [spin, max](int v) {
        const QSignalBlocker block(spin);
        spin->setMaximum(std::max(max, v));
        spin->setValue(v);
    };
    show(value);
    // The two connections do not loop: the setter returns early for an unchanged value, and show
    // blocks the box's signals while it updates.
    QObject::connect(spin, qOverload<int>(&QSpinBox::valueChanged), item, setter);
    // The spin box is the context object, so this connection ends when the panel's box is
    // destroyed, even if the item lives on.
    QObject::connect(item, signal, spin, show);
}

} // namespace

namespace chartitem {

// An id such as abc becomes 'abc'. An embedded quote would end the word too early and a backslash
// could be taken as an escape, so such ids go through attvalues::quoted().
QString idWord(const QString& id)
{
    if (id.contains(QLatin1Char('\'')) || id.contains(QLatin1Char('\\')))
        return attvalues::quoted(id);
    return QLatin1Char('\'') + id + QLatin1Char('\'');
}

AttributeWidget* selectionPanel(AttributeWidgetSelection* panel, std::function<void(const QString&)> add)
{
    // The panel is both sender and context, so the callback can be called for as long as the panel
    // exists, and whatever add refers to must last that long. Blank selections are ignored.
    QObject::connect(panel, &AttributeWidgetSelection::selected, panel, [add = std::move(add)](const QString& id) {
        const QString name = id.trimmed();
        if (!name.isEmpty())
            add(name);
    });
    return panel;
}

void withdrawNotices(PlotItem& item)
{
    // The codes are copied first because notInterestedIn() changes the item's set while the loop
    // runs.
    const std::vector<uint32_t> codes = item.getInterestedIn();
    for (uint32_t code : codes)
        item.notInterestedIn(code);
}

} // namespace chartitem

PlotItemHist::PlotItemHist(QObject* parent) : PlotItemChart(parent, 0), vsCaption_(new AttText(this))
{
    getChart()->idForEmptyCaption_ = false;
    setXAxisLabel(QStringLiteral("Step"));
    LegendBase::setDefaultFont(*vsCaption_);
    vsCaption_->setUsesText(true, QString());
    // A change to the caption's text or font is passed on as a change of the item itself, so
    // listeners need to watch just the item.
    connect(vsCaption_, &Entity::changed, this, &Entity::changed);
}

PlotItemHist::~PlotItemHist() = default;

// The new item starts with no series and default settings; the caller has to transfer any state.
PlotItem* PlotItemHist::clone(QObject* parent, uint32_t code) const
{
    Q_UNUSED(code)
    return new PlotItemHist(parent);
}

QString PlotItemHist::getKeyword() const { return QStringLiteral("chart-history"); }
QString PlotItemHist::getPluginName() const { return QStringLiteral("history"); }
IString PlotItemHist::getName() const { return IString("History"); }

QStringList PlotItemHist::getTreeNames2() const
{
    return {QStringLiteral("Charts"), QStringLiteral("History Chart"), getPluginName(),
            QStringLiteral("2D Chart of the values of quantities over time.")};
}

bool PlotItemHist::isDataAvailable() const { return true; }

// The chart's series list is the one store of the plotted histories, so an index here is a series
// index and shifts after a removal.
int PlotItemHist::getSize() const { return getChart()->getSeriesCount(); }
QString PlotItemHist::getHistory(int index) const { return getChart()->getSeriesId(index); }

void PlotItemHist::removeHistory(int index)
{
    if (index < 0 || index >= getSize())
        return;
    getChart()->removeSeries(index);
    regenerateRequired();
}

int PlotItemHist::addHistory(const QString& id)
{
    // Without a claimed program nothing is added and the result is -1.
    ClaimProgram claim;
    if (!claim)
        return -1;
    // An id of 1 with the label Displacement starts with the caption "1 Displacement". An id the
    // list does not know is still added, so a history can be chosen before it exists.
    QString caption = id;
    if (const IHistoryList* list = historyList(claim)) {
        if (const IHistory* h = list->lookupWithName(id))
            caption += QLatin1Char(' ') + h->getLabel();
    }
    const int index = getChart()->addSeries(caption, id);
    // The flag marks the caption as provisional: generate() replaces it with the history's own
    // name or label.
    getChart()->setSeriesFlag(index, captionFromHistory);
    regenerateRequired();
    return index;
}

void PlotItemHist::setStepValue(int& member, int value, void (PlotItemHist::*signal)(int))
{
    // Negative values count as 0, which for begin and end means no limit. The member is stored
    // before the signal goes out, so a slot that reads it back sees the new value.
    value = std::max(value, 0);
    if (value == member)
        return;
    member = value;
    regenerateRequired();
    Q_EMIT(this->*signal)(value);
}

void PlotItemHist::setBegin(int begin) { setStepValue(begin_, begin, &PlotItemHist::beginChanged); }
void PlotItemHist::setEnd(int end) { setStepValue(end_, end, &PlotItemHist::endChanged); }
void PlotItemHist::setSkip(int skip) { setStepValue(skip_, skip, &PlotItemHist::skipChanged); }

void PlotItemHist::setVs(const QString& name)
{
    if (name == vs_)
        return;
    vs_ = name;
    regenerateRequired();
    Q_EMIT vsChanged(name);
    // The axis label is changed only while it looks untouched. Choosing a history turns "Step"
    // into "X-Axis" but leaves a label such as "Time" alone; going back to steps fills in "Step"
    // only if the label is empty.
    const QString label = getXAxisLabel();
    if (!vs_.isEmpty() && label == QLatin1String("Step"))
        setXAxisLabel(QStringLiteral("X-Axis"));
    else if (vs_.isEmpty() && label.isEmpty())
        setXAxisLabel(QStringLiteral("Step"));
}

void PlotItemHist::setVsReversed(bool reversed)
{
    if (reversed == vsReversed_)
        return;
    vsReversed_ = reversed;
    regenerateRequired();
    Q_EMIT vsReversedChanged(reversed);
}

void PlotItemHist::setVsRangeCaption(bool on)
{
    if (on == vsRangeCaption_)
        return;
    // The switch affects just the legend, so changed() is enough and the points are not
    // regenerated.
    vsRangeCaption_ = on;
    Q_EMIT changed();
    Q_EMIT vsRangeCaptionChanged(on);
}

bool PlotItemHist::modify(const kelvor::IParse& par)
{
    bool any = false;
    for (;;) {
        if (!par.isToken())
            break;
        // The result is the word's place in the list, counted from 1, with 0 for no match.
        // Reordering the words means changing the numbers tested below.
        const uint32_t word = par.keywordTestEnum("begin,end,skip,vs,history");
        if (word >= 1 && word <= 3) {
            const int v = readStep(par);
            if (word == 1)
                setBegin(v);
            else if (word == 2)
                setEnd(v);
            else
                setSkip(v);
        } else if (word == 4) {
            if (par.keywordTestEnum("step")) {
                setVs(QString());
                // Leaving out "reversed" means off, not unchanged: a "vs" command without it
                // clears an earlier reversal.
                bool reversed = false;
                if (par.keywordTestEnum("reversed"))
                    reversed = par.toBool(nullptr, false);
                setVsReversed(reversed);
            } else {
                const QString name = attvalues::readString(par);
                bool reversed = false;
                if (par.keywordTestEnum("reversed"))
                    reversed = par.toBool(nullptr, false);
                setVs(name);
                setVsReversed(reversed);
            }
        } else if (word == 5) {
            // The words after the id, such as those for the series' style, are read by the series
            // that was just added.
            const int index = addHistory(attvalues::readString(par));
            getChart()->modifySeries(index, par);
        } else if (!PlotItemChart::modify(par)) {
            // A word that neither this class nor the base knows stays unread for the caller.
            break;
        }
        any = true;
    }
    return any;
}

bool PlotItemHist::modifyLegend(const kelvor::IParse& par)
{
    bool any = false;
    for (;;) {
        // Here the base class is asked first for each word, the opposite of modify(), so its words
        // win if a name is in both.
        if (PlotItemChart::modifyLegend(par)) {
            any = true;
            continue;
        }
        if (!par.isToken())
            break;
        const uint32_t word = par.keywordTestEnum("vs,vs-range");
        if (word == 1) {
            // "vs" must be followed by at least one word the caption understands; otherwise the
            // parser reports a miss.
            if (!vsCaption_->modify(par))
                par.checkError(kelvor::IParse::rcMiss);
        } else if (word == 2) {
            setVsRangeCaption(par.toBool(nullptr, false));
        } else {
            break;
        }
        any = true;
    }
    return any;
}

QStringList PlotItemHist::getCommandSwitches() const
{
    QStringList out;
    for (int i = 0; i < getSize(); ++i) {
        // The output follows the grammar of modify(): the id comes first because the series must
        // exist before its own words can apply. An empty vs_ is written as "step", the word that
        // clears it on reading.
        out << QStringLiteral("... history") << chartitem::idWord(getHistory(i));
        out << Entity::indent(getChart()->getSeriesCommand(i));
    }
    out << QStringLiteral("... vs") << (vs_.isEmpty() ? QStringLiteral("step") : chartitem::idWord(vs_));
    out << QStringLiteral("reversed %1").arg(attvalues::onOff(vsReversed_));
    out << QStringLiteral("... begin %1").arg(begin_) << QStringLiteral("end %1").arg(end_)
        << QStringLiteral("skip %1").arg(skip_);
    return out + PlotItemChart::getCommandSwitches();
}

QStringList PlotItemHist::getLegendCommandSwitches() const
{
    QStringList out = PlotItemChart::getLegendCommandSwitches();
    out << QStringLiteral("... vs") << vsCaption_->getCommandSwitches();
    out << QStringLiteral("... vs-range ") + attvalues::onOff(vsRangeCaption_);
    return out;
}

QList<QWidget*> PlotItemHist::addControls(QWidget* parent)
{
    QList<QWidget*> out;
    out << chartitem::selectionPanel(new AttributeWidgetHistory(parent), [this](const QString& id) { addHistory(id); });
    out += getChart()->addSeriesControls(parent);

    auto* vs = new AttributeWidget(QStringLiteral("Vs"), parent);
    vs->setWhatsThis(QStringLiteral(
        "Specifies the history against which one or more \nhistories in a History plot item should be "
        "plotted; \nyou may also select to plot versus the step number \nof each history taken, which "
        "is the default."));
    vs->addStringTool(vs_);
    vs->stringConnect(this, &PlotItemHist::setVs, &PlotItemHist::vsChanged);
    vs->addBoolTool(vsReversed_, QStringLiteral(" Reverse"));
    vs->boolConnect(this, &PlotItemHist::setVsReversed, &PlotItemHist::vsReversedChanged);
    out << vs;

    auto stepPanel = [&](const QString& title, const QString& help, int value, int max,
                         void (PlotItemHist::*setter)(int), void (PlotItemHist::*signal)(int)) {
        auto* panel = new AttributeWidget(title, parent);
        panel->setWhatsThis(help);
        // The tool is created with 0, and bindSpin() then shows the real value, since that may lie
        // above the panel's maximum.
        panel->addIntTool(0, 0, max);
        bindSpin(panel->lastInt(), max, value, this, setter, signal);
        panel->addStretchTool(1);
        out << panel;
    };
    stepPanel(QStringLiteral("Begin"),
              QStringLiteral("Specifies the first step number to use when \nplotting a history plot item; "
                             "setting this to \"0\" indicates that \nthe first step should be \nthat when "
                             "the first history was taken."),
              begin_, maxStep, &PlotItemHist::setBegin, &PlotItemHist::beginChanged);
    stepPanel(QStringLiteral("End"),
              QStringLiteral("Specifies the last step number to use when \nplotting a history plot item; "
                             "setting this to \"0\" indicates that \nthe last step should be \nthat when "
                             "the last history was taken."),
              end_, maxStep, &PlotItemHist::setEnd, &PlotItemHist::endChanged);
    // The panel offers skips up to maxPanelSkip, while a command accepts up to maxStep; bindSpin()
    // widens the box when such a larger value is set.
    stepPanel(QStringLiteral("Skip"),
              QStringLiteral("Specifies an interval between the data points \nof a history to include on a "
                             "History or Table \nplot item (0 = include all data points)"),
              skip_, maxPanelSkip, &PlotItemHist::setSkip, &PlotItemHist::skipChanged);
    return out + PlotItemChart::addControls(parent);
}

QList<QWidget*> PlotItemHist::addLegendControls(QWidget* parent)
{
    QList<QWidget*> out = PlotItemChart::addLegendControls(parent);
    if (!out.isEmpty())
        out.first()->setWhatsThis(QStringLiteral("controls for the appearance of the \nx-axis item(s) in the legend."));
    for (AttributeWidget* w :
         vsCaption_->addControls(parent, QStringLiteral("Vs."),
                                 QStringLiteral("Font used to indicate the value used for the X axis in the legend")))
        out << w;
    // The range switch is nested in the last panel of the list, so it appears with the caption it
    // extends. If there is no such panel, the switch is left out.
    if (auto* last = qobject_cast<AttributeWidget*>(out.isEmpty() ? nullptr : out.last())) {
        auto* range = new AttributeWidget(QStringLiteral("Range"), last);
        range->setWhatsThis(QStringLiteral("adds a second line to the caption in the legend \nthat indicates the "
                                           "the maximum and minimum yvalue \nof a series."));
        range->addBoolTool(vsRangeCaption_);
        range->boolConnect(this, &PlotItemHist::setVsRangeCaption, &PlotItemHist::vsRangeCaptionChanged);
        range->addStretchTool(1);
        last->addAttributeWidget(range);
    }
    return out;
}

void PlotItemHist::renderLegend(QPainter& painter, LegendBase* legend)
{
    PlotItemChart::renderLegend(painter, legend);
    if (!legend || !vsCaption_->getBool())
        return;
    // The user's own text wins over the name found by generate(). With neither a text nor a
    // history chosen, the line reads "vs. Step", or "vs. -Step" when reversed.
    const QString caption = vsCaption_->getText().isEmpty() ? vsName_ : vsCaption_->getText();
    legend->setAttText(*vsCaption_);
    legend->add(painter, QStringLiteral("vs. ") + caption, 2, true);
    if (vsRangeCaption_) {
        const DVect2 r = getChart()->getXRange();
        legend->add(painter, toQString(r.x(), -11, 'e', 4, ' ') + QStringLiteral(" <-> ") + toQString(r.y(), 11, 'e', 4, ' '),
                    3, true);
    }
}

void PlotItemHist::save(kelvor::Archive2& a) const
{
    PlotItemChart::save(a);
    a.save("Begin", int32_t(begin_));
    a.save("End", int32_t(end_));
    a.save("Skip", int32_t(skip_));
    a.save("Vs", vs_);
    a.save("VsReversed", vsReversed_);
    // The label "VsCaption" holds the range switch, and the caption itself goes under "VsText".
    // restore() depends on both names, so changing one would make existing archives unreadable in
    // that part.
    a.save("VsCaption", vsRangeCaption_);
    a.saveObj("VsText", *vsCaption_);
}

bool PlotItemHist::restore(kelvor::Archive2& a, uint64_t label)
{
    using kelvor::Label;
    if (PlotItemChart::restore(a, label))
        return true;
    switch (label) {
    case Label("Begin").encode_:
    case Label("End").encode_:
    case Label("Skip").encode_: {
        // The type must be the int32_t that save() wrote. Going through the setters brings
        // negative values up to 0 and updates any open panel.
        int32_t v = 0;
        a.restore(v);
        if (label == Label("Begin").encode_)
            setBegin(v);
        else if (label == Label("End").encode_)
            setEnd(v);
        else
            setSkip(v);
        return true;
    }
    case Label("Vs").encode_: {
        QString name;
        a.restore(name);
        setVs(name);
        return true;
    }
    case Label("VsReversed").encode_: {
        bool on = false;
        a.restore(on);
        setVsReversed(on);
        return true;
    }
    case Label("VsCaption").encode_: {
        bool on = false;
        a.restore(on);
        setVsRangeCaption(on);
        return true;
    }
    case Label("VsText").encode_:
        return a.restoreObj(*vsCaption_);
    default:
        return false;
    }
}

void PlotItemHist::generate(RenderTarget* target)
{
    DI2Chart* chart = getChart();
    // Old points go first, while the series and their ids stay, as the count read further down
    // shows.
    chart->clear();
    PlotItemChart::generate(target);
    // Notices are withdrawn before the early return and registered again after it, so without a
    // history list no old registration is left behind.
    chartitem::withdrawNotices(*this);
    ClaimProgram claim;
    const IHistoryList* list = claim ? historyList(claim) : nullptr;
    if (!list)
        return;
    interestedIn(list->getNotice());

    const int count = chart->getSeriesCount();
    // An index of -1 marks a series whose history is not in the list; it gets no points but keeps
    // its place in the chart.
    std::vector<int> index(size_t(count), -1);
    for (int i = 0; i < count; ++i) {
        const IHistory* h = list->lookupWithName(chart->getSeriesId(i));
        if (h)
            index[size_t(i)] = h->getStorageIndex();
        // Flagged captions are renewed on each run, so a renamed history shows its new name and a
        // missing one shows "-". Other captions are left alone.
        if (chart->getSeriesFlag(i) & captionFromHistory)
            chart->getSeries(i)->setName(h ? historyCaption(*h) : QStringLiteral("-"));
    }
    vsName_ = QStringLiteral("Step");
    int xIndex = -1;
    // If vs_ names an unknown history, xIndex stays -1 and the chart falls back to step numbers,
    // with "Step" as the name.
    if (const IHistory* h = vs_.isEmpty() ? nullptr : list->lookupWithName(vs_)) {
        xIndex = h->getStorageIndex();
        vsName_ = historyCaption(*h);
    }
    if (vsReversed_)
        vsName_.prepend(QLatin1Char('-'));

    // started tells whether a series has a point yet, and gap that an invalid value came after
    // one. For valid, invalid, valid the second point is added with the gap flag set; invalid
    // values before the first point leave no gap.
    std::vector<char> started(size_t(count), 0);
    std::vector<char> gap(size_t(count), 0);
    std::vector<double> values;
    std::vector<bool> valid;
    const uint64_t begin = uint64_t(begin_);
    const uint64_t end = uint64_t(end_);
    const uint64_t skip = uint64_t(skip_);
    uint64_t step = 0;
    // Records are numbered from the first stored one, in 64 bits like the store's positions.
    uint64_t n = 0;
    // A position of 0 asks for the first record, and a returned 0 means there are no more. n is
    // raised in the loop header, so records passed over by continue are counted too.
    for (int64_t pos = list->getData(0, &values, &valid, &step); pos != 0;
         pos = list->getData(pos, &values, &valid, &step), ++n) {
        if (step < begin)
            continue;
        // Reading stops at the first step beyond end, so records stored after it are not looked
        // at, whatever their step.
        if (end != 0 && step > end)
            break;
        // Skips of 0 and 1 both take every record; 3 takes records 0, 3, 6 and so on. As n also
        // counts records before begin, moving begin does not change which records are picked.
        // Records dropped here cause no gaps.
        if (skip >= 2 && n % skip != 0)
            continue;
        // A record may hold fewer entries than there are histories, so storage indexes are checked
        // against the shorter of the two arrays.
        const size_t width = std::min(values.size(), valid.size());
        double x = double(step);
        if (xIndex >= 0) {
            // A record too short to hold the x history is passed over without a gap, unlike one
            // that holds an invalid x value.
            if (size_t(xIndex) >= width)
                continue;
            if (!valid[size_t(xIndex)]) {
                // Without an x value no series can have a point here, so each one already started
                // gets a gap.
                for (int i = 0; i < count; ++i)
                    gap[size_t(i)] = gap[size_t(i)] || started[size_t(i)];
                continue;
            }
            x = values[size_t(xIndex)];
        }
        // Negating x mirrors the curve, which the minus sign put before vsName_ makes visible in
        // the legend.
        if (vsReversed_)
            x = -x;
        for (int i = 0; i < count; ++i) {
            const int v = index[size_t(i)];
            if (v < 0 || size_t(v) >= width)
                continue;
            if (valid[size_t(v)]) {
                chart->addPoint(i, DVect2(x, values[size_t(v)]), gap[size_t(i)] != 0);
                started[size_t(i)] = 1;
                // The gap flag is used up by this point, so the next valid value joins on
                // normally.
                gap[size_t(i)] = 0;
            } else if (started[size_t(i)]) {
                gap[size_t(i)] = 1;
            }
        }
    }
}

} // namespace kelvorxd

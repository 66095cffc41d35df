/*
 * Draws each symmetric tensor as three bars along its principal axes, centred on its position and
 * as long as the size of the principal values times one common scale. addTensor does the eigen
 * decomposition once and fills parallel arrays, while render rebuilds bars, measures and colours
 * on each call. One mode number ties the colouring together: it indexes the keyword and name
 * lists, selects the case in getMeasure and is what gets saved, so these must keep the same order.
 */
#include "drawitem/src/di2tensors.h"

#include "viewframe/src/attributewidget.h"
#include "viewframe/src/attvalues.h"
#include "viewframe/src/legendbase.h"
#include "viewframe/src/rendertarget.h"

#include "kernel/interface/iparse.h"
#include "shared/src/archive.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace kelvorxd {

namespace av = attvalues;

// A word's place is its mode number, which archives store, so inserting or reordering words would
// change the meaning of saved settings.
const QStringList& DI2Tensors::getColorKeywords()
{
    static const QStringList words{
        QStringLiteral("uniform"), QStringLiteral("order"),   QStringLiteral("minimum"),     QStringLiteral("intermediate"),
        QStringLiteral("maximum"), QStringLiteral("i1"),      QStringLiteral("max-shear"),   QStringLiteral("determinant"),
        QStringLiteral("j2"),      QStringLiteral("xx"),      QStringLiteral("yy"),          QStringLiteral("zz"),
        QStringLiteral("xy"),      QStringLiteral("xz"),      QStringLiteral("yz"),          QStringLiteral("total"),
        QStringLiteral("i2")};
    return words;
}

// Parallel to getColorKeywords, entry by entry; the control list and the legend title index it by
// mode.
const QStringList& DI2Tensors::getColorNames()
{
    static const QStringList names{QStringLiteral("Uniform"),       QStringLiteral("Order"),
                                   QStringLiteral("Minimum"),       QStringLiteral("Intermediate"),
                                   QStringLiteral("Maximum"),       QStringLiteral("1st Invariant"),
                                   QStringLiteral("Max Shear"),     QStringLiteral("Determinate"),
                                   QStringLiteral("2nd Dev Invariant"), QStringLiteral("XX"),
                                   QStringLiteral("YY"),            QStringLiteral("ZZ"),
                                   QStringLiteral("XY"),            QStringLiteral("XZ"),
                                   QStringLiteral("YZ"),            QStringLiteral("Total Measure"),
                                   QStringLiteral("2nd Invariant")};
    return names;
}

// Relies on the principal values coming in ascending order, as minimum, maximum and shear read p1
// and p3 directly. Values 1, 2, 6 give a first invariant of 9, a maximum shear of 2.5 and a
// determinant of 12.
double DI2Tensors::getMeasure(const SymTensor& t, int mode)
{
    const DVect3 p = t.getEigenInfo();
    const double p1 = p.x(), p2 = p.y(), p3 = p.z();
    switch (mode) {
    case 2:
        return p1;
    case 3:
        return p2;
    case 4:
        return p3;
    case 5:
        return p1 + p2 + p3;
    case 6:
        return 0.5 * (p3 - p1);
    case 7:
        return p1 * p2 * p3;
    case 8:
        // For 1, 2, 6 this is (1 + 16 + 25) / 6 = 7.
        return ((p1 - p2) * (p1 - p2) + (p2 - p3) * (p2 - p3) + (p3 - p1) * (p3 - p1)) / 6.0;
    case 9:
        return t(0, 0);
    case 10:
        return t(1, 1);
    case 11:
        return t(2, 2);
    case 12:
        return t(0, 1);
    case 13:
        return t(0, 2);
    case 14:
        return t(1, 2);
    case 15:
        return std::sqrt(p1 * p1 + p2 * p2 + p3 * p3);
    case 16:
        // For 1, 2, 6 this is 2 + 12 + 6 = 20.
        return p1 * p2 + p2 * p3 + p3 * p1;
    // Modes 0 and 1 end here as well, since render handles uniform and order itself.
    default:
        return 0.0;
    }
}

DI2Tensors::DI2Tensors(QObject* parent) : DisplayItem2(parent)
{
    insertEntityPrivate(&colourMap_, nullptr);
    insertEntityPrivate(&scale_, nullptr);
    connect(&colourMap_, &Entity::changed, this, &Entity::changed);
    connect(&scale_, &Entity::changed, this, &Entity::changed);
}

DI2Tensors::~DI2Tensors() = default;

void DI2Tensors::addTensor(const DVect& pos, const SymTensor& tensor, int colourIndex)
{
    // Every array gains one glyph here, so index g means the same glyph in all of them; clear
    // empties them together for the same reason.
    appendPosition(positions_, pos);
    tensors_.push_back(tensor);
    SymTensorInfo info;
    // The call fills info besides returning the values, so it must come before getAxes; axis k
    // belongs to value k.
    values_.push_back(tensor.getEigenInfo(&info));
    axes_.push_back(info.getAxes());
    colours_.push_back(colourIndex);
}

void DI2Tensors::addTensor(const CutPlaneInformation* cut, const DVect& pos, const SymTensor& tensor, int colourIndex)
{
    // The cut plane selects nothing yet: every glyph is drawn.
    Q_UNUSED(cut)
    addTensor(pos, tensor, colourIndex);
}

DVect DI2Tensors::getPosition(size_t glyph) const { return glyph < size() ? positionAt(positions_, glyph) : DVect(); }

void DI2Tensors::setColorBy(int mode)
{
    // Keeps mode_ a valid index into the lists, also for numbers read from an archive.
    mode = std::clamp(mode, 0, modeCount_ - 1);
    // An unchanged mode emits nothing, which stops the control and the item from answering each
    // other endlessly.
    if (mode == mode_)
        return;
    mode_ = mode;
    Q_EMIT colorByChanged(mode);
    Q_EMIT changed();
}

void DI2Tensors::clear()
{
    positions_.clear();
    tensors_.clear();
    values_.clear();
    axes_.clear();
    colours_.clear();
}

double DI2Tensors::drawScale() const
{
    if (!scale_.getScaleAuto())
        return scale_.getScale();
    double largest = 0.0;
    // The middle value lies between the other two, so its size cannot exceed both and need not be
    // looked at.
    for (const DVect3& v : values_)
        largest = std::max({largest, std::abs(v.x()), std::abs(v.z())});
    const DExtent e = getExtent();
    const double diagonal = e.isEmpty() ? 0.0 : e.size().mag();
    // Makes the longest bar a tenth of the extent's diagonal: a diagonal of 50 and a largest value
    // of 2.5 give 50 / 25 = 2, hence a bar of 5. A single glyph has no diagonal and falls back to
    // 1, as do tensors that are all zero.
    return largest > 0.0 && diagonal > 0.0 && std::isfinite(largest) ? diagonal / (10.0 * largest) : 1.0;
}

uint32_t DI2Tensors::render(RenderTarget* target, int alpha, uint32_t firstPick)
{
    const size_t n = size();
    // Each bar takes its own pick, so 4 glyphs use 12.
    const uint32_t next = nextPick(firstPick, 3 * n);
    setFirstPick(firstPick);
    setLastPick(next);
    if (!target || n == 0)
        return next;
    const double scale = drawScale();
    starts_.clear();
    bars_.clear();
    starts_.reserve(9 * n);
    bars_.reserve(9 * n);
    for (size_t g = 0; g < n; ++g) {
        const DVect centre = getPosition(g);
        for (unsigned k = 0; k < 3; ++k) {
            // Only the size of the value sets the length, so equal values of opposite sign draw
            // equal bars.
            const DVect3 bar3 = axes_[g].axis(k) * (std::abs(values_[g][k]) * scale);
            const DVect bar = fromVect3(bar3);
            // Starting half a bar back centres it: with the centre at 10 and a bar of 4, it runs
            // from 8 to 12.
            appendPosition(starts_, centre - bar * 0.5);
            appendPosition(bars_, bar);
        }
    }
    measures_.resize(n);
    for (size_t g = 0; g < n; ++g)
        measures_[g] = mode_ == 1 ? float(g) : float(getMeasure(tensors_[g], mode_));
    // The ramp needs the range of the current measures before color is asked below. In order mode
    // the measure is the glyph's index, so colours follow the order of adding.
    contour_.setRange(measures_);
    rgba_.clear();
    rgba_.reserve(12 * n);
    for (size_t g = 0; g < n; ++g) {
        const QColor c = mode_ != 0 ? contour_.color(measures_[g]) : colourMap_.getColor(colorIndex_ ? colours_[g] : 0);
        // The three bars of a glyph share its colour, but the record takes one colour per bar.
        for (int k = 0; k < 3; ++k)
            appendColor(rgba_, c, alpha);
    }
    RenderTarget::RenderRecord r;
    // The record points into the member arrays, so they must not be changed between here and the
    // render call.
    r.positions_ = starts_.data();
    r.vectors_ = bars_.data();
    r.colors_ = rgba_.data();
    r.count_ = uint32_t(3 * n);
    r.size_ = 3.0f;
    r.pick_ = firstPick;
    target->setState(RenderTarget::LightingState, false);
    target->renderVectorsAsLines(r);
    return next;
}

DExtent DI2Tensors::getExtent() const
{
    DExtent e = DExtent::nothing();
    // Counts the centres only. drawScale takes its diagonal from here, so including the bars would
    // make the scale depend on itself.
    for (size_t g = 0; g < size(); ++g)
        e.expandToInclude(getPosition(g));
    return e;
}

PickObject DI2Tensors::getPickObject(uint32_t localPick) const
{
    PickObject p;
    // The three bars of a glyph lead back to it: picks 6, 7 and 8 are all glyph 2.
    if (localPick < 3 * size())
        p.id_ = localPick / 3;
    return p;
}

bool DI2Tensors::modify(const kelvor::IParse& par)
{
    const std::string table = av::table({{"scale", true}, {"color-list", true}, {"color-by", ownControls_}});
    // Choices are counted from 1 and modes from 0, hence the subtraction below: j2 is the ninth
    // word and becomes mode 8.
    std::string modes = getColorKeywords().join(QLatin1Char(',')).toStdString();
    bool any = false;
    for (;;) {
        // The constructor connects no signal of the ramp, so a change to it is announced here by
        // hand.
        if (contour_.modify(par)) {
            any = true;
            Q_EMIT changed();
            continue;
        }
        if (!par.isToken())
            break;
        const uint32_t word = par.keywordTestEnum(table);
        if (word == 1)
            requireWords(par, scale_.modify(par));
        else if (word == 2)
            requireWords(par, colourMap_.modify(par));
        else if (word == 3)
            setColorBy(int(av::readChoice(par, modes.c_str())) - 1);
        else
            break;
        any = true;
    }
    return any;
}

QStringList DI2Tensors::getCommandSwitches() const
{
    QStringList s;
    if (ownControls_)
        s << QStringLiteral("color-by ") + getColorKeywords().at(mode_);
    s += prefixed(QStringLiteral("scale"), scale_.getCommandSwitches());
    s += prefixed(QStringLiteral("color-list"), colourMap_.getCommandSwitches());
    s += contour_.getCommandSwitches();
    return s;
}

QList<QWidget*> DI2Tensors::addControls(QWidget* parent)
{
    QList<QWidget*> list;
    if (ownControls_) {
        auto* w = new AttributeWidget(QStringLiteral("Color By"), parent);
        w->setWhatsThis(QStringLiteral("The measure that colours the glyphs."));
        w->addListTool(getColorNames(), mode_);
        w->listConnect(this, &DI2Tensors::setColorBy, &DI2Tensors::colorByChanged);
        w->addStretchTool(1);
        list << w;
    }
    appendPanels(list, scale_.addControls(parent, QStringLiteral("Scale"), QStringLiteral("The scale of the glyphs.")));
    // The colour list matters only when glyphs are coloured by index, so its panel is left out
    // otherwise.
    if (colorIndex_)
        appendPanels(list, colourMap_.addControls(parent, QStringLiteral("Color-List"), QStringLiteral("The colours of the glyphs.")));
    return list;
}

void DI2Tensors::renderLegend(QPainter& painter, LegendBase* legend)
{
    if (!legend || size() == 0)
        return;
    // Uniform mode has no range to show: the legend lists the colour map if indices are in use,
    // and nothing otherwise.
    if (mode_ == 0) {
        if (!colorIndex_)
            return;
        legendColorList(painter, legend, colourMap_);
        return;
    }
    legend->add(painter, getColorNames().at(mode_), 1, true);
    // The range shown is the one the latest render gave the ramp.
    legendRange(painter, legend, contour_);
}

void DI2Tensors::save(kelvor::Archive2& a) const
{
    // Only settings are stored; the tensors and their positions are not.
    a.save("ColorBy", int32_t(mode_));
    a.saveObj("Scale", scale_);
    a.saveObj("ColorMap", colourMap_);
    contour_.save(a);
}

bool DI2Tensors::restore(kelvor::Archive2& a, uint64_t label)
{
    // The ramp writes its values straight into this item's archive, so it gets the first look at
    // each label.
    if (contour_.restore(a, label))
        return true;
    using kelvor::Label;
    switch (label) {
    case kelvor::Archive2::start_:
    case kelvor::Archive2::finish_:
        return true;
    case Label("ColorBy").encode_: {
        int32_t mode = 1;
        a.restore(mode);
        setColorBy(int(mode)); // a mode outside the table is brought into it
        return true;
    }
    case Label("Scale").encode_:
        return a.restoreObj(scale_);
    case Label("ColorMap").encode_:
        return a.restoreObj(colourMap_);
    default:
        return false;
    }
}

} // namespace kelvorxd

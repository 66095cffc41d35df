/*
 * Puts the engine's factor of safety, or a notice that there is none, into the plot legend. The
 * constructor takes the value and its tolerance from the engine and connects two slots that keep
 * them current and ask for a redraw. Both numbers meet in legendLine(), where the tolerance
 * decides whether a value is shown and with how many decimals, and renderLegend() draws the
 * result. Saving, commands and panels deal with the two texts and their fonts, not with the
 * numbers.
 */
#include "guilib/src/plotitemfos.h"

#include "guilib/src/plotitemhist.h"

#include "guiengine/src/claimprogram.h"
#include "viewframe/src/attributewidget.h"
#include "viewframe/src/legendbase.h"

#include "base/src/build.h"
#include "kernel/interface/iglobals.h"
#include "kernel/interface/iparse.h"
#include "kernel/interface/iprogram.h"
#include "shared/src/archive.h"

#include <algorithm>
#include <cmath>

namespace kelvorxd {

PlotItemFOS::PlotItemFOS(QObject* parent, uint32_t code) : PlotItem(parent, code)
{
    // Both texts get the same setup, including the on/off switch that legendLine() and
    // renderLegend() test through getBool().
    for (AttText* t : {&text_, &notAvail_}) {
        LegendBase::setDefaultFont(*t);
        t->setUsesText(true, QString());
        t->setUsesColor(true);
        t->setUsesBool(true);
        insertEntityPrivate(t, nullptr);
    }
    text_.setText(QStringLiteral("Value = %1"));
    notAvail_.setText(QStringLiteral("FOS Not Available"));

    // If the program cannot be claimed or has no globals, tol_ stays 0 and the item reports that
    // no value is available. The slots are not connected in that case either.
    ClaimProgram claim;
    if (IGlobals* globals = claim ? kelvor::findInterface<IGlobals>(claim.program()) : nullptr) {
        tol_ = globals->getFactorOfSafetyTol();
        val_ = globals->getFactorOfSafety();
        globals->factorOfSafetyTolChanged.connect(this, &PlotItemFOS::onFOSTolChange);
        globals->factorOfSafetyChanged.connect(this, &PlotItemFOS::onFOSChange);
    }
}

PlotItemFOS::~PlotItemFOS() = default;

void PlotItemFOS::save(kelvor::Archive2& a) const
{
    PlotItem::save(a);
    a.saveObj("Text", text_);
    a.saveObj("NotAvail", notAvail_);
}

bool PlotItemFOS::restore(kelvor::Archive2& a, uint64_t label)
{
    using kelvor::Label;
    // The base class sees each label first. A false result means that neither class knows the
    // label.
    if (PlotItem::restore(a, label))
        return true;
    switch (label) {
    // The start and finish marks carry no data for this class, so they are accepted without
    // reading anything.
    case kelvor::Archive2::start_:
    case kelvor::Archive2::finish_:
        return true;
    case Label("Text").encode_:
        return a.restoreObj(text_);
    case Label("NotAvail").encode_:
        return a.restoreObj(notAvail_);
    default:
        return false;
    }
}

bool PlotItemFOS::available() const
{
    // A tolerance that is not finite has no decimals to give.
    return tol_ != 0.0 && std::isfinite(tol_);
}

QString PlotItemFOS::legendLine() const
{
    if (!available())
        return notAvail_.getBool() ? notAvail_.getText() : QString();
    if (!text_.getBool())
        return QString();
    // A tolerance of 0.005 has a log10 of about -2.3, which floors to -3 and gives 3 decimals; 0.5
    // gives 1, and 5 gives none. A tolerance near 1e-20 would ask for about 20 and is held to 15.
    // The early return above keeps 0 out, whose logarithm is infinite and could not be converted
    // to int.
    const int k = int(std::floor(std::log10(std::fabs(tol_))));
    const int decimals = std::min(k < 0 ? -k : 0, maxDecimals);
    const QString value = toQString(val_, 0, 'f', decimals, ' ');
    try {
        // With the default text, a value of 1.25 and 3 decimals, the line reads "Value = 1.250".
        return QString(build(IString(text_.getText()), value));
    } catch (const fmt::format_error&) {
        // A text the formatter cannot read (a field with no argument) is shown as it stands.
        return text_.getText();
    }
}

void PlotItemFOS::renderLegend(QPainter& painter, LegendBase* legend)
{
    PlotItem::renderLegend(painter, legend);
    if (!legend)
        return;
    // This choice uses the same test as legendLine(), so font and words belong together. A
    // switched-off text returns before add(), which avoids an empty legend line.
    const AttText& text = available() ? text_ : notAvail_;
    if (!text.getBool())
        return;
    legend->setAttText(text);
    legend->add(painter, legendLine(), 2, false);
}

bool PlotItemFOS::modifyLegend(const kelvor::IParse& par)
{
    bool any = false;
    while (par.isToken()) {
        // The empty statement is deliberate: the base class has consumed the words and the loop
        // goes on to the next. A word nobody knows ends the loop and is left for the caller.
        if (PlotItem::modifyLegend(par))
            ;
        else if (par.keywordTestEnum("value") == 1)
            DisplayItem2::requireWords(par, text_.modify(par));
        else if (par.keywordTestEnum("available") == 1)
            DisplayItem2::requireWords(par, notAvail_.modify(par));
        else
            break;
        any = true;
    }
    return any;
}

QStringList PlotItemFOS::getLegendCommandSwitches() const
{
    // The prefixes are the words modifyLegend() looks for, so the two must be changed together.
    return PlotItem::getLegendCommandSwitches() +
           DisplayItem2::prefixed(QStringLiteral("value"), text_.getCommandSwitches()) +
           DisplayItem2::prefixed(QStringLiteral("available"), notAvail_.getCommandSwitches());
}

QList<QWidget*> PlotItemFOS::addLegendControls(QWidget* parent)
{
    QList<QWidget*> list = PlotItem::addLegendControls(parent);
    DisplayItem2::appendPanels(
        list, text_.addControls(parent, QStringLiteral("Value"),
                                QStringLiteral("Font used to indicate the factor of safety value in the legend")));
    DisplayItem2::appendPanels(
        list, notAvail_.addControls(parent, QStringLiteral("Available"),
                                    QStringLiteral("Font used to indicate that the factor of safety value is not "
                                                   "currently available in the legend")));
    return list;
}

QString PlotItemFOS::getPluginName() const { return QStringLiteral("fos"); }
IString PlotItemFOS::getName() const { return IString("Factor of Safety"); }
int PlotItemFOS::dimension() const { return KELVOR_DIM; }

void PlotItemFOS::generate(RenderTarget* target)
{
    ClaimProgram claim;
    if (!claim || !claim.program())
        return;
    // Notices registered earlier are dropped before the base class generates. Updates reach this
    // item through its two slots instead.
    chartitem::withdrawNotices(*this);
    PlotItem::generate(target);
}

// The clone is a new item with default texts that reads the engine's current value itself; nothing
// is copied from this one.
PlotItem* PlotItemFOS::clone(QObject* parent, uint32_t code) const { return new PlotItemFOS(parent, code); }
QString PlotItemFOS::getKeyword() const { return QStringLiteral("fos"); }

QStringList PlotItemFOS::getTreeNames2() const
{
    return {QStringLiteral("Misc"), QStringLiteral("Factor Of Safety"), getPluginName(),
            QStringLiteral("Shows the last-calculated factor of safety (see the \n\"SOLVE fos\" command) in the "
                           "legend \nof the plot.")};
}

void PlotItemFOS::onFOSTolChange(double tolerance)
{
    // The number appears just in the legend, so a redraw is enough and nothing is regenerated.
    tol_ = tolerance;
    Q_EMIT renderRequired();
}

void PlotItemFOS::onFOSChange(double value)
{
    val_ = value;
    Q_EMIT renderRequired();
}

} // namespace kelvorxd

/*
 * Holds one plot's settings and carries them between four places: the setters, the archive record,
 * the settings store and the control panels. The setters drop equal values and announce the rest
 * by signals, and restore and load feed their values through those same setters, so listeners hear
 * of a loaded value as they do of an edited one. The legend and the two titles save, load and
 * build panels for themselves and are called from here in turn. The base class runs first in each
 * of these passes, and the legend has to exist before the first clear().
 */
#include "guilib/src/plotpageproperties.h"

#include "guilib/src/legend.h"

#include "viewframe/src/attributewidget.h"
#include "viewframe/src/attvalues.h"

#include "shared/src/archive.h"

#include <QtCore/QSettings>

namespace kelvorxd {

PlotPageProperties* PlotPageProperties::default_ = nullptr;

PlotPageProperties::PlotPageProperties(QObject* parent, bool def) : DisplayProperties(parent, def)
{
    if (def)
        default_ = this;
    // The legend comes before clear(), which dereferences it. The connections come after, so the
    // resets of the legend and titles made during construction are not passed on as changed().
    legend_ = new Legend(getOutline(), this, def);
    clear();
    connect(legend_, &Legend::changed, this, &DisplayProperties::changed);
    connect(&jobTitle_, &Entity::changed, this, &DisplayProperties::changed);
    connect(&viewTitle_, &Entity::changed, this, &DisplayProperties::changed);
}

PlotPageProperties::~PlotPageProperties()
{
    // An ordinary instance leaves the pointer alone; it is reset when the registered defaults
    // instance goes, so default_ does not dangle.
    if (default_ == this)
        default_ = nullptr;
}

int PlotPageProperties::movieIndexOf(int i)
{
    // 9999 stays 9999, 10000 becomes 0 and 10001 becomes 1. The test for 0 or less comes first
    // because the C++ remainder of a negative number is negative or 0: -5 would give -5.
    return i <= 0 ? 0 : i % movieIndexCount_;
}

void PlotPageProperties::setMovie(bool on)
{
    if (on == movie_)
        return;
    movie_ = on;
    Q_EMIT movieChanged(on);
    Q_EMIT changed();
}

void PlotPageProperties::setNextMovieIndex(int index)
{
    // Wrapped before the comparison: with 0 stored, a call with 10000 changes nothing and emits
    // nothing. Listeners receive the wrapped number, not the argument.
    index = movieIndexOf(index);
    if (index == nextMovieIndex_)
        return;
    nextMovieIndex_ = index;
    Q_EMIT nextMovieIndexChanged(index);
}

void PlotPageProperties::setTarget(bool on)
{
    if (on == target_)
        return;
    target_ = on;
    Q_EMIT targetChanged(on);
    Q_EMIT changed();
}

void PlotPageProperties::setName(const QString& name)
{
    if (name == name_)
        return;
    name_ = name;
    Q_EMIT plotNameChanged(name);
}

namespace {

// Both titles: 12 point black "Arial" in normal style, the switch and the colour in use,
// switched off.
void clearPlotTitle(AttText& title, bool ownText)
{
    title.setUsesText(ownText, QString());
    title.setUsesBool(true);
    title.setUsesColor(true);
    title.setSize(12);
    title.setFamily(QStringLiteral("Arial"));
    title.setStyle(AttText::NormalStyle);
    title.setColor(QColor(Qt::black));
    title.setBool(false);
}

} // namespace

void PlotPageProperties::clear()
{
    DisplayProperties::clear();
    legend_->clear();
    clearPlotTitle(jobTitle_, false);
    clearPlotTitle(viewTitle_, true);
    // Set after the shared reset, which hands this title a text through setUsesText.
    viewTitle_.setText(QStringLiteral("Plot Title"));
}

void PlotPageProperties::save(kelvor::Archive2& a) const
{
    DisplayProperties::save(a);
    a.saveObj("Legend", *legend_);
    a.save("Movie", movie_);
    // Written with a fixed width of 32 bits, which restore reads back into an int32_t; the two
    // types have to change together.
    a.save("NextMovieIndex", int32_t(nextMovieIndex_));
    a.saveObj("JobTitle", jobTitle_);
    a.saveObj("ViewTitle", viewTitle_);
    a.save("Target", target_);
}

bool PlotPageProperties::restore(kelvor::Archive2& a, uint64_t label)
{
    using kelvor::Label;
    // The base gets the first try, so a label it accepts does not reach the switch below.
    if (DisplayProperties::restore(a, label))
        return true;
    // The encoded labels are compile-time constants, so two names with the same encoding would
    // fail to compile as duplicate cases. The strings must match those in save().
    switch (label) {
    case Label("Legend").encode_:
        return a.restoreObj(*legend_);
    case Label("Movie").encode_: {
        bool on = false;
        a.restore(on);
        setMovie(on);
        return true;
    }
    case Label("NextMovieIndex").encode_: {
        int32_t index = 1;
        a.restore(index);
        // The setter wraps a number outside the range: a recorded 12000 becomes 2000.
        setNextMovieIndex(int(index));
        return true;
    }
    case Label("JobTitle").encode_:
        return a.restoreObj(jobTitle_);
    case Label("ViewTitle").encode_:
        return a.restoreObj(viewTitle_);
    case Label("Target").encode_: {
        bool on = false;
        a.restore(on);
        setTarget(on);
        return true;
    }
    default:
        return false;
    }
}

QList<AttributeWidget*> PlotPageProperties::addControls(QWidget* widget, bool includeDefault)
{
    using P = PlotPageProperties;
    QList<AttributeWidget*> panels = DisplayProperties::addControls(widget, includeDefault);
    panels << jobTitle_.addControls(
        widget, QStringLiteral("Job Title"),
        QStringLiteral("Font use to render the job title at the top of the plot"));

    // The view title's text box goes at the end of its last panel, in place of the closing
    // stretch; the title's own text tool is left out so that the text has one box.
    viewTitle_.setUsesText(false);
    const QList<AttributeWidget*> view = viewTitle_.addControls(
        widget, QStringLiteral("Plot Title"),
        QStringLiteral("Font used to render the plot title at the top of the plot"));
    // Switched back on after the panels are built, because addControls has to see the title
    // without its text tool.
    viewTitle_.setUsesText(true, viewTitle_.getText());
    if (AttributeWidget* last = view.isEmpty() ? nullptr : view.last()) {
        // Counts on the last panel ending with its stretch: whatever tool stands last there is
        // deleted. The text tool then takes its place.
        delete last->getTool(last->toolCount() - 1);
        last->addStringTool(viewTitle_.getText());
        last->stringConnect(&viewTitle_, &AttText::setText, &AttText::textChanged);
    }
    panels << view;

    auto* target = new AttributeWidget(QStringLiteral("Target"), widget);
    target->setWhatsThis(
        QStringLiteral("Shows/hides faint guidelines in the plot that indicate the "
                       "likely bounds of printed output from that plot"));
    target->addBoolTool(target_);
    target->addStretchTool(1);
    target->boolConnect(this, &P::setTarget, &P::targetChanged);
    panels << target;

    auto* movie = new AttributeWidget(QStringLiteral("Movie"), widget);
    movie->setWhatsThis(QStringLiteral(
        "sets whether a bitmap series (movies) should be made for the current plot."));
    movie->addBoolTool(movie_);
    movie->boolConnect(this, &P::setMovie, &P::movieChanged);
    const int label = movie->addLabelTool(QStringLiteral(" Index : "));
    movie->getTool(label)->setToolTip(QStringLiteral("Next Movie File Index"));
    // The limits 0 to 9999 are the values movieIndexOf can return, so a number entered here is not
    // wrapped by the setter. The returned tool number is kept to address the field below.
    const int index = movie->addIntTool(nextMovieIndex_, 0, movieIndexCount_ - 1);
    movie->getTool(index)->setToolTip(QStringLiteral("Next Movie File Index"));
    movie->intConnect(this, &P::setNextMovieIndex, &P::nextMovieIndexChanged);
    movie->addStretchTool(1);
    movie->boolEnabled(label, false);
    movie->boolEnabled(index, false);
    panels << movie;

    if (includeDefault && legend_) {
        auto* legend = new AttributeWidget(QStringLiteral("Legend"), widget);
        legend->setWhatsThis(
            QStringLiteral("sets whether to include the item on the plot legend."));
        legend->addBoolTool(legend_->isActive());
        legend->addStretchTool(1);
        legend->boolConnect(legend_, &Legend::setShow, &Legend::showChanged);
        // The legend's own panels are created with this panel as parent and nested in it, so the
        // returned list gains one entry for the whole legend.
        for (AttributeWidget* own : legend_->addControls(legend, true))
            legend->addAttributeWidget(own);
        panels << legend;
    }
    return panels;
}

QList<AttributeWidget*> PlotPageProperties::addLegendControls(QWidget* parent, bool defaults)
{
    if (!legend_)
        return {};
    return legend_->addControls(parent, defaults);
}

void PlotPageProperties::load(QSettings& s, const QString& group)
{
    // The base receives the group name itself, so it runs before beginGroup; QSettings groups
    // nest, and a second opening inside would address group/group.
    DisplayProperties::load(s, group);
    s.beginGroup(group);
    legend_->load(s);
    jobTitle_.load(QStringLiteral("job title"), s);
    viewTitle_.load(QStringLiteral("view title"), s);
    bool movie = false;
    // The local starts at the same default as the lookup, so a missing key gives off.
    attvalues::fromVariant(s.value(QStringLiteral("movie"), false), movie);
    setMovie(movie);
    int index = 1;
    attvalues::fromVariant(s.value(QStringLiteral("next movie index"), 1), index);
    setNextMovieIndex(index);
    bool target = false;
    attvalues::fromVariant(s.value(QStringLiteral("target"), false), target);
    setTarget(target);
    // Balances beginGroup, since the caller may go on using the same settings object.
    s.endGroup();
}

void PlotPageProperties::store(QSettings& s, const QString& group) const
{
    DisplayProperties::store(s, group);
    s.beginGroup(group);
    legend_->store(s);
    jobTitle_.store(QStringLiteral("job title"), s);
    viewTitle_.store(QStringLiteral("view title"), s);
    s.setValue(QStringLiteral("movie"), movie_);
    s.setValue(QStringLiteral("next movie index"), nextMovieIndex_);
    s.setValue(QStringLiteral("target"), target_);
    s.endGroup();
}

void PlotPageProperties::load()
{
    // A default-constructed QSettings takes its place from the organization and application names
    // set on QCoreApplication. The call below is virtual, so a derived class's version of the
    // two-argument load is used.
    QSettings settings;
    load(settings, QStringLiteral("PlotPage"));
}

void PlotPageProperties::store() const
{
    // The local object's destructor writes out changes still pending.
    QSettings settings;
    store(settings, QStringLiteral("PlotPage"));
}

} // namespace kelvorxd

/*
 * Keeps the settings that plots share in one QObject and moves them between an archive, QSettings,
 * attribute panels, parsed keywords and command text. Values read from the archive, the settings
 * or the keywords go through the same public setters as the panels use, so a listener hears of a
 * change whatever its source. The print and interval bounds sit in the readers, not in the
 * setters, so a new reader has to apply them itself. save pairs with restore by label and store
 * with load by key: a renamed string has to change on both sides.
 */
#include "guilib/src/globalplotpageproperties.h"

#include "viewframe/src/attributewidget.h"
#include "viewframe/src/attvalues.h"

#include "guiengine/src/guisettings.h"
#include "kernel/interface/iparse.h"
#include "shared/src/archive.h"

#include <QtCore/QSettings>
#include <QtGui/QImageWriter>

#include <algorithm>
#include <climits>
#include <functional>
#include <vector>

namespace kelvorxd {

GlobalPlotPageProperties* GlobalPlotPageProperties::global_ = nullptr;

GlobalPlotPageProperties::GlobalPlotPageProperties(QObject* parent, bool copy)
    : GlobalDisplayProperties(parent, copy)
{
    // A later non-copy object takes global_ over from an earlier one. A copy leaves it alone, so
    // edits to a copy stay out of sight of code that reads global_.
    if (!copy)
        global_ = this;
}

GlobalPlotPageProperties::~GlobalPlotPageProperties()
{
    // Without this test, destroying a copy or an object already replaced would clear a global_
    // that is still alive.
    if (global_ == this)
        global_ = nullptr;
}

QStringList GlobalPlotPageProperties::getAllMovieFileExtensions()
{
    QStringList out;
    // The list is built anew at each call, so a position in it depends on the image plugins
    // present. save and store write the extension text, which does not depend on that position.
    for (const QByteArray& format : QImageWriter::supportedImageFormats())
        out << QString::fromLatin1(format).toLower();
    return out;
}

int GlobalPlotPageProperties::getIndexFromMovieFileExtension(const QString& ext)
{
    return int(getAllMovieFileExtensions().indexOf(ext.toLower()));
}

QString GlobalPlotPageProperties::getMovieFileExtensionFromIndex(int i)
{
    const QStringList all = getAllMovieFileExtensions();
    // An index of -1, as getIndexFromMovieFileExtension gives for an unknown extension, ends here
    // too. value(0) gives an empty string when the list is empty, where at(0) would be out of
    // range.
    if (i < 0 || i >= all.size())
        return all.value(0);
    return all.at(i);
}

void GlobalPlotPageProperties::setPrintImageX(int x)
{
    // The early return ends the exchange with the spin box: a value that comes back through
    // printImageXChanged matches and goes no further.
    if (x == printImageSize_.width())
        return;
    // Stored before either signal, so a slot that reads getPrintImageSize() sees the new width.
    // The value's own signal goes first and changed() last.
    printImageSize_.setWidth(x);
    Q_EMIT printImageXChanged(x);
    Q_EMIT changed();
}

void GlobalPlotPageProperties::setPrintImageY(int y)
{
    if (y == printImageSize_.height())
        return;
    printImageSize_.setHeight(y);
    Q_EMIT printImageYChanged(y);
    Q_EMIT changed();
}

void GlobalPlotPageProperties::setPrintImage(const QSize& size)
{
    if (size == printImageSize_)
        return;
    // Both sides are in place before the first signal, so no slot sees a new width beside an old
    // height. Going from 1650x1238 to 1650x800 still emits printImageXChanged(1650).
    printImageSize_ = size;
    Q_EMIT printImageXChanged(size.width());
    Q_EMIT printImageYChanged(size.height());
    Q_EMIT changed();
}

void GlobalPlotPageProperties::setMovieInterval(int steps)
{
    if (steps == movieInterval_)
        return;
    movieInterval_ = steps;
    Q_EMIT movieIntervalChanged(steps);
    Q_EMIT changed();
}

void GlobalPlotPageProperties::setMovieFileExtension(const QString& ext)
{
    // The comparison is case-sensitive and ext is stored as given, so replacing "png" by "PNG"
    // counts as a change although the index emitted is the same.
    if (ext == movieFileExtension_)
        return;
    movieFileExtension_ = ext;
    Q_EMIT movieFileExtensionChanged(ext);
    // Keeps the list tool, which works by position, in step with the text; the index is -1 for an
    // unsupported extension.
    Q_EMIT movieFileExtensionIndexChanged(getIndexFromMovieFileExtension(ext));
    Q_EMIT changed();
}

void GlobalPlotPageProperties::setMovieImageSizeX(int x)
{
    // Floored before the comparison, so -5 arriving when 0 is stored is no change and stays
    // silent.
    x = x < 1 ? 0 : x;
    if (x == movieImageSize_.width())
        return;
    movieImageSize_.setWidth(x);
    Q_EMIT movieImageSizeXChanged(x);
    Q_EMIT changed();
}

void GlobalPlotPageProperties::setMovieImageSizeY(int y)
{
    y = y < 1 ? 0 : y;
    if (y == movieImageSize_.height())
        return;
    movieImageSize_.setHeight(y);
    Q_EMIT movieImageSizeYChanged(y);
    Q_EMIT changed();
}

void GlobalPlotPageProperties::setMovieImageSize(const QSize& size)
{
    // The width's signals go out before the height is touched, so a slot can see a mixed size.
    // From 1024x768, a call with 800x600 emits changed() three times, and one with 1024x768 once.
    setMovieImageSizeX(size.width());
    setMovieImageSizeY(size.height());
    Q_EMIT changed();
}

void GlobalPlotPageProperties::setMovieFilePrefix(const QString& prefix)
{
    if (prefix == movieFilePrefix_)
        return;
    movieFilePrefix_ = prefix;
    Q_EMIT movieFilePrefixChanged(prefix);
    Q_EMIT changed();
}

void GlobalPlotPageProperties::setDXFWarning(bool on)
{
    if (on == dxfWarning_)
        return;
    dxfWarning_ = on;
    Q_EMIT dxfWarningChanged(on);
    Q_EMIT changed();
}

void GlobalPlotPageProperties::save(kelvor::Archive2& a) const
{
    GlobalDisplayProperties::save(a);
    a.save("PrintSize", printImageSize_);
    // restore reads this label into an int32_t as well; change the type on both sides or on
    // neither.
    a.save("MovieInterval", int32_t(movieInterval_));
    a.save("MovieExtension", movieFileExtension_);
    a.save("MovieSize", movieImageSize_);
    a.save("MoviePrefix", movieFilePrefix_);
    a.save("DXFWarning", dxfWarning_);
    a.save("MaxLabels", int32_t(maxLabels()));
}

bool GlobalPlotPageProperties::restore(kelvor::Archive2& a, uint64_t label)
{
    using kelvor::Label;
    // The base has first claim: a label it accepts does not reach the switch below.
    if (GlobalDisplayProperties::restore(a, label))
        return true;
    // A case label needs a compile-time constant, which encode_ supplies. Two names with the same
    // code would therefore fail to compile instead of clashing at run time.
    switch (label) {
    case Label("PrintSize").encode_: {
        // A damaged record must not give an empty or negative capture.
        QSize size;
        a.restore(size);
        // Each side is raised on its own: a stored 8x1238 becomes 16x1238.
        setPrintImageX(std::max(size.width(), minPrintSide_));
        setPrintImageY(std::max(size.height(), minPrintSide_));
        return true;
    }
    case Label("MovieInterval").encode_: {
        int32_t steps = 0;
        a.restore(steps);
        setMovieInterval(std::max(int(steps), minMovieInterval_));
        return true;
    }
    case Label("MovieExtension").encode_: {
        QString ext;
        a.restore(ext);
        setMovieFileExtension(ext);
        return true;
    }
    case Label("MovieSize").encode_: {
        QSize size;
        a.restore(size);
        // Needs no bound here, since the side setters turn a value below 1 into 0.
        setMovieImageSize(size);
        return true;
    }
    case Label("MoviePrefix").encode_: {
        QString prefix;
        a.restore(prefix);
        setMovieFilePrefix(prefix);
        return true;
    }
    case Label("DXFWarning").encode_: {
        bool on = true;
        a.restore(on);
        setDXFWarning(on);
        return true;
    }
    case Label("MaxLabels").encode_: {
        int32_t count = 0;
        a.restore(count);
        setMaxLabels(int(count));
        return true;
    }
    case Label("MovieOn").encode_: {
        bool ignored = false;
        // Read although unused, so that the value is taken from the archive; true then reports the
        // label as handled.
        a.restore(ignored);
        return true;
    }
    default:
        return false;
    }
}

namespace {

// Two spin boxes, for width and height, each joined both ways to its setter and signal.
void plotSizeTools(AttributeWidget* w, GlobalPlotPageProperties* g, const QSize& size, int min,
                   void (GlobalPlotPageProperties::*setX)(int),
                   void (GlobalPlotPageProperties::*setY)(int),
                   void (GlobalPlotPageProperties::*xChanged)(int),
                   void (GlobalPlotPageProperties::*yChanged)(int))
{
    // intConnect is not told which tool to join, so the order of calls carries the pairing: each
    // connection follows its own box. Keep the pairs together when adding a tool.
    w->addIntTool(size.width(), min, INT_MAX);
    w->intConnect(g, setX, xChanged);
    w->addIntTool(size.height(), min, INT_MAX);
    w->intConnect(g, setY, yChanged);
    w->addStretchTool(1);
}

AttributeWidget* plotPanel(QWidget* parent, const QString& title, const QString& explanation)
{
    auto* w = new AttributeWidget(title, parent);
    w->setWhatsThis(explanation);
    return w;
}

} // namespace

QList<AttributeWidget*> GlobalPlotPageProperties::addControls(QWidget* widget, bool includeDefaults)
{
    using G = GlobalPlotPageProperties;
    QList<AttributeWidget*> panels = GlobalDisplayProperties::addControls(widget, includeDefaults);
    // The base gives the "Max Labels" panel; it belongs after "DXF Warning".
    AttributeWidget* maxLabels = nullptr;
    // The panel is recognised by its title, which has to match the base's text exactly. If none
    // matches, maxLabels stays null, removeOne takes nothing out and the append further down is
    // skipped.
    for (AttributeWidget* w : panels)
        if (w->getTitle() == QLatin1String("Max Labels"))
            maxLabels = w;
    panels.removeOne(maxLabels);

    AttributeWidget* print = plotPanel(
        widget, QStringLiteral("Print Size"),
        QStringLiteral("Sets the default print size (in pixels) for printed output.  This value "
                       "may be overriden in the \"Print\" dialog as needed."));
    plotSizeTools(print, this, printImageSize_, 20, &G::setPrintImageX, &G::setPrintImageY,
                  &G::printImageXChanged, &G::printImageYChanged);
    panels << print;

    AttributeWidget* dxf = plotPanel(
        widget, QStringLiteral("DXF Warning"),
        QStringLiteral("Sets on or off display of the warning dialog when exporting plots to DXF "
                       "files; the warning enumerates the areas of potential information loss in "
                       "the export process."));
    dxf->addBoolTool(dxfWarning_);
    dxf->addStretchTool(1);
    dxf->boolConnect(this, &G::setDXFWarning, &G::dxfWarningChanged);
    panels << dxf;
    if (maxLabels)
        panels << maxLabels;

    AttributeWidget* movie = plotPanel(
        widget, QStringLiteral("Movie"),
        QStringLiteral("This contains a group of sub-attributes that can be used to specify "
                       "bitmap series (movie) output, including: capture interval, bitmap format "
                       "type, bitmap size, and a text string to prefix to the file names of "
                       "bitmaps output to the series."));
    // The four sub-panels are added to movie, not to panels, so the caller receives them only
    // through movie.
    AttributeWidget* interval =
        plotPanel(movie, QStringLiteral("Interval"),
                  QStringLiteral("sets the number of steps between the generation of bitmap images "
                                 "that comprise a series (movie)"));
    interval->addIntTool(movieInterval_, 0, 999999);
    interval->addStretchTool(1);
    interval->intConnect(this, &G::setMovieInterval, &G::movieIntervalChanged);
    movie->addAttributeWidget(interval);

    AttributeWidget* type =
        plotPanel(movie, QStringLiteral("Type"),
                  QStringLiteral("sets the bitmap type to generate for the bitmaps that comprise a "
                                 "series (move); the options are bmp, png, ppm, xbm, and xpm"));
    // List and index come from the same source, so they agree: with the formats bmp, jpg and png,
    // the extension "png" gives 2.
    type->addListTool(getAllMovieFileExtensions(),
                      getIndexFromMovieFileExtension(movieFileExtension_));
    type->addStretchTool(1);
    // A choice arrives as a position, becomes text in setMovieFileExtensionIndex and returns as a
    // position by the signal. Repeating the choice stores nothing new, which ends the exchange.
    type->listConnect(this, &G::setMovieFileExtensionIndex, &G::movieFileExtensionIndexChanged);
    movie->addAttributeWidget(type);

    AttributeWidget* size = plotPanel(
        movie, QStringLiteral("Size"),
        QStringLiteral(
            "sets the size of the bitmaps, in pixels, that are output to a series (movie)"));
    plotSizeTools(size, this, movieImageSize_, 0, &G::setMovieImageSizeX, &G::setMovieImageSizeY,
                  &G::movieImageSizeXChanged, &G::movieImageSizeYChanged);
    movie->addAttributeWidget(size);

    AttributeWidget* prefix = plotPanel(
        movie, QStringLiteral("Prefix"),
        QStringLiteral("sets the text to be prefixed to the file names of bitmaps output to "
                       "a series (movie)"));
    prefix->addStringTool(movieFilePrefix_);
    prefix->stringConnect(this, &G::setMovieFilePrefix, &G::movieFilePrefixChanged);
    movie->addAttributeWidget(prefix);
    panels << movie;
    return panels;
}

namespace {

// The size under key; a value that is no size leaves current.
QSize plotSettingsSize(QSettings& s, const QString& key, const QSize& current)
{
    const QVariant v = s.value(key);
    // Without this test toSize() would give -1x-1 for an unsuitable value, and load would turn
    // that into a 16x16 print size instead of keeping the current one.
    if (!v.isValid() || !v.canConvert<QSize>())
        return current;
    return v.toSize();
}

template <class T> T plotSettingsValue(QSettings& s, const QString& key, T current)
{
    // The parameter current is a local copy that starts as the fallback; fromVariant writes the
    // stored value over it, and a missing key returns it unchanged.
    const QVariant v = s.value(key);
    if (v.isValid())
        attvalues::fromVariant(v, current);
    return current;
}

} // namespace

void GlobalPlotPageProperties::load(QSettings& s, const QString& group)
{
    // Called before beginGroup because the base receives the group name itself. Inside the group,
    // a group opened by the base would nest, as in PlotPage/PlotPage.
    GlobalDisplayProperties::load(s, group);
    s.beginGroup(group);
    const QSize print = plotSettingsSize(s, QStringLiteral("print size"), printImageSize_);
    // One call for both sides gives listeners a single changed(). The bound also raises a current
    // side below 16 when the key is missing.
    setPrintImage(
        QSize(std::max(print.width(), minPrintSide_), std::max(print.height(), minPrintSide_)));
    setMovieInterval(std::max(
        plotSettingsValue(s, QStringLiteral("movie interval"), movieInterval_), minMovieInterval_));
    setMovieFileExtension(
        plotSettingsValue(s, QStringLiteral("movie file extension"), movieFileExtension_));
    // Emits changed() even when the size is the same, so a load is heard at least once.
    setMovieImageSize(plotSettingsSize(s, QStringLiteral("movie image size"), movieImageSize_));
    setMovieFilePrefix(plotSettingsValue(s, QStringLiteral("movie file prefix"), movieFilePrefix_));
    setDXFWarning(plotSettingsValue(s, QStringLiteral("dxf warning"), dxfWarning_));
    setMaxLabels(plotSettingsValue(s, QStringLiteral("max labels2"), maxLabels()));
    s.endGroup();
}

void GlobalPlotPageProperties::store(QSettings& s, const QString& group) const
{
    GlobalDisplayProperties::store(s, group);
    s.beginGroup(group);
    s.setValue(QStringLiteral("print size"), printImageSize_);
    s.setValue(QStringLiteral("movie interval"), movieInterval_);
    s.setValue(QStringLiteral("movie file extension"), movieFileExtension_);
    s.setValue(QStringLiteral("movie image size"), movieImageSize_);
    s.setValue(QStringLiteral("movie file prefix"), movieFilePrefix_);
    s.setValue(QStringLiteral("dxf warning"), dxfWarning_);
    s.setValue(QStringLiteral("max labels2"), maxLabels());
    s.endGroup();
}

void GlobalPlotPageProperties::load()
{
    // A default-constructed QSettings finds its storage by the organisation and application names,
    // so these have to be set beforehand. store() has to name the same group.
    QSettings settings;
    load(settings, QStringLiteral("PlotPage"));
}

void GlobalPlotPageProperties::store() const
{
    QSettings settings;
    store(settings, QStringLiteral("PlotPage"));
}

bool GlobalPlotPageProperties::modify(const kelvor::IParse& par)
{
    using kelvor::IParse;
    // What the words ask for, applied once every value has been read.
    std::vector<std::function<void()>> apply;
    uint32_t word = 0;
    // word receives the keyword's position in this list, counted from 1, so the cases follow its
    // order: print-size is 1 and movie-prefix is 5. A name inserted in the middle would shift the
    // later cases.
    while (par.isKeyword("print-size,movie-interval,movie-extension,movie-size,movie-prefix",
                         &word) == IParse::rcOK) {
        switch (word) {
        case 1: {
            const int x = par.toInt(nullptr, minPrintSide_, INT_MAX);
            const int y = par.toInt(nullptr, minPrintSide_, INT_MAX);
            // x and y are captured by value because they are out of scope when the function runs;
            // this stays valid, as it runs before modify returns.
            apply.emplace_back([this, x, y] {
                setPrintImageX(x);
                setPrintImageY(y);
            });
            break;
        }
        case 2: {
            const int steps = par.toInt(nullptr, 1, INT_MAX);
            apply.emplace_back([this, steps] { setMovieInterval(steps); });
            break;
        }
        case 3: {
            const QStringList all = getAllMovieFileExtensions();
            // toKeyword counts from 1, so one is taken off: in bmp,jpg,png the word png gives 3
            // and selects index 2. value() gives an empty string for a position outside the list.
            const QString ext = all.value(int(par.toKeyword(all.join(QLatin1Char(',')))) - 1);
            apply.emplace_back([this, ext] { setMovieFileExtension(ext); });
            break;
        }
        case 4: {
            const int x = par.toInt(nullptr, 1, INT_MAX);
            const int y = par.toInt(nullptr, 1, INT_MAX);
            apply.emplace_back([this, x, y] {
                setMovieImageSizeX(x);
                setMovieImageSizeY(y);
            });
            break;
        }
        case 5: {
            const QString prefix = par.toString();
            apply.emplace_back([this, prefix] { setMovieFilePrefix(prefix); });
            break;
        }
        default:
            break;
        }
    }
    if (apply.empty())
        par.checkError(IParse::rcBad);
    // Applied in the order read, so when a keyword is given twice the later value stands.
    for (const auto& f : apply)
        f();
    return true;
}

QStringList GlobalPlotPageProperties::getCommand() const
{
    QStringList out;
    out << QStringLiteral("printsize (%1,%2)")
               .arg(printImageSize_.width())
               .arg(printImageSize_.height());
    out << QStringLiteral("movieinterval %1").arg(movieInterval_);
    out << QStringLiteral("movieextension %1").arg(movieFileExtension_);
    out << QStringLiteral("moviesize (%1,%2)")
               .arg(movieImageSize_.width())
               .arg(movieImageSize_.height());
    // In the parser's quoted form, so a prefix holding a quote still reads back whole.
    out << QStringLiteral("movieprefix %1").arg(attvalues::quoted(movieFilePrefix_));
    out << QStringLiteral("maxlabels %1").arg(maxLabels());
    if (GuiSettings::global_)
        out << QStringLiteral("interval %1").arg(GuiSettings::global_->getUpdateInterval());
    return out;
}

} // namespace kelvorxd

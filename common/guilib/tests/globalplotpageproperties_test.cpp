// The global plot properties, offscreen with the settings redirected: each setter's stored
// value and signal sequence, the label cap, the archive record (order, round trip, unknown and
// damaged values), the settings keys, the modify keywords with refused values changing
// nothing, the command lines and the extension helpers, and the panels.
#include "guilib/src/globalplotpageproperties.h"

#include "guilib/tests/archiverecord.h"
#include "guilib/tests/signallog.h"

#include "base/src/baseexception.h"
#include "guiengine/src/guisettings.h"
#include "module/src/parse.h"
#include "shared/src/archivebuffer.h"
#include "shared/tests/testsettings.h"
#include "viewframe/src/attcolormap.h"
#include "viewframe/src/attributewidget.h"
#include "viewframe/tests/widgetsuite.h"

#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImageWriter>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QSpinBox>

#include "guilib/tests/qstringprint.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

using namespace kelvorxd;
using guitest::Record;
using guitest::topLabels;
using G = GlobalPlotPageProperties;

namespace {

// Tests run against a label cap that is a static of AttColorMap and so outlives the objects under
// test. The fixture sets it to 10000 before each test and puts the old value back afterwards. The
// tests turn an object into one line of text with state(), build the expected line with
// withDefaults(), and compare signals through a log attached after construction. Tests that loop
// over cases must reset the cap themselves, because SetUp runs once per test and not once per
// case.
class GlobalPlotPropertiesTest : public viewframetest::WidgetSuite {
protected:
    void SetUp() override
    {
        savedMaxLabels_ = AttColorMap::maxLabels_;
        AttColorMap::maxLabels_ = 10000;
    }
    void TearDown() override { AttColorMap::maxLabels_ = savedMaxLabels_; }

    // A member, so the redirection is in place before SetUp and lasts until after TearDown. The
    // no-argument store() and load() and the plain QSettings in the tests rely on it.
    shared::test::SettingsRedirect settings_;
    int savedMaxLabels_ = 0;
};

// Attach the log after the object is built and before the change under test, since only signals
// sent from then on are recorded. The entries keep the order of emission, so a test can check that
// the specific signal precedes changed().
void followAll(guitest::SignalLog& log, G* g)
{
    GlobalDisplayProperties* b = g;
    log.follow(b, &GlobalDisplayProperties::changed, "changed");
    log.follow(b, &GlobalDisplayProperties::pickingRenderChanged, "pickingRenderChanged");
    log.follow(b, &GlobalDisplayProperties::sketchModeChanged, "sketchModeChanged");
    log.follow(b, &GlobalDisplayProperties::antialiasingChanged, "antialiasingChanged");
    log.follow(b, &GlobalDisplayProperties::timedSketchChanged, "timedSketchChanged");
    log.follow(b, &GlobalDisplayProperties::maxLabelsChanged, "maxLabelsChanged");
    log.follow(g, &G::printImageXChanged, "printImageXChanged");
    log.follow(g, &G::printImageYChanged, "printImageYChanged");
    log.follow(g, &G::movieIntervalChanged, "movieIntervalChanged");
    log.follow(g, &G::movieFileExtensionChanged, "movieFileExtensionChanged");
    log.follow(g, &G::movieFileExtensionIndexChanged, "movieFileExtensionIndexChanged");
    log.follow(g, &G::movieImageSizeXChanged, "movieImageSizeXChanged");
    log.follow(g, &G::movieImageSizeYChanged, "movieImageSizeYChanged");
    log.follow(g, &G::movieFilePrefixChanged, "movieFilePrefixChanged");
    log.follow(g, &G::dxfWarningChanged, "dxfWarningChanged");
}

// Every value, as one text, so that two objects compare in one line.
QString state(const G& g)
{
    // Each arg() fills the lowest marker still left, so the calls must stay in the order of the
    // text. A prefix that itself held a marker such as %8 would be filled by a later call. The
    // bool prints as 1 or 0.
    return QStringLiteral("print %1x%2 interval %3 ext %4 movie %5x%6 prefix %7 dxf %8 labels %9")
        .arg(g.getPrintImageSize().width())
        .arg(g.getPrintImageSize().height())
        .arg(g.getMovieInterval())
        .arg(g.getMovieFileExtension())
        .arg(g.getMovieImageSize().width())
        .arg(g.getMovieImageSize().height())
        .arg(g.getMovieFilePrefix())
        .arg(g.getDXFWarning())
        .arg(g.maxLabels());
}

// Must have the same words in the same order as state(). withDefaults() finds a value as the word
// after its name, so no value here may contain a space. The 10000 is the cap set by the fixture,
// not a value of the object alone.
const QString defaults =
    QStringLiteral("print 1650x1238 interval 1000 ext png movie 1024x768 prefix movie_ dxf 1 "
                   "labels 10000");

// The defaults with the values that changes names ("interval 0 prefix run") put in.
QString withDefaults(const QString& changes)
{
    // Names and values alternate: "interval 7 prefix p" puts 7 after "interval" and p after
    // "prefix". Each name must occur in the defaults, because the position found is used without a
    // check. An empty text gives no words and returns the defaults as they are.
    QStringList all = defaults.split(QLatin1Char(' '));
    const QStringList words = changes.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (int i = 0; i + 1 < words.size(); i += 2)
        all[all.indexOf(words[i]) + 1] = words[i + 1];
    return all.join(QLatin1Char(' '));
}

// An empty result means that modify() accepted the text; otherwise it is the exception's message.
// The object is not reset after an error, so the caller can check that a refused command left it
// alone.
QString modifyError(G& g, const QString& text)
{
    Parse parse(kelvor::InputLine(text, QStringLiteral("Command Line"), 1, false, false));
    try {
        g.modify(parse);
    } catch (const Exception& e) {
        return QString::fromStdString(e.what());
    }
    return QString();
}

// The parser's own error for code at the first token of text.
QString parserError(const QString& text, kelvor::IParse::RetCode code)
{
    // Nothing is read before checkError(), so the parser still stands at the first word and the
    // message refers to that place. The input line is built as in modifyError(), which lets the
    // two messages be compared as whole strings.
    Parse parse(kelvor::InputLine(text, QStringLiteral("Command Line"), 1, false, false));
    try {
        parse.checkError(code);
    } catch (const Exception& e) {
        return QString::fromStdString(e.what());
    }
    return QString();
}

} // namespace

TEST_F(GlobalPlotPropertiesTest, SettersStoreAndSignal)
{
    // The list follows the image formats the Qt installation can write, so positions are looked up
    // and not written as numbers. The cases need both bmp and png, hence the assertion.
    const QStringList exts = G::getAllMovieFileExtensions();
    ASSERT_TRUE(exts.contains("bmp") && exts.contains("png"));
    const QString bmpIndex = QString::number(exts.indexOf("bmp"));
    const QString first = exts.first();
    // The two size setters differ. setPrintImage() does nothing for an equal size, but if one side
    // differs it reports both sides and then one changed(). setMovieImageSize() works side by side
    // and adds a closing changed() even when nothing differs, so 0x600 gives three. Single print
    // sides are stored unchecked (-4 stays -4), while a movie side below 1 becomes 0 and labels
    // are held within 16 to 1024000.
    const struct {
        const char* name;
        std::function<void(G&)> set;
        QStringList signals;
        QString state; // empty: the defaults
    } cases[] = {
        {"print x unchanged", [](G& g) { g.setPrintImageX(1650); }, {}, {}},
        {"print x",
         [](G& g) { g.setPrintImageX(20); },
         {"printImageXChanged(20)", "changed()"},
         "print 20x1238"},
        {"print y any value",
         [](G& g) { g.setPrintImageY(-4); },
         {"printImageYChanged(-4)", "changed()"},
         "print 1650x-4"},
        {"print size unchanged", [](G& g) { g.setPrintImage(QSize(1650, 1238)); }, {}, {}},
        {"print size, one side differs",
         [](G& g) { g.setPrintImage(QSize(1650, 900)); },
         {"printImageXChanged(1650)", "printImageYChanged(900)", "changed()"},
         "print 1650x900"},
        {"interval unchanged", [](G& g) { g.setMovieInterval(1000); }, {}, {}},
        {"interval",
         [](G& g) { g.setMovieInterval(0); },
         {"movieIntervalChanged(0)", "changed()"},
         "interval 0"},
        {"extension unchanged", [](G& g) { g.setMovieFileExtension("png"); }, {}, {}},
        {"extension",
         [](G& g) { g.setMovieFileExtension("bmp"); },
         {"movieFileExtensionChanged(bmp)", "movieFileExtensionIndexChanged(" + bmpIndex + ")",
          "changed()"},
         "ext bmp"},
        {"extension by position outside", [](G& g) { g.setMovieFileExtensionIndex(-1); },
         first == "png" ? QStringList{}
                        : QStringList{"movieFileExtensionChanged(" + first + ")",
                                      "movieFileExtensionIndexChanged(0)", "changed()"},
         "ext " + first},
        {"movie x below 1",
         [](G& g) { g.setMovieImageSizeX(-3); },
         {"movieImageSizeXChanged(0)", "changed()"},
         "movie 0x768"},
        {"movie y",
         [](G& g) { g.setMovieImageSizeY(5); },
         {"movieImageSizeYChanged(5)", "changed()"},
         "movie 1024x5"},
        {"movie size unchanged still reports",
         [](G& g) { g.setMovieImageSize(QSize(1024, 768)); },
         {"changed()"},
         {}},
        {"movie size both sides",
         [](G& g) { g.setMovieImageSize(QSize(0, 600)); },
         {"movieImageSizeXChanged(0)", "changed()", "movieImageSizeYChanged(600)", "changed()",
          "changed()"},
         "movie 0x600"},
        {"prefix unchanged", [](G& g) { g.setMovieFilePrefix("movie_"); }, {}, {}},
        {"prefix",
         [](G& g) { g.setMovieFilePrefix("run"); },
         {"movieFilePrefixChanged(run)", "changed()"},
         "prefix run"},
        {"dxf unchanged", [](G& g) { g.setDXFWarning(true); }, {}, {}},
        {"dxf",
         [](G& g) { g.setDXFWarning(false); },
         {"dxfWarningChanged(false)", "changed()"},
         "dxf 0"},
        {"labels unchanged", [](G& g) { g.setMaxLabels(10000); }, {}, {}},
        {"labels below the range",
         [](G& g) { g.setMaxLabels(5); },
         {"maxLabelsChanged(16)", "changed()"},
         "labels 16"},
        {"labels above the range",
         [](G& g) { g.setMaxLabels(2000000); },
         {"maxLabelsChanged(1024000)", "changed()"},
         "labels 1024000"},
        {"labels clamped to the value held",
         [](G& g) {
             // The first call stores 16 and signals. The second is raised from 3 to 16 before it
             // is compared with the value held, so it finds no change and stays silent.
             g.setMaxLabels(16);
             g.setMaxLabels(3);
         },
         {"maxLabelsChanged(16)", "changed()"},
         "labels 16"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The preceding case may have left its own cap in the static, for example 1024000, and the
        // new object would then not start from the defaults.
        AttColorMap::maxLabels_ = 10000;
        G g(nullptr, true);
        guitest::SignalLog log;
        followAll(log, &g);
        c.set(g);
        EXPECT_EQ(log.take(), c.signals);
        EXPECT_EQ(state(g), withDefaults(c.state));
        // The object and the static must agree on the cap after every setter, also after those
        // that do not touch it.
        EXPECT_EQ(AttColorMap::maxLabels_, g.maxLabels());
    }
}

TEST_F(GlobalPlotPropertiesTest, ArchiveRecord)
{
    G g(nullptr, true);
    // Each value differs from its default, so restoring into a fresh object has to signal every
    // one. The quotes in the prefix test that text survives the archive, and the movie height of 0
    // is the lowest value the setter keeps.
    g.setPrintImage(QSize(800, 600));
    g.setMovieInterval(25);
    g.setMovieFileExtension("bmp");
    g.setMovieImageSize(QSize(320, 0));
    g.setMovieFilePrefix("shot \"a\"");
    g.setDXFWarning(false);
    g.setMaxLabels(500);
    const QByteArray bytes = kelvor::saveToBuffer(g);
    const QStringList labels = topLabels(bytes);
    // The order is part of the check: these labels must close the record in just this sequence.
    const QStringList own{"PrintSize",   "MovieInterval", "MovieExtension", "MovieSize",
                          "MoviePrefix", "DXFWarning",    "MaxLabels"};
    // Guards the subtraction below: with 5 labels the start position would be 5 - 7 = -2.
    ASSERT_GE(labels.size(), own.size()) << bytes.toStdString();
    EXPECT_EQ(labels.mid(labels.size() - own.size()), own) << bytes.toStdString();
    // The base's record comes first.
    const GlobalDisplayProperties base(nullptr, true);
    // The leading labels are compared with those of a plain base object, so a label added to the
    // base does not need a change here.
    const QStringList baseLabels = topLabels(kelvor::saveToBuffer(base));
    EXPECT_EQ(labels.mid(0, labels.size() - own.size()), baseLabels);

    // Taken while the cap is still 500, because the text includes the cap and the next line
    // changes it.
    const QString saved = state(g);
    // Without this reset the shared cap would already be 500, and the restore would have no label
    // change to signal.
    AttColorMap::maxLabels_ = 10000;
    G fresh(nullptr, true);
    guitest::SignalLog log;
    followAll(log, &fresh);
    ASSERT_TRUE(kelvor::restoreFromBuffer(bytes, fresh, false));
    EXPECT_EQ(state(fresh), saved);
    // The signals follow the order of the labels in the record. Here the print size arrives one
    // side at a time with a changed() after each, unlike setPrintImage(), which sends one for both
    // sides.
    EXPECT_EQ(log.take(),
              (QStringList{"printImageXChanged(800)",
                           "changed()",
                           "printImageYChanged(600)",
                           "changed()",
                           "movieIntervalChanged(25)",
                           "changed()",
                           "movieFileExtensionChanged(bmp)",
                           "movieFileExtensionIndexChanged(" +
                               QString::number(G::getIndexFromMovieFileExtension("bmp")) + ")",
                           "changed()",
                           "movieImageSizeXChanged(320)",
                           "changed()",
                           "movieImageSizeYChanged(0)",
                           "changed()",
                           "changed()",
                           "movieFilePrefixChanged(shot \"a\")",
                           "changed()",
                           "dxfWarningChanged(false)",
                           "changed()",
                           "maxLabelsChanged(500)",
                           "changed()"}));

    // Restoring the same values again: only the movie size's extra changed().
    ASSERT_TRUE(kelvor::restoreFromBuffer(bytes, fresh, false));
    // take() also empties the log, so this list holds the second restore alone.
    EXPECT_EQ(log.take(), QStringList{"changed()"});
}

// Damaged or foreign records: an unknown label is skipped, the old boolean is taken and
// ignored, sizes and intervals are kept at their bounds.
TEST_F(GlobalPlotPropertiesTest, RestoreKeepsValuesSound)
{
    // Each case writes its own record by hand, with only the labels it needs; values whose labels
    // are absent keep their defaults. Restoring is stricter than the setters for the print size: a
    // side below 16 becomes 16, so (0, -7) gives 16x16, while 16x17 passes unchanged.
    const struct {
        const char* name;
        std::function<void(kelvor::Archive2&)> write;
        QString state;
    } cases[] = {
        {"unknown label skipped",
         [](kelvor::Archive2& a) {
             // The unknown label stands between two known ones, so the case fails if reading stops
             // there or loses its place.
             a.save("MovieInterval", int32_t(7));
             a.save("Colour", QString("red"));
             a.save("MoviePrefix", QString("p"));
         },
         "interval 7 prefix p"},
        {"old flag ignored",
         [](kelvor::Archive2& a) {
             // The warning after the old flag shows that the flag's value is consumed and the next
             // label is still found.
             a.save("MovieOn", true);
             a.save("DXFWarning", false);
         },
         "dxf 0"},
        {"print size of 0 and less", [](kelvor::Archive2& a) { a.save("PrintSize", QSize(0, -7)); },
         "print 16x16"},
        {"print size just inside", [](kelvor::Archive2& a) { a.save("PrintSize", QSize(16, 17)); },
         "print 16x17"},
        {"negative interval", [](kelvor::Archive2& a) { a.save("MovieInterval", int32_t(-5)); },
         "interval 0"},
        {"movie size below 1", [](kelvor::Archive2& a) { a.save("MovieSize", QSize(-2, 5)); },
         "movie 0x5"},
        {"labels out of range", [](kelvor::Archive2& a) { a.save("MaxLabels", int32_t(-1)); },
         "labels 16"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AttColorMap::maxLabels_ = 10000;
        G g(nullptr, true);
        ASSERT_TRUE(kelvor::restoreFromBuffer(kelvor::saveToBuffer(Record{c.write}), g, false));
        EXPECT_EQ(state(g), withDefaults(c.state));
    }
}

TEST_F(GlobalPlotPropertiesTest, Settings)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("plot.ini");
    {
        // Nothing stored: the values stay as they are.
        QSettings empty(file, QSettings::IniFormat);
        G g(nullptr, true);
        guitest::SignalLog log;
        followAll(log, &g);
        g.load(empty, "PlotPage");
        EXPECT_EQ(state(g), defaults);
        EXPECT_EQ(log.take(), QStringList{"changed()"}); // the movie size's, as its setter
    }
    G g(nullptr, true);
    g.setPrintImage(QSize(700, 500));
    g.setMovieInterval(3);
    g.setMovieFileExtension("bmp");
    g.setMovieImageSize(QSize(64, 48));
    g.setMovieFilePrefix("frame");
    g.setDXFWarning(false);
    g.setMaxLabels(99);
    {
        // The block ends the QSettings object, whose destructor writes pending changes, before the
        // file is opened again for reading.
        QSettings s(file, QSettings::IniFormat);
        g.store(s, "PlotPage");
    }
    const QString stored = state(g);
    // The 99 now has to come from the file; left in the static, it would match even if load()
    // ignored the key.
    AttColorMap::maxLabels_ = 10000;
    {
        QSettings s(file, QSettings::IniFormat);
        G fresh(nullptr, true);
        fresh.load(s, "PlotPage");
        EXPECT_EQ(state(fresh), stored);
    }
    // The keys, beside those of the base.
    QSettings s(file, QSettings::IniFormat);
    // Everything must lie in the group that was passed in, with no second group beside it.
    EXPECT_EQ(s.childGroups(), QStringList{"PlotPage"});
    s.beginGroup("PlotPage");
    QStringList keys = s.childKeys();
    s.endGroup();
    QTemporaryDir baseDir;
    QSettings baseSettings(baseDir.filePath("base.ini"), QSettings::IniFormat);
    // A base object is stored to a file of its own and its keys are taken off the list. What
    // remains is what this class adds, whatever keys the base has.
    GlobalDisplayProperties base(nullptr, true);
    base.store(baseSettings, "PlotPage");
    baseSettings.beginGroup("PlotPage");
    for (const QString& k : baseSettings.childKeys())
        keys.removeOne(k);
    // The test is about which keys exist, so the order in which the settings return them is
    // removed.
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"dxf warning", "max labels2", "movie file extension",
                                 "movie file prefix", "movie image size", "movie interval",
                                 "print size"}));

    // The application's settings, group "PlotPage".
    g.store();
    QSettings app;
    EXPECT_EQ(app.value("PlotPage/movie file prefix").toString(), "frame");
    // One value is changed by hand: 11 is neither the stored 3 nor the default 1000, so it proves
    // that load() reads these settings. The prefix still comes from store().
    app.setValue("PlotPage/movie interval", 11);
    G loaded(nullptr, true);
    loaded.load();
    EXPECT_EQ(loaded.getMovieInterval(), 11);
    EXPECT_EQ(loaded.getMovieFilePrefix(), "frame");
}

TEST_F(GlobalPlotPropertiesTest, DamagedSettingsKeepValuesSound)
{
    // Two kinds of damage end differently. A value of the right kind but out of range moves to the
    // nearest bound: -9 becomes 0, and (0, 40) becomes 16x40. A value that cannot be converted,
    // such as "wide" for a size, leaves the default.
    const struct {
        const char* name;
        QVariantMap values;
        QString state;
    } cases[] = {
        {"print size of 0", {{"print size", QSize(0, 40)}}, "print 16x40"},
        {"negative print size", {{"print size", QSize(-30, -1)}}, "print 16x16"},
        {"print size that is no size", {{"print size", "wide"}}, ""},
        {"negative interval", {{"movie interval", -9}}, "interval 0"},
        {"interval that is no number", {{"movie interval", "often"}}, ""},
        {"movie size below 1", {{"movie image size", QSize(-5, 0)}}, "movie 0x0"},
        {"labels out of range", {{"max labels2", 3}}, "labels 16"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        QSettings s(dir.filePath("plot.ini"), QSettings::IniFormat);
        // The values go in under their raw keys, past store(), which would only write what an
        // object can hold. The group in the key must match the one given to load().
        for (auto it = c.values.cbegin(); it != c.values.cend(); ++it)
            s.setValue("PlotPage/" + it.key(), it.value());
        AttColorMap::maxLabels_ = 10000;
        G g(nullptr, true);
        g.load(s, "PlotPage");
        EXPECT_EQ(state(g), withDefaults(c.state));
    }
}

TEST_F(GlobalPlotPropertiesTest, ModifyKeywords)
{
    // Kept from a separate object, so the end of the test can check that an earlier refused
    // command does not alter the message of the next.
    const QString rangeError = [] {
        G g(nullptr, true);
        return modifyError(g, "print-size 15 20");
    }();
    ASSERT_FALSE(rangeError.isEmpty());
    // The keywords are narrower than the setters: an interval of 0 or a movie side of 0 is refused
    // here, though the setters take both. A command counts as a whole: in "movie-interval 5
    // movie-size 10 -1" the 5 is valid, but the -1 fails and the interval stays 1000. So nothing
    // may be set until all words are read.
    const struct {
        const char* name;
        QString words;
        QString state; // the changes; unused when an error is expected
        bool error;
    } cases[] = {
        {"print size", "print-size 16 2147483647", "print 16x2147483647", false},
        {"interval", "movie-interval 1", "interval 1", false},
        {"extension in any case", "movie-extension BMP", "ext bmp", false},
        {"movie size", "movie-size 1 2", "movie 1x2", false},
        {"prefix", "movie-prefix \"a.b\"", "prefix a.b", false},
        {"several", "movie-interval 9 movie-prefix z print-size 30 40",
         "print 30x40 interval 9 prefix z", false},
        {"print size below 16", "print-size 15 20", "", true},
        {"interval 0", "movie-interval 0", "", true},
        {"movie size 0", "movie-size 0 5", "", true},
        {"extension unknown", "movie-extension nope", "", true},
        {"height missing", "print-size 20", "", true},
        {"a later bad value changes nothing", "movie-interval 5 movie-size 10 -1", "", true},
        {"no keyword", "colour red", "", true},
        {"nothing", "", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        G g(nullptr, true);
        guitest::SignalLog log;
        followAll(log, &g);
        const QString error = modifyError(g, c.words);
        if (c.error) {
            EXPECT_FALSE(error.isEmpty());
            EXPECT_EQ(state(g), defaults);
            // An empty log rules out that values were set first and put back after the error; the
            // state alone would not show that.
            EXPECT_TRUE(log.take().isEmpty());
        } else {
            EXPECT_EQ(error, QString());
            EXPECT_EQ(state(g), withDefaults(c.state));
        }
    }
    // A first word that is no keyword: the parser's bad-token error at that word.
    G g(nullptr, true);
    EXPECT_EQ(modifyError(g, "colour red"), parserError("colour red", kelvor::IParse::rcBad));
    // This object has just refused another command, and the range error must still read the same
    // as on a new one.
    EXPECT_EQ(modifyError(g, "print-size 15 20"), rangeError);
}

TEST_F(GlobalPlotPropertiesTest, CommandLines)
{
    G g(nullptr, true);
    // A quote in the prefix must come out with a backslash before it, so that it does not end the
    // quoted text.
    g.setMovieFilePrefix("a\"b");
    const QStringList six{"printsize (1650,1238)", "movieinterval 1000",     "movieextension png",
                          "moviesize (1024,768)",  "movieprefix \"a\\\"b\"", "maxlabels 10000"};
    // The six lines are complete only while no GuiSettings is registered, so this has to hold
    // before the first comparison.
    ASSERT_EQ(GuiSettings::global_, nullptr);
    EXPECT_EQ(g.getCommand(), six);
    // Its mere existence changes the result: getCommand() then appends a seventh line, "interval
    // 1", which is separate from the movie interval of 1000.
    GuiSettings gui;
    EXPECT_EQ(g.getCommand(), six + QStringList{"interval 1"});
}

TEST_F(GlobalPlotPropertiesTest, Extensions)
{
    // The expected list is built from Qt itself, in Qt's order and in lower case, so the test
    // holds whichever image plugins are installed.
    QStringList writer;
    for (const QByteArray& f : QImageWriter::supportedImageFormats())
        writer << QString::fromLatin1(f).toLower();
    const QStringList all = G::getAllMovieFileExtensions();
    EXPECT_EQ(all, writer);
    ASSERT_FALSE(all.isEmpty());
    // Lookup ignores case, and an unknown or empty extension gives -1.
    const struct {
        QString ext;
        int index;
    } lookups[] = {{"PNG", int(all.indexOf("png"))},
                   {"png", int(all.indexOf("png"))},
                   {"Bmp", int(all.indexOf("bmp"))},
                   {"nope", -1},
                   {"", -1}};
    for (const auto& l : lookups)
        EXPECT_EQ(G::getIndexFromMovieFileExtension(l.ext), l.index) << l.ext.toStdString();
    // A position outside the list gives the first extension, at both ends: -1 and the list's size
    // do the same. So the two helpers are not exact inverses: "nope" gives -1, and -1 gives the
    // first entry.
    const struct {
        int index;
        QString ext;
    } positions[] = {{-1, all.first()},
                     {INT_MIN, all.first()},
                     {0, all.first()},
                     {int(all.size()) - 1, all.last()},
                     {int(all.size()), all.first()}};
    for (const auto& p : positions)
        EXPECT_EQ(G::getMovieFileExtensionFromIndex(p.index), p.ext) << p.index;
}

TEST_F(GlobalPlotPropertiesTest, Panels)
{
    QWidget host;
    G g(nullptr, true);
    GlobalDisplayProperties base(nullptr, true);
    // The base's "Max Labels" panel is left out because this class shows it later, between "DXF
    // Warning" and "Movie"; the other base panels keep their order in front.
    QStringList baseTitles;
    for (AttributeWidget* w : base.addControls(&host, true))
        if (w->getTitle() != "Max Labels")
            baseTitles << w->getTitle();
    const QList<AttributeWidget*> panels = g.addControls(&host, true);
    QStringList titles;
    for (AttributeWidget* w : panels)
        titles << w->getTitle();
    EXPECT_EQ(titles,
              baseTitles + QStringList({"Print Size", "DXF Warning", "Max Labels", "Movie"}));
    AttributeWidget* movie = panels.last();
    QStringList inside;
    QList<AttributeWidget*> subs;
    // The cast keeps only the attribute panels, since the content may hold plain widgets too.
    // Their order matters, as subs is used by position below: 0 interval, 1 type, 2 size, 3
    // prefix.
    for (QWidget* w : movie->getContentWidgets())
        if (auto* a = qobject_cast<AttributeWidget*>(w)) {
            inside << a->getTitle();
            subs << a;
        }
    // An assertion and not an expectation, because a shorter list would make the later subs
    // positions invalid.
    ASSERT_EQ(inside, (QStringList{"Interval", "Type", "Size", "Prefix"}));

    // Gives null if the tool at that position is no spin box. The loop over the boxes asserts
    // against that before the later steps use the same boxes directly.
    const auto spin = [](AttributeWidget* w, int tool) {
        return qobject_cast<QSpinBox*>(w->getTool(tool));
    };
    AttributeWidget* print = panels[titles.indexOf("Print Size")];
    // The panel has limits of its own: a print side starts at 20 here, while the keyword and a
    // restored record go down to 16. The movie sides and the interval may be 0, as with the
    // setters.
    const struct {
        const char* name;
        QSpinBox* box;
        int min, max;
    } boxes[] = {{"print width", spin(print, 0), 20, INT_MAX},
                 {"print height", spin(print, 1), 20, INT_MAX},
                 {"interval", spin(subs[0], 0), 0, 999999},
                 {"movie width", spin(subs[2], 0), 0, INT_MAX},
                 {"movie height", spin(subs[2], 1), 0, INT_MAX},
                 {"max labels", panels[titles.indexOf("Max Labels")]->lastInt(), 16, 1024000}};
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.name);
        ASSERT_NE(b.box, nullptr);
        EXPECT_EQ(b.box->minimum(), b.min);
        EXPECT_EQ(b.box->maximum(), b.max);
    }
    // Both ways: a tool sets the value, a setter moves the tool.
    spin(print, 1)->setValue(400);
    EXPECT_EQ(g.getPrintImageSize(), QSize(1650, 400));
    g.setPrintImageX(900);
    EXPECT_EQ(spin(print, 0)->value(), 900);
    spin(subs[2], 0)->setValue(0);
    EXPECT_EQ(g.getMovieImageSize(), QSize(0, 768));
    QComboBox* type = subs[1]->lastList();
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->currentText(), "png");
    // Chosen by text because the position of bmp depends on the installed formats.
    type->setCurrentIndex(type->findText("bmp"));
    EXPECT_EQ(g.getMovieFileExtension(), "bmp");
    g.setMovieFileExtension("png");
    EXPECT_EQ(type->currentText(), "png");
    subs[3]->lastString()->setText("clip_");
    // setText() does not send editingFinished() by itself, so the test sends it in place of the
    // user leaving the field or pressing Return.
    Q_EMIT subs[3]->lastString()->editingFinished();
    EXPECT_EQ(g.getMovieFilePrefix(), "clip_");
    g.setDXFWarning(false);
    EXPECT_FALSE(panels[titles.indexOf("DXF Warning")]->lastBool()->isChecked());
}

TEST_F(GlobalPlotPropertiesTest, RegisteredInstance)
{
    // Objects built with true, as in the other tests, do not register, so no instance may be left
    // over at this point.
    EXPECT_EQ(G::global_, nullptr);
    {
        // With false the object registers itself as the global instance, both in this class and in
        // its base.
        G global(nullptr, false);
        EXPECT_EQ(G::global_, &global);
        EXPECT_EQ(GlobalDisplayProperties::global_, &global);
        // An object built with true must not take over the registration. It is destroyed before
        // the registered one, as locals go in reverse order.
        G copy(nullptr, true);
        EXPECT_EQ(G::global_, &global);
    }
    // The registered object's destructor has to clear both pointers, or they would refer to an
    // object that is gone.
    EXPECT_EQ(G::global_, nullptr);
    EXPECT_EQ(GlobalDisplayProperties::global_, nullptr);
}

// The attributes: every setting survives its words read back through the engine's parser, the
// archive and the settings; bad words raise the parser's error and change nothing; changed()
// comes once per change; label colours are shared unless listening is stopped.
#include "viewframe/src/attcolormap.h"
#include "viewframe/src/attributes.h"

#include "base/src/baseexception.h"
#include "module/src/parse.h"
#include "shared/src/archivebuffer.h"

#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in the namespace of
// QString, which is not the global one when Qt is built with a namespace of its own. With it, a
// failed comparison prints the text itself.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }
QT_END_NAMESPACE

using namespace kelvorxd;

namespace {

// Feeds text to the attribute as one line of command input and passes on what modify returns,
// which is false when no word was read. An exception raised for a bad word goes through to the
// caller.
template <class A>
bool modifyText(A& a, const QString& text)
{
    Parse parse(kelvor::InputLine(text, QStringLiteral("Command Line"), 1, false, false));
    return a.modify(parse);
}

// The error text that modify raises for text, empty when it raises none.
template <class A>
QString modifyError(A& a, const QString& text)
{
    // Only Exception is caught; another type would escape and fail the test. The result of
    // modifyText is dropped, so an empty text also comes back when no word was read at all.
    try {
        modifyText(a, text);
    } catch (const Exception& e) {
        return QString::fromStdString(e.what());
    }
    return QString();
}

// One row of the round-trip table. The attribute's class is hidden behind run, so that rows for
// different classes fit in one vector.
struct AttCase {
    const char* name;
    QString words;
    // Runs the round trips; failures are reported by the gtest macros inside.
    std::function<void(const QString& words)> run;
};

// words set attribute A away from its defaults (prep sets the parts in use first); check
// looks at what they set through the getters.
template <class A>
AttCase attCase(const char* name, const QString& words, std::function<void(const A&)> check,
                std::function<void(A&)> prep = [](A&) {})
{
    // check and prep are captured by copy, because the parameters of attCase are gone by the time
    // the table is run. A failing ASSERT returns from this lambda alone, so it ends the one case
    // and the loop in the test goes on to the next.
    return {name, words, [check, prep](const QString& w) {
                A a;
                prep(a);
                // Taken after prep, so that a difference from these switches comes from the words
                // and not from the parts that prep put in use.
                const QStringList fresh = a.getCommandSwitches();
                QSignalSpy spy(&a, &Entity::changed);
                ASSERT_TRUE(modifyText(a, w));
                // One modify gives one signal, however many settings the words change. The spy is
                // made after prep, whose own signals must not count.
                EXPECT_EQ(spy.count(), 1);
                check(a);
                const QStringList s = a.getCommandSwitches();
                // If the words only repeated the defaults, the round trips below would pass
                // without carrying anything over.
                EXPECT_NE(s, fresh);

                A viaWords;
                // Each receiving object gets the same parts in use before it is filled, because
                // these decide which words it reads and which switches it writes.
                prep(viaWords);
                // The switches are joined by blanks into a single line, so each of them has to
                // quote its own text well enough for the parser to find where it ends.
                ASSERT_TRUE(modifyText(viaWords, s.join(QLatin1Char(' '))));
                check(viaWords);
                EXPECT_EQ(viaWords.getCommandSwitches(), s);

                A viaArchive;
                prep(viaArchive);
                ASSERT_TRUE(kelvor::restoreFromBuffer(kelvor::saveToBuffer(a), viaArchive, false));
                check(viaArchive);
                EXPECT_EQ(viaArchive.getCommandSwitches(), s);

                QTemporaryDir dir;
                // Declared after dir and so destroyed before it: QSettings writes what is pending
                // in its destructor, and the directory has to exist until then.
                QSettings settings(dir.filePath(QStringLiteral("a.ini")), QSettings::IniFormat);
                a.store(QStringLiteral("Plot/Att"), settings);
                A viaSettings;
                prep(viaSettings);
                viaSettings.load(QStringLiteral("Plot/Att"), settings);
                check(viaSettings);
                EXPECT_EQ(viaSettings.getCommandSwitches(), s);

                A copy;
                prep(copy);
                copy = a;
                // The switches are enough here, as check has already tied the same list s to the
                // values behind the getters.
                EXPECT_EQ(copy.getCommandSwitches(), s);
            }};
}

// The text and the on/off flag are not in use in a fresh AttText, so "text", "on" and "off" would
// not be read without this.
void textInUse(AttText& t)
{
    t.setUsesText(true);
    t.setUsesBool(true);
}

} // namespace

TEST(AttributesTest, EverySettingSurvivesWordsArchiveAndSettings)
{
    // Many rows use the ends of a range or awkward texts, where writing and reading are most
    // likely to disagree: size 1000 and 1, width 100 and 1, transparency 0, and names with blanks
    // and quotes.
    const std::vector<AttCase> cases = {
        attCase<AttText>("text", QStringLiteral(R"(off text 'He said "a\b"' size 1000 family "DejaVu Sans" style bold-italic color #102030)"),
                         [](const AttText& t) {
                             EXPECT_FALSE(t.getBool());
                             // The single quotes around the words are gone, while the double
                             // quotes and the backslash inside are plain characters of the text.
                             // The switch written from it has to bring both kinds through the
                             // parser again.
                             EXPECT_EQ(t.getText(), QStringLiteral(R"(He said "a\b")"));
                             EXPECT_EQ(t.getSize(), 1000);
                             EXPECT_EQ(t.getFamily(), QStringLiteral("DejaVu Sans"));
                             EXPECT_EQ(t.getStyle(), AttText::BoldItalicStyle);
                             EXPECT_EQ(t.getColor(), QColor(0x10, 0x20, 0x30));
                         },
                         textInUse),
        attCase<AttText>("text style by keyword", QStringLiteral("style italic color lightseagreen size 1"),
                         [](const AttText& t) {
                             // This row has no prep: style, color and size are in use from the
                             // start.
                             EXPECT_EQ(t.getStyle(), AttText::ItalicStyle);
                             EXPECT_EQ(t.getColor(), QColor(QStringLiteral("lightseagreen")));
                             EXPECT_EQ(t.getSize(), 1);
                         }),
        attCase<AttLine>("line", QStringLiteral("off width 100 color red style dash-dot"),
                         [](const AttLine& l) {
                             EXPECT_FALSE(l.getBool());
                             EXPECT_EQ(l.getWidth(), 100.0f);
                             EXPECT_EQ(l.getColor(), QColor(Qt::red));
                             EXPECT_EQ(l.getStyle(), AttLine::DashDotStyle);
                         }),
        attCase<AttLine>("line dotted", QStringLiteral("style dot width 1"),
                         [](const AttLine& l) { EXPECT_EQ(l.getStyle(), AttLine::DotStyle); }),
        attCase<AttMark>("mark", QStringLiteral("type diamond size 17 fill off"),
                         [](const AttMark& m) {
                             EXPECT_EQ(m.getType(), AttMark::DiamondMark);
                             EXPECT_EQ(m.getSize(), 17);
                             EXPECT_FALSE(m.getFill());
                         }),
        attCase<AttScale>("scale", QStringLiteral("automatic off value 1e-7"),
                          [](const AttScale& s) {
                              EXPECT_FALSE(s.getScaleAuto());
                              // Compared for equality although 1e-7 has no exact binary form: the
                              // words, the archive and the settings each have to give back the
                              // very same double.
                              EXPECT_EQ(s.getScale(), 1e-7);
                          }),
        attCase<AttExponent>("exponent", QStringLiteral("automatic off value -300"),
                             [](const AttExponent& e) {
                                 EXPECT_FALSE(e.getAutoExponent());
                                 EXPECT_EQ(e.getExponent(), -300);
                             }),
        attCase<AttExtraIndex>("extra index", QStringLiteral("index 4"),
                               [](const AttExtraIndex& x) {
                                   // The word and getUserIndex count from 1, getIndex from 0, so 4
                                   // is stored position 3.
                                   EXPECT_EQ(x.getUserIndex(), 4);
                                   EXPECT_EQ(x.getIndex(), 3);
                               }),
        attCase<AttGroupSlot>("group slot", QStringLiteral("slot 'my slot'"),
                              [](const AttGroupSlot& g) {
                                  // A slot with a name is no longer "any"; the empty name stands
                                  // for that, as the settings test further down shows.
                                  EXPECT_EQ(g.getSlotName(), QStringLiteral("my slot"));
                                  EXPECT_FALSE(g.getAny());
                              }),
        attCase<AttMap>("map", QStringLiteral("on scale (2,0.5,3) translate (1,-1,0.25)").left(
                                   KELVOR_DIM == 3 ? 100 : 0) +
                                   (KELVOR_DIM == 3 ? QString() : QStringLiteral("on scale (2,0.5) translate (1,-1)")),
                        [](const AttMap& m) {
                            // The words are picked by dimension: left(100) keeps the whole 3D
                            // text, which is shorter than that, while left(0) drops it in 2D,
                            // where the second text is used instead.
                            EXPECT_TRUE(m.getBool());
                            DVect p(1.0);
                            // The point is scaled first and then moved: x = 1 * 2 + 1 = 3 and y =
                            // 1 * 0.5 - 1 = -0.5. The other order would give 4 and 0.
                            const DVect q = m.transform(p);
                            EXPECT_EQ(q.x(), 3.0);
                            EXPECT_EQ(q.y(), -0.5);
                        }),
        attCase<AttSeries>("series", QStringLiteral("name 'x \"y\"' color #00ff01 width 3 style dash mark type plus size 9 fill off off"),
                           [](const AttSeries& s) {
                               EXPECT_EQ(s.getName(), QStringLiteral("x \"y\""));
                               EXPECT_EQ(s.getColor(), QColor(0, 255, 1));
                               EXPECT_EQ(s.getWidth(), 3);
                               EXPECT_EQ(s.getStyle(), AttLine::DashStyle);
                               EXPECT_EQ(s.getMark().type_, AttMark::PlusMark);
                               EXPECT_EQ(s.getMark().size_, 9);
                               // The words end in "fill off off". The first "off" is the value of
                               // the mark's fill, the second is the flag of the series itself, so
                               // the mark's words must stop after one value and leave the rest to
                               // the series.
                               EXPECT_FALSE(s.getMark().fill_);
                               EXPECT_FALSE(s.getBool());
                           }),
        attCase<AttAxis>("axis", QStringLiteral("label 'Time [s]' automatic off minimum -0.1 maximum 1e10 log on ticks 7 exponent automatic off value 6"),
                         [](const AttAxis& a) {
                             EXPECT_EQ(a.getLabel(), QStringLiteral("Time [s]"));
                             // "automatic off" comes twice in the words. The first belongs to the
                             // range of the axis; the one after "exponent" is the exponent's, as
                             // are the "value 6" that follows it and the two last checks.
                             EXPECT_FALSE(a.getAuto());
                             EXPECT_EQ(a.getMinimum(), -0.1);
                             EXPECT_EQ(a.getMaximum(), 1e10);
                             EXPECT_TRUE(a.getLog());
                             EXPECT_EQ(a.getTicks(), 7);
                             EXPECT_FALSE(a.getAutoExponent());
                             EXPECT_EQ(a.getFixedExponent(), 6);
                         }),
        attCase<AttPolygons>("polygons", QStringLiteral("fill off outline on cull on wireframe-transparency 0"),
                             [](const AttPolygons& p) {
                                 EXPECT_FALSE(p.getFill());
                                 EXPECT_TRUE(p.getOutline());
                                 EXPECT_TRUE(p.getCull());
                                 EXPECT_EQ(p.getWireframeTransparency(), 0);
                             }),
        attCase<AttColorMap>("colour map", QStringLiteral("mode index label 'group \"a\"' color #abcdef alias 'A b' off index 7 color navy"),
                             [](const AttColorMap& c) {
                                 // Fatal, since the entries at 0 and 1 are read below. The first
                                 // entry is named by a label and the second by the number 7, which
                                 // is kept in index_ and is not its position in the map.
                                 ASSERT_EQ(c.size(), 2);
                                 EXPECT_TRUE(c.getMap().indexMode_);
                                 const AttColorMap::Entry& a = c.entryFromIndex(0);
                                 EXPECT_EQ(a.label_, QStringLiteral("group \"a\""));
                                 EXPECT_EQ(a.color_, QColor(0xab, 0xcd, 0xef));
                                 EXPECT_EQ(a.alias_, QStringLiteral("A b"));
                                 EXPECT_FALSE(a.bool_);
                                 EXPECT_EQ(c.entryFromIndex(1).index_, 7);
                                 EXPECT_EQ(c.entryFromIndex(1).color_, QColor(QStringLiteral("navy")));
                             }),
    };
    for (const AttCase& c : cases) {
        // The checks sit on lines that many rows share, so a failure needs the row's name to be
        // found.
        SCOPED_TRACE(c.name);
        c.run(c.words);
    }
}

TEST(AttributesTest, BadWordsRaiseTheErrorAndChangeNothing)
{
    // A row of the table of refused words. run makes an attribute, applies the words and returns
    // the error text; through its pointers it hands back the switches before, the switches after
    // and the number of changed() signals.
    struct Bad {
        const char* name;
        std::function<QString(QStringList*, QStringList*, int*)> run;
        const char* error; // a part of the message
    };
    // fresh is a function that makes the attribute, not an attribute, so the object is created
    // when the row runs and starts from its defaults. text is kept as a pointer, which holds
    // because the rows pass string literals.
    auto bad = [](auto fresh, const char* text) {
        return [fresh, text](QStringList* before, QStringList* after, int* signals) {
            auto a = fresh();
            *before = a->getCommandSwitches();
            QSignalSpy spy(a.get(), &Entity::changed);
            const QString e = modifyError(*a, QString::fromUtf8(text));
            *after = a->getCommandSwitches();
            *signals = spy.count();
            return e;
        };
    };
    auto text = [] { return std::make_unique<AttText>(); };
    auto line = [] { return std::make_unique<AttLine>(); };
    // Several rows put a good word in front of the bad one, such as "color blue width 0": the blue
    // must not stay, so modify may take over its values only after all the words were read. Other
    // rows step just past a limit, as width 101 does where 100 is accepted. "#fff" is refused
    // although QColor itself reads the three-digit form. After "mark" a word of the mark has to
    // follow, and after a label its colour.
    const Bad cases[] = {
        {"width 0", bad(line, "color blue width 0"), "\"width\""},
        {"width above", bad(line, "width 101"), "\"width\""},
        {"size", bad(text, "size 2000"), "\"size\""},
        {"unknown colour", bad(text, "color bluish"), "bluish"},
        {"short hex", bad(text, "color #fff"), "#fff"},
        {"style", bad(text, "style heavy"), "heavy"},
        {"missing size", bad(text, "size"), "Missing"},
        {"mark type", bad([] { return std::make_unique<AttMark>(); }, "size 3 type hexagon"), "hexagon"},
        {"scale zero", bad([] { return std::make_unique<AttScale>(); }, "value 0"), "\"value\""},
        {"exponent", bad([] { return std::make_unique<AttExponent>(); }, "value 301"), "\"value\""},
        {"index zero", bad([] { return std::make_unique<AttExtraIndex>(); }, "index 0"), "\"index\""},
        {"transparency", bad([] { return std::make_unique<AttPolygons>(); }, "cull on wireframe-transparency 101"),
         "\"wireframe-transparency\""},
        {"series mark", bad([] { return std::make_unique<AttSeries>(); }, "width 2 mark name x"), "name"},
        {"colour map without colour", bad([] { return std::make_unique<AttColorMap>(); }, "label a alias b"), "alias"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList before, after;
        // No real count is negative, so a run that did not set it would fail the check for 0.
        int signals = -1;
        const QString e = c.run(&before, &after, &signals);
        // When nothing was raised, e is empty and contains no part of a message, so a missing
        // error fails here too.
        EXPECT_TRUE(e.contains(QString::fromUtf8(c.error))) << e.toStdString();
        EXPECT_EQ(after, before);
        EXPECT_EQ(signals, 0);
    }
}

TEST(AttributesTest, OnlyTheWordsOfThePartsInUse)
{
    AttText t;
    // Leaves size, family and style of the parts in use at first, which are the three switches
    // expected below.
    t.setUsesColor(false);
    // "on" and "text" are not in use at first, nor is "color" here: none is read.
    EXPECT_FALSE(modifyText(t, QStringLiteral("on")));
    EXPECT_FALSE(modifyText(t, QStringLiteral("text abc")));
    EXPECT_FALSE(modifyText(t, QStringLiteral("color red")));
    // The whole list is compared, which fixes the order of the switches and the default values as
    // well as the absence of the other words.
    EXPECT_EQ(t.getCommandSwitches(),
              (QStringList{QStringLiteral("size 12"), QStringLiteral("family \"Arial\""), QStringLiteral("style normal")}));
    // Abbreviations: "st" is style, "s" the first entry it begins, size.
    ASSERT_TRUE(modifyText(t, QStringLiteral("st bold s 20")));
    EXPECT_EQ(t.getStyle(), AttText::BoldStyle);
    EXPECT_EQ(t.getSize(), 20);
    // The words stop at the first that is not theirs, which is left for the owner.
    Parse parse(kelvor::InputLine(QStringLiteral("size 9 outline on"), QStringLiteral("Command Line"), 1, false, false));
    EXPECT_TRUE(t.modify(parse));
    // The token the parser gives next is the word that modify could not place, which shows that
    // trying it did not use it up.
    EXPECT_EQ(QString::fromStdString(parse.getToken()), QStringLiteral("outline"));
}

TEST(AttributesTest, ChangedOnlyOnChangeAndControlSettersClamp)
{
    AttText t;
    QSignalSpy changed(&t, &Entity::changed);
    QSignalSpy text(&t, &AttText::textChanged);
    t.setSize(12); // the default
    // The default text is empty, so this is no change either.
    t.setText(QString());
    EXPECT_EQ(changed.count(), 0);
    // A setter clamps where the words raise an error: 5000 becomes 1000 here, while "size 2000" is
    // refused in the test above.
    t.setSize(5000);
    EXPECT_EQ(t.getSize(), AttText::maxSize_);
    t.setText(QStringLiteral("a"));
    // The size gave changed() alone and the text gave both signals, hence two against one. The
    // text is not in use in this object, yet its setter works and signals.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(text.count(), 1);
    // True means that words were read, not that they changed something; the count stays at 2.
    ASSERT_TRUE(modifyText(t, QStringLiteral("size 1000"))); // what it is already
    EXPECT_EQ(changed.count(), 2);

    AttLine l;
    // Widths are whole numbers from 1 up, though the type is float: 0.2 ends at 1, and 2.6 is
    // rounded to 3.
    l.setWidth(0.2f);
    EXPECT_EQ(l.getWidth(), 1.0f);
    l.setWidth(2.6f);
    EXPECT_EQ(l.getWidth(), 3.0f);
}

TEST(AttributesTest, FontAndPenScaleWithTheReferenceWidth)
{
    AttText t;
    t.setSize(20);
    t.setStyle(AttText::BoldItalicStyle);
    // The size counts in pixels at a reference width of 1000, so 20 becomes 20 * 500 / 1000 = 10
    // at width 500. At width 10 it would be 0.2 and is raised to 1 pixel. With a width of zero or
    // less there is nothing to scale by: the font gets its size in points, and QFont then answers
    // -1 for the pixels.
    struct Row {
        int refWidth;
        int pixels; // -1: the size in points
    } rows[] = {{500, 10}, {1000, 20}, {10, 1}, {0, -1}, {-5, -1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.refWidth);
        const QFont f = t.getFont(r.refWidth);
        EXPECT_EQ(f.pixelSize(), r.pixels);
        if (r.pixels < 0) {
            EXPECT_EQ(f.pointSize(), 20);
        }
        EXPECT_TRUE(f.bold());
        EXPECT_TRUE(f.italic());
    }
    AttLine l(nullptr, Qt::red, 4.0f);
    EXPECT_EQ(l.getPen(QSize(500, 100)).widthF(), 2.0);
    EXPECT_EQ(l.getPen(QSize(100, 100)).widthF(), 1.0);
}

TEST(AttributesTest, ExponentInStepsOfThree)
{
    AttExponent e;
    // The end with the larger magnitude decides, whatever its sign: -2.5e7 has the decimal
    // exponent 7, which goes down to 6, and 9.9e-4 has -4, which goes down to -6. From 1e-3 to 999
    // the exponent stays 0, although the step for 1e-3 alone would be -3. Two zeros, which have no
    // logarithm, give 0 too.
    struct Row {
        double min, max;
        int exponent;
    } rows[] = {{0, 0, 0}, {-5, 999, 0}, {0, 1000, 3}, {-2.5e7, 1, 6}, {0, 9.9e-4, -6}, {0, 1e-3, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.max);
        EXPECT_EQ(e.computeExponent(r.min, r.max), r.exponent);
        // The result is also kept in the object, where getExponent finds it while the exponent is
        // automatic.
        EXPECT_EQ(e.getExponent(), r.exponent);
    }
    QSignalSpy spy(&e, &Entity::changed);
    e.computeExponent(0, 1e9); // a result, not a setting
    EXPECT_EQ(spy.count(), 0);
    // The limits 0 and 1e9 give the exponent 9, and the factor is ten to the power of -9.
    EXPECT_EQ(e.getScaleFactor(), 1e-9);
}

TEST(AttributesTest, ColorMapSharesLabelColoursUnlessListeningStopped)
{
    GlobalColorMap shared;
    // Colour maps reach the shared one through this static pointer. a and b are declared after
    // shared and so are destroyed before it.
    GlobalColorMap::instance_ = &shared;
    AttColorMap a;
    EXPECT_EQ(a.getCategories(), QStringList{QStringLiteral("Default")});
    ASSERT_TRUE(modifyText(a, QStringLiteral("label sand color tan")));
    QColor c;
    ASSERT_TRUE(shared.find(QStringLiteral("sand"), &c));
    EXPECT_EQ(c, QColor(QStringLiteral("tan")));
    // Another plot meeting the label takes its colour.
    AttColorMap b;
    // true adds the label when the map lacks it. b has not met "sand" before, so tan can only have
    // come from the shared map.
    EXPECT_EQ(b.getColor(b.indexFromLabelFast(QStringLiteral("sand"), true)), QColor(QStringLiteral("tan")));
    {
        // Sharing is off in both directions for as long as this object lives: a's green and the
        // new label "clay" do not go out, and neither does the "silt" that b adds.
        GlobalColorMap::StopListening stop;
        a.setColor(0, Qt::green);
        ASSERT_TRUE(modifyText(a, QStringLiteral("label clay color red")));
        // "sand" is entry 0 of b, so a new label gets 1; maps still take labels while sharing is
        // stopped.
        EXPECT_EQ(b.indexFromLabelFast(QStringLiteral("silt"), true), 1);
    }
    EXPECT_TRUE(shared.find(QStringLiteral("sand"), &c));
    EXPECT_EQ(c, QColor(QStringLiteral("tan")));
    // A null colour pointer asks only whether the label is known.
    EXPECT_FALSE(shared.find(QStringLiteral("clay"), nullptr));
    EXPECT_FALSE(shared.find(QStringLiteral("silt"), nullptr));
    // Entry 0 of a is green already from the block above; the blue that follows is a real change
    // and has to arrive, which shows that sharing works again once the stop is gone.
    a.setColor(0, Qt::green);
    a.setColor(0, Qt::blue);
    EXPECT_TRUE(shared.find(QStringLiteral("sand"), &c));
    EXPECT_EQ(c, QColor(Qt::blue));
    // Cleared before shared goes out of scope, or the colour maps of later tests would reach a
    // destroyed object.
    GlobalColorMap::instance_ = nullptr;
}

TEST(AttributesTest, ColorMapLabelCapAndCategories)
{
    // The cap is static and holds for every colour map, so the old value is kept and put back
    // after the checks that need a cap of 2.
    const int saved = AttColorMap::maxLabels_;
    AttColorMap::maxLabels_ = 2;
    AttColorMap m;
    // With false the call only looks: an unknown label gives -1 and is not added, which is why "a"
    // gets index 0 in the next line.
    EXPECT_EQ(m.indexFromLabelFast(QStringLiteral("a"), false), -1);
    EXPECT_EQ(m.indexFromLabelFast(QStringLiteral("a"), true), 0);
    EXPECT_EQ(m.indexFromLabelFast(QStringLiteral("b"), true), 1);
    // The map is full, so a new label gives -1 even with true. Labels it already has are still
    // found, as "a" is below.
    EXPECT_EQ(m.indexFromLabelFast(QStringLiteral("c"), true), -1);
    EXPECT_EQ(m.indexFromLabelFast(QStringLiteral("a"), true), 0);
    // The same limit met through the words is an error that names the cap, and the map keeps its
    // two entries.
    EXPECT_TRUE(modifyError(m, QStringLiteral("label c color red")).contains(QStringLiteral("2 labels")));
    EXPECT_EQ(m.size(), 2);
    AttColorMap::maxLabels_ = saved;

    // Each category has entries of its own: "Groups" starts empty, and going back to "Default"
    // finds the two labels again.
    m.setCategory(QStringLiteral("Groups"), false);
    EXPECT_EQ(m.size(), 0);
    m.setCategory(QStringLiteral("Default"), false);
    EXPECT_EQ(m.size(), 2);
    ASSERT_TRUE(modifyText(m, QStringLiteral("reset")));
    EXPECT_EQ(m.size(), 0);
    // The reset took the entries but left the names of the categories.
    EXPECT_EQ(m.getCategories(), (QStringList{QStringLiteral("Default"), QStringLiteral("Groups")}));
}

TEST(AttributesTest, RecordsOutOfRangeAreBroughtIntoRange)
{
    // Hand-edited settings: the values the words would refuse come back within the ranges the
    // controls keep, never as a setting the words cannot write back.
    QTemporaryDir dir;
    QSettings s(dir.filePath(QStringLiteral("a.ini")), QSettings::IniFormat);
    // A key is the name handed to load, a slash and the setting, so "T/Size" is the size of the
    // attribute loaded from "T".
    const struct {
        const char* key;
        const char* value;
    } written[] = {{"T/Size", "2000"}, {"T/Style", "9"}, {"L/Width", "0"}, {"P/WireframeTransparency", "-5"},
                   {"S/Scale", "-1"}, {"G/Slot", ""}, {"A/Ticks", "1000"}};
    for (const auto& w : written)
        s.setValue(QLatin1String(w.key), QString::fromLatin1(w.value));
    AttText t;
    t.load(QStringLiteral("T"), s);
    EXPECT_EQ(t.getSize(), AttText::maxSize_);
    // A number beyond the known styles ends at bold italic, so that a word exists to write it
    // back.
    EXPECT_EQ(t.getStyle(), AttText::BoldItalicStyle);
    AttLine l;
    l.load(QStringLiteral("L"), s);
    EXPECT_EQ(l.getWidth(), 1.0f);
    AttPolygons p;
    p.load(QStringLiteral("P"), s);
    EXPECT_EQ(p.getWireframeTransparency(), 0);
    AttScale sc;
    sc.load(QStringLiteral("S"), s);
    // A scale has to be above zero, and -1 has no nearest allowed value to move to, so 1.0 takes
    // its place.
    EXPECT_EQ(sc.getScale(), 1.0);
    AttGroupSlot g;
    // Named first, so that "any" below has to come from the empty record and not from the state of
    // a fresh object.
    g.setSlotName(QStringLiteral("x"));
    g.load(QStringLiteral("G"), s);
    EXPECT_TRUE(g.getAny());
    AttAxis a;
    a.load(QStringLiteral("A"), s);
    EXPECT_EQ(a.getTicks(), AttAxis::maxTicks_);
    // What was loaded reads back through the words.
    AttText back;
    // A switch with a value out of range would make modify raise, and the exception would fail the
    // test.
    ASSERT_TRUE(modifyText(back, t.getCommandSwitches().join(QLatin1Char(' '))));
    AttAxis axisBack;
    ASSERT_TRUE(modifyText(axisBack, a.getCommandSwitches().join(QLatin1Char(' '))));
    AttLine lineBack;
    ASSERT_TRUE(modifyText(lineBack, l.getCommandSwitches().join(QLatin1Char(' '))));
}

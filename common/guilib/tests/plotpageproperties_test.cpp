// The plot page properties, offscreen with the settings redirected: each setter's stored value
// and signal sequence (the movie index rule among them), clear keeping the movie settings,
// guideline flag and name, the archive record (order, round trip, skipped and restored
// values), the settings keys and values, and the panels with their bindings.
#include "guilib/src/plotpageproperties.h"

#include "guilib/src/legend.h"
#include "guilib/tests/archiverecord.h"
#include "guilib/tests/signallog.h"

#include "shared/src/archivebuffer.h"
#include "shared/tests/testsettings.h"
#include "viewframe/src/attributewidget.h"
#include "viewframe/tests/widgetsuite.h"

#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpinBox>

#include "guilib/tests/qstringprint.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

using namespace kelvorxd;
using guitest::Record;
using guitest::topLabels;
using P = PlotPageProperties;

namespace {

// gtest builds a new fixture object for each test, so settings_ lives exactly as long as one test.
// It has to be a member and not a local, because the Settings test opens the application's own
// QSettings through the argumentless store() and load().
class PlotPagePropertiesTest : public viewframetest::WidgetSuite {
protected:
    shared::test::SettingsRedirect settings_;
};

// Entries land in the log in emission order, in the form name(argument). The names given here are
// therefore the vocabulary of the expected lists in the tests below, and renaming one breaks those
// lists. Call it after the object is in its starting state, as whatever is emitted later counts as
// a result.
void followAll(guitest::SignalLog& log, P* p)
{
    DisplayProperties* d = p;
    log.follow(d, &DisplayProperties::changed, "changed");
    log.follow(d, &DisplayProperties::activeChanged, "activeChanged");
    log.follow(d, &DisplayProperties::backgroundChanged, "backgroundChanged");
    log.follow(d, &DisplayProperties::autoUpdateChanged, "autoUpdateChanged");
    log.follow(p, &P::movieChanged, "movieChanged");
    log.follow(p, &P::nextMovieIndexChanged, "nextMovieIndexChanged");
    log.follow(p, &P::targetChanged, "targetChanged");
    log.follow(p, &P::plotNameChanged, "plotNameChanged");
}

// Every value, as one text: movie flag, index, guideline flag, name, then the titles' and the
// legend's words.
QString state(const P& p)
{
    // Each arg() fills the lowest numbered place left, so the calls must keep the order of the
    // places, and a name that itself held a mark such as %5 would be filled by a later call. The
    // outline, the background and auto update are not part of the text; equal states say nothing
    // about them.
    return QStringLiteral("movie %1 index %2 target %3 name '%4' job [%5] view [%6] legend [%7]")
        .arg(p.getMovie())
        .arg(p.getNextMovieIndex())
        .arg(p.getTarget())
        .arg(QString::fromStdString(p.getName()))
        .arg(p.getJobTitle()->getCommandSwitches().join(' '))
        .arg(p.getViewTitle()->getCommandSwitches().join(' '))
        .arg(p.getLegend()->getCommandSwitches().join(' '));
}

// Changes every value of p away from a fresh object's.
void changeAll(P& p)
{
    // Each value set here must differ from the default that FreshAndCleared checks: index 77
    // against 1, size 20 against 12, red against black, a hidden legend against a shown one. A
    // value equal to its default would let a restore, load or clear that forgets it pass
    // unnoticed.
    p.setMovie(true);
    p.setNextMovieIndex(77);
    p.setTarget(true);
    p.setName("Plot07");
    p.getJobTitle()->setBool(true);
    p.getJobTitle()->setSize(20);
    p.getViewTitle()->setText("Stresses");
    p.getViewTitle()->setColor(Qt::red);
    p.getLegend()->setShow(false);
}

} // namespace

TEST_F(PlotPagePropertiesTest, SettersStoreAndSignal)
{
    // Each row has a change, the exact signals it must cause and a check of the result. The index
    // rows pin one rule: negative values become 0, others keep their remainder by 10000, so 12345
    // gives 2345, 10000 gives 0 and INT_MAX (2147483647) gives 3647. The comparison with the held
    // value comes after that step: 20001 becomes 1, which a fresh object already holds, so nothing
    // is signalled.
    const struct {
        const char* name;
        std::function<void(P&)> set;
        QStringList signals;
        std::function<bool(const P&)> stored;
    } cases[] = {
        {"movie unchanged",
         [](P& p) { p.setMovie(false); },
         {},
         [](const P& p) { return !p.getMovie(); }},
        {"movie",
         [](P& p) { p.setMovie(true); },
         {"movieChanged(true)", "changed()"},
         [](const P& p) { return p.getMovie(); }},
        {"target unchanged",
         [](P& p) { p.setTarget(false); },
         {},
         [](const P& p) { return !p.getTarget(); }},
        {"target",
         [](P& p) { p.setTarget(true); },
         {"targetChanged(true)", "changed()"},
         [](const P& p) { return p.getTarget(); }},
        {"index unchanged",
         [](P& p) { p.setNextMovieIndex(1); },
         {},
         [](const P& p) { return p.getNextMovieIndex() == 1; }},
        {"index, no changed()",
         [](P& p) { p.setNextMovieIndex(9999); },
         {"nextMovieIndexChanged(9999)"},
         [](const P& p) { return p.getNextMovieIndex() == 9999; }},
        {"negative index",
         [](P& p) { p.setNextMovieIndex(-5); },
         {"nextMovieIndexChanged(0)"},
         [](const P& p) { return p.getNextMovieIndex() == 0; }},
        {"large index",
         [](P& p) { p.setNextMovieIndex(12345); },
         {"nextMovieIndexChanged(2345)"},
         [](const P& p) { return p.getNextMovieIndex() == 2345; }},
        {"index wraps to 0",
         [](P& p) { p.setNextMovieIndex(10000); },
         {"nextMovieIndexChanged(0)"},
         [](const P& p) { return p.getNextMovieIndex() == 0; }},
        {"index wraps to the one held",
         [](P& p) { p.setNextMovieIndex(20001); },
         {},
         [](const P& p) { return p.getNextMovieIndex() == 1; }},
        {"largest index",
         [](P& p) { p.setNextMovieIndex(INT_MAX); },
         {"nextMovieIndexChanged(3647)"},
         [](const P& p) { return p.getNextMovieIndex() == 3647; }},
        {"name unchanged",
         [](P& p) { p.setName(""); },
         {},
         [](const P& p) { return p.getName().empty(); }},
        {"name, no changed()",
         [](P& p) { p.setName("Plot01"); },
         {"plotNameChanged(Plot01)"},
         [](const P& p) { return p.getName() == "Plot01"; }},
        {"a title",
         [](P& p) { p.getViewTitle()->setText("Zones"); },
         {"changed()"},
         [](const P& p) { return p.getViewTitle()->getText() == "Zones"; }},
        {"the legend",
         [](P& p) { p.getLegend()->setShow(false); },
         {"changed()"},
         [](const P& p) { return !p.getLegend()->isActive(); }},
        {"the outline",
         [](P& p) { p.getOutline()->setWidth(3); },
         {"changed()"},
         [](const P& p) { return p.getOutline()->getWidth() == 3; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object per row, since the "unchanged" rows count on the defaults (index 1, empty
        // name, both flags off) and must not see what an earlier row set.
        P p(nullptr, false);
        guitest::SignalLog log;
        followAll(log, &p);
        c.set(p);
        // The whole list is compared, so an extra, missing or reordered signal fails. The specific
        // signal comes before the general changed(). The index and the name send no changed(), so
        // a listener that needs them must follow their own signals.
        EXPECT_EQ(log.take(), c.signals);
        EXPECT_TRUE(c.stored(p));
    }
}

TEST_F(PlotPagePropertiesTest, FreshAndCleared)
{
    P fresh(nullptr, false);
    // The titles are read through a const pointer, which also checks that the const getters hand
    // out const titles.
    const P* constFresh = &fresh;
    const AttText* job = constFresh->getJobTitle();
    const AttText* view = constFresh->getViewTitle();
    const struct {
        const char* name;
        const AttText* title;
        bool usesText;
        QString text;
    } titles[] = {{"job", job, false, ""}, {"view", view, true, "Plot Title"}};
    // The two titles share font, size, colour and an unset flag. They differ in the text: the job
    // title does not use one and holds an empty string, while the view title uses one and starts
    // as "Plot Title".
    for (const auto& t : titles) {
        SCOPED_TRACE(t.name);
        EXPECT_EQ(t.title->getUsesText(), t.usesText);
        EXPECT_TRUE(t.title->getUsesBool());
        EXPECT_FALSE(t.title->getBool());
        EXPECT_EQ(t.title->getText(), t.text);
        EXPECT_EQ(t.title->getSize(), 12);
        EXPECT_EQ(t.title->getFamily(), "Arial");
        EXPECT_EQ(t.title->getStyle(), AttText::NormalStyle);
        EXPECT_EQ(t.title->getColor(), QColor(Qt::black));
    }
    EXPECT_FALSE(fresh.getMovie());
    EXPECT_EQ(fresh.getNextMovieIndex(), 1);
    EXPECT_FALSE(fresh.getTarget());
    EXPECT_TRUE(fresh.getName().empty());
    ASSERT_NE(fresh.getLegend(), nullptr);
    // As the legend's QObject parent, the properties object also ends the legend's life, so a
    // pointer from getLegend() must not be kept beyond it.
    EXPECT_EQ(fresh.getLegend()->parent(), &fresh);

    P p(nullptr, false);
    changeAll(p);
    p.clear();
    // The expected object is a fresh one with just the four values that clear() keeps: both flags,
    // the index and the name. One comparison thus proves two things, that these four survive and
    // that the titles and the legend are back at their defaults.
    P expected(nullptr, false);
    expected.setMovie(true);
    expected.setNextMovieIndex(77);
    expected.setTarget(true);
    expected.setName("Plot07");
    EXPECT_EQ(state(p), state(expected));
}

TEST_F(PlotPagePropertiesTest, TheDefaultsInstance)
{
    // The static pointer must be null on entry, so no earlier test may leave an object built with
    // true alive.
    EXPECT_EQ(P::default_, nullptr);
    {
        P def(nullptr, true);
        EXPECT_EQ(P::default_, &def);
        // An object built with false must leave the registered pointer alone, both when it is
        // built and when it goes. It is destroyed before def here, and the check after the block
        // sees the pointer cleared once both are gone.
        P page(nullptr, false);
        EXPECT_EQ(P::default_, &def);
    }
    EXPECT_EQ(P::default_, nullptr);
}

TEST_F(PlotPagePropertiesTest, ArchiveRecord)
{
    P p(nullptr, false);
    changeAll(p);
    const QByteArray bytes = kelvor::saveToBuffer(p);
    const QStringList labels = topLabels(bytes);
    // The labels are compared as an ordered list, so moving a save within the record fails here.
    // The name has no label of its own, which is why the restore below has to set it by hand.
    const QStringList own{"Legend", "Movie", "NextMovieIndex", "JobTitle", "ViewTitle", "Target"};
    const DisplayProperties base(nullptr, false);
    // The base's labels come from a real base object and not from a fixed list, so a label added
    // to the base record needs no edit in this test.
    const QStringList baseLabels = topLabels(kelvor::saveToBuffer(base));
    EXPECT_EQ(labels, baseLabels + own);

    // Into a fresh object: equal values, the name excepted; signals for what differs.
    P fresh(nullptr, false);
    guitest::SignalLog log;
    followAll(log, &fresh);
    ASSERT_TRUE(kelvor::restoreFromBuffer(bytes, fresh, false));
    // Without this line the states would differ in the name alone, since the record does not carry
    // it. It also causes the one plotNameChanged counted below.
    fresh.setName("Plot07");
    EXPECT_EQ(state(fresh), state(p));
    const QStringList signalsSeen = log.take();
    // Single signals are counted here instead of comparing the full sequence, because the titles,
    // the legend and the base values may add changed() entries of their own. A count of 1 still
    // catches a value that is set twice, for instance first to its default and then to the stored
    // one.
    for (const char* s : {"movieChanged(true)", "nextMovieIndexChanged(77)", "targetChanged(true)",
                          "plotNameChanged(Plot07)"})
        EXPECT_EQ(signalsSeen.count(s), 1) << s;
    // Again: nothing differs, nothing is signalled.
    ASSERT_TRUE(kelvor::restoreFromBuffer(bytes, fresh, false));
    // The second restore meets equal values throughout and must stay silent. Restoring thus has to
    // compare before it signals, as the setters do.
    EXPECT_EQ(log.take(), QStringList{});
}

TEST_F(PlotPagePropertiesTest, RestoredValues)
{
    // Each record is written by hand and holds just the labels its row saves, so all else must
    // stay at the fresh object's values. Stored indices obey the setter's rule: -3 gives 0, 12345
    // gives 2345 and 30000 gives 0.
    const struct {
        const char* name;
        std::function<void(kelvor::Archive2&)> write;
        int index;
        bool movie;
    } cases[] = {
        {"negative index", [](kelvor::Archive2& a) { a.save("NextMovieIndex", int32_t(-3)); }, 0,
         false},
        {"large index", [](kelvor::Archive2& a) { a.save("NextMovieIndex", int32_t(12345)); }, 2345,
         false},
        {"index wrapping", [](kelvor::Archive2& a) { a.save("NextMovieIndex", int32_t(30000)); }, 0,
         false},
        {"unknown labels skipped",
         [](kelvor::Archive2& a) {
             // "Name" is a label the page does not know, so the plot name must stay empty. "Movie"
             // is saved last on purpose: it is read properly only if the reader steps over the two
             // unknown values and goes on.
             a.save("Name", QString("Other"));
             a.save("Colour", int32_t(4));
             a.save("Movie", true);
         },
         1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        P p(nullptr, false);
        guitest::SignalLog log;
        followAll(log, &p);
        ASSERT_TRUE(kelvor::restoreFromBuffer(kelvor::saveToBuffer(Record{c.write}), p, false));
        EXPECT_EQ(p.getNextMovieIndex(), c.index);
        EXPECT_EQ(p.getMovie(), c.movie);
        EXPECT_TRUE(p.getName().empty());
        // No row may signal index 1. A restore that first reset the index to its default would
        // show up here, and the row without an index must leave the held 1 alone.
        EXPECT_EQ(log.take().count("nextMovieIndexChanged(1)"), 0);
    }
}

TEST_F(PlotPagePropertiesTest, Settings)
{
    // The blocks below share one file. The first reads it before anything has been written, so
    // each key is missing; the later ones write it and read it back.
    QTemporaryDir dir;
    const QString file = dir.filePath("plot.ini");
    {
        // No keys: movie off, index 1, guidelines off, whatever was set before.
        QSettings empty(file, QSettings::IniFormat);
        P p(nullptr, true);
        // The values are moved off their defaults first. Otherwise a load that ignores missing
        // keys would pass as well, although the rule is that a missing key resets its value.
        p.setMovie(true);
        p.setNextMovieIndex(5);
        p.setTarget(true);
        guitest::SignalLog log;
        followAll(log, &p);
        p.load(empty, "PlotPage");
        EXPECT_FALSE(p.getMovie());
        EXPECT_EQ(p.getNextMovieIndex(), 1);
        EXPECT_FALSE(p.getTarget());
        // The order shows that loading sets movie, index and guideline flag in turn, with the same
        // signals as their setters. The titles and the legend were at their defaults already and
        // add nothing.
        EXPECT_EQ(log.take(),
                  (QStringList{"movieChanged(false)", "changed()", "nextMovieIndexChanged(1)",
                               "targetChanged(false)", "changed()"}));
    }
    P p(nullptr, true);
    changeAll(p);
    // The settings hold no key for the name, so it is emptied here. With "Plot07" still set, the
    // comparison with the loaded object would fail.
    p.setName(QString());
    {
        // The block ends the writer before the next QSettings opens the same file, and its
        // destructor writes out pending changes.
        QSettings s(file, QSettings::IniFormat);
        p.store(s, "PlotPage");
    }
    {
        QSettings s(file, QSettings::IniFormat);
        P fresh(nullptr, true);
        fresh.load(s, "PlotPage");
        EXPECT_EQ(state(fresh), state(p));
    }

    // The keys: the base's, the legend's, then the Part of the page's own.
    const auto keysOf = [](QSettings& s) {
        // The group must be closed again by endGroup(), because s is used afterwards with full
        // paths such as "PlotPage/next movie index". Child groups get a trailing slash to tell
        // them from plain keys: "job title/" is a group, "movie" a value.
        s.beginGroup("PlotPage");
        QStringList keys = s.childKeys();
        for (const QString& g : s.childGroups())
            keys << g + "/";
        s.endGroup();
        return keys;
    };
    QSettings s(file, QSettings::IniFormat);
    EXPECT_EQ(s.childGroups(), QStringList{"PlotPage"});
    QStringList keys = keysOf(s);
    QTemporaryDir otherDir;
    QSettings other(otherDir.filePath("other.ini"), QSettings::IniFormat);
    // The base and a lone legend are stored in a second file under the same group name, to learn
    // which keys are theirs. base.store() takes the group name as an argument, while
    // legend.store() writes into the current group and needs beginGroup() around it.
    const DisplayProperties base(nullptr, true);
    base.store(other, "PlotPage");
    Legend legend(nullptr, nullptr, false);
    other.beginGroup("PlotPage");
    legend.store(other);
    other.endGroup();
    // removeOne() returns false if the page did not store a key that the base or the legend
    // stores. What is left over afterwards must be the page's own keys.
    for (const QString& k : keysOf(other))
        EXPECT_TRUE(keys.removeOne(k)) << k.toStdString();
    // The keys were gathered as values first and groups second, so they are sorted to match the
    // alphabetical list below.
    keys.sort();
    EXPECT_EQ(keys,
              (QStringList{"job title/", "movie", "next movie index", "target", "view title/"}));

    // Loaded indices follow the setter's rule; a damaged one gives the default.
    const struct {
        // Out of range numbers are brought into range, 12345 to 2345, -8 to 0 and 10000 to 0,
        // whereas text that is no number gives the default index 1 and not 0.
        QVariant stored;
        int index;
    } indices[] = {{12345, 2345}, {-8, 0}, {10000, 0}, {"many", 1}};
    for (const auto& i : indices) {
        s.setValue("PlotPage/next movie index", i.stored);
        P q(nullptr, true);
        // Index 40 is neither the default nor an expected result, so the 1 expected for the
        // damaged value must come from load() and not from the object's first state.
        q.setNextMovieIndex(40);
        q.load(s, "PlotPage");
        EXPECT_EQ(q.getNextMovieIndex(), i.index) << i.stored.toString().toStdString();
    }

    // The application's settings, group "PlotPage".
    p.store();
    // QSettings without arguments opens the application's settings, the same place the
    // argumentless store() has just written to. The loop above changed the file and its own
    // objects but not p, so index 77 still holds.
    QSettings app;
    EXPECT_TRUE(app.value("PlotPage/movie").toBool());
    EXPECT_EQ(app.value("PlotPage/next movie index").toInt(), 77);
    P loaded(nullptr, true);
    loaded.load();
    EXPECT_EQ(state(loaded), state(p));
}

TEST_F(PlotPagePropertiesTest, Panels)
{
    QWidget host;
    P p(nullptr, true);
    const DisplayProperties base(nullptr, true);
    QStringList baseTitles;
    for (AttributeWidget* w : const_cast<DisplayProperties&>(base).addControls(&host, true))
        baseTitles << w->getTitle();
    const auto titlesOf = [](const QList<AttributeWidget*>& panels) {
        QStringList out;
        for (AttributeWidget* w : panels)
            out << w->getTitle();
        return out;
    };
    // The second argument decides on the legend panel: false leaves it out, true appends it at the
    // end. In both cases the base's panels come first.
    EXPECT_EQ(titlesOf(p.addControls(&host, false)),
              baseTitles + QStringList({"Job Title", "Plot Title", "Target", "Movie"}));
    const QList<AttributeWidget*> panels = p.addControls(&host, true);
    const QStringList titles = titlesOf(panels);
    ASSERT_EQ(titles,
              baseTitles + QStringList({"Job Title", "Plot Title", "Target", "Movie", "Legend"}));
    // indexOf() gives -1 for an unknown title, which is no valid position in panels. The ASSERT on
    // the title list above makes these lookups valid, so a new title used here must also be listed
    // there.
    const auto panel = [&](const char* title) { return panels[titles.indexOf(title)]; };

    // The view title's one text box, at the end of its panel.
    AttributeWidget* view = panel("Plot Title");
    int boxes = 0;
    QLineEdit* box = nullptr;
    // All tools are walked instead of stopping at the first hit, so that a second text box would
    // be counted.
    for (int t = 0; t < view->toolCount(); ++t)
        if (auto* e = qobject_cast<QLineEdit*>(view->getTool(t))) {
            ++boxes;
            box = e;
        }
    EXPECT_EQ(boxes, 1);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(view->getTool(view->toolCount() - 1), box);
    EXPECT_EQ(box->text(), "Plot Title");
    EXPECT_TRUE(p.getViewTitle()->getUsesText());
    p.getViewTitle()->setText("Velocities");
    EXPECT_EQ(box->text(), "Velocities");
    box->setText("Forces");
    // QLineEdit::setText() does not emit editingFinished, which otherwise comes with Return or the
    // loss of focus. It is emitted by hand here, and the title takes the text from it.
    Q_EMIT box->editingFinished();
    EXPECT_EQ(p.getViewTitle()->getText(), "Forces");

    AttributeWidget* target = panel("Target");
    // The binding is tried in both directions, from the check box to the property and then from
    // the property back to the box.
    target->lastBool()->setChecked(true);
    EXPECT_TRUE(p.getTarget());
    p.setTarget(false);
    EXPECT_FALSE(target->lastBool()->isChecked());

    // The index and its label follow the movie box.
    AttributeWidget* movie = panel("Movie");
    QSpinBox* index = movie->lastInt();
    ASSERT_NE(index, nullptr);
    // The spin box spans the same 0 to 9999 that the setter allows, so it can show each index the
    // property can hold without clipping it.
    EXPECT_EQ(index->minimum(), 0);
    EXPECT_EQ(index->maximum(), 9999);
    EXPECT_EQ(index->toolTip(), "Next Movie File Index");
    QLabel* label = nullptr;
    for (int t = 0; t < movie->toolCount(); ++t)
        if (auto* l = qobject_cast<QLabel*>(movie->getTool(t)))
            label = l;
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), " Index : ");
    EXPECT_EQ(label->toolTip(), "Next Movie File Index");
    // The movie flag is off in a new object, so the index and its label must start disabled,
    // before any signal has been sent.
    EXPECT_FALSE(index->isEnabled());
    EXPECT_FALSE(label->isEnabled());
    // The flag is changed on the object and not through the box, which shows that the enabled
    // state follows the property, whoever sets it.
    p.setMovie(true);
    EXPECT_TRUE(movie->lastBool()->isChecked());
    EXPECT_TRUE(index->isEnabled());
    EXPECT_TRUE(label->isEnabled());
    index->setValue(250);
    EXPECT_EQ(p.getNextMovieIndex(), 250);
    p.setNextMovieIndex(12);
    EXPECT_EQ(index->value(), 12);

    AttributeWidget* legend = panel("Legend");
    EXPECT_TRUE(legend->lastBool()->isChecked());
    legend->lastBool()->setChecked(false);
    EXPECT_FALSE(p.getLegend()->isActive());
    p.getLegend()->setShow(true);
    EXPECT_TRUE(legend->lastBool()->isChecked());
    EXPECT_FALSE(legend->getContentWidgets().isEmpty());
    // The legend's controls can also be requested by themselves, apart from the full list of
    // panels.
    EXPECT_FALSE(p.addLegendControls(&host, true).isEmpty());
}

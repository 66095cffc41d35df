// The editor's highlight settings, offscreen with the settings redirected: defaults and the
// settings file, which signals each change gives (copy, switches, backgrounds), and the runtime
// found once an engine program appears.
#include "guilib/src/highlightinfo.h"

#include "guihost/src/fakeprogram.h"

#include "guiengine/src/guiprogram.h"
#include "guilib/src/editormodule.h"
#include "guilib/src/kelvorapplication.h"
#include "tavi/interface/imain.h"
#include "viewgrund/tests/suiteapplication.h"

#include <QtCore/QSettings>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace kelvorxd;
using namespace kelvorxd::test;

namespace {

// A runtime that knows one intrinsic.
class FakeMain final : public tavi::IMain {
public:
    // No character is an operator to this runtime, as the tests here look at the library lookup
    // alone.
    bool isOperator(char) const override { return false; }
    tavi::LibraryData getLibraryData(const IString& name, bool exact) const override
    {
        // The method is const, hence the mutable member. Recording the flag lets a test see how
        // HighlightInfo asked, not just what it got back.
        lastExact_ = exact;
        tavi::LibraryData data;
        if (QString(name) == QLatin1String("math.sin"))
            data.name_ = IString("math.sin");
        // For an unknown name the data goes back as constructed, and its name reads as empty,
        // which the tests take as "not found".
        return data;
    }
    std::vector<GlobalSymbol> getPublicGlobals() const override { return {}; }
    // Starts as true so that a later false can only come from a lookup that passed exact as false.
    mutable bool lastExact_ = true;
};

class HighlightInfoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite_.start("highlightinfo_test"); }
    static void TearDownTestSuite() { suite_.stop(); }
    // Empties the settings before each test, so that no test reads what an earlier one stored. The
    // default QSettings object depends on the application set up by suite_, which is started
    // before the first test.
    void SetUp() override { QSettings().clear(); }

    // Every signal of info, by name, in the order they arrive.
    struct Recorder {
        // Starting at methodOffset() takes the signals the class itself declares and skips
        // inherited ones such as QObject::destroyed. The spies count from here on, so changes made
        // before the recorder exists are not seen.
        explicit Recorder(HighlightInfo* info)
        {
            const QMetaObject* meta = info->metaObject();
            for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
                const QMetaMethod m = meta->method(i);
                if (m.methodType() != QMetaMethod::Signal)
                    continue;
                // QSignalSpy expects the form the SIGNAL() macro produces, which is the signature
                // with a "2" in front.
                spies_.push_back(std::make_unique<QSignalSpy>(info, ("2" + m.methodSignature())
                                                                        .constData()));
                // Appended together with the spy, so that names_ and spies_ stay parallel; count()
                // pairs them by index.
                names_ << QString::fromLatin1(m.name());
            }
        }
        int count(const QString& name) const
        {
            // Adds up over every spy of that name, so overloads of one signal count together. An
            // unknown name gives 0.
            int n = 0;
            for (size_t i = 0; i < spies_.size(); ++i)
                if (names_[int(i)] == name)
                    n += spies_[i]->count();
            return n;
        }
        int total() const
        {
            int n = 0;
            for (const auto& s : spies_)
                n += s->count();
            return n;
        }
        std::vector<std::unique_ptr<QSignalSpy>> spies_;
        QStringList names_;
    };

    static inline guitest::SuiteApplication<KelvorApplication> suite_;
};

TEST_F(HighlightInfoTest, DefaultsAndTheSettingsFile)
{
    HighlightInfo info;
    EXPECT_EQ(info.getFontFamily(), QStringLiteral("Consolas"));
    EXPECT_EQ(info.getFontSize(), 10);
    EXPECT_EQ(info.getPythonBackground(), QColor(245, 245, 245));
    EXPECT_EQ(info.getErrorBackground(), QColor(255, 102, 128));
    EXPECT_EQ(info.getFormatNames().size(), HighlightInfo::formatCount);
    EXPECT_EQ(info.getFormatNames()[5], QStringLiteral("Pause | Stop | Return | Quit"));
    // A sample of the default formats. None is italic, and each carries the editor's font family.
    const struct {
        int format;
        QColor foreground;
        bool bold;
    } looks[] = {
        {HighlightInfo::CommandWordFormat, Qt::black, true},
        {HighlightInfo::SingleLineCommentFormat, Qt::gray, false},
        {HighlightInfo::PauseStopReturnQuitFormat, Qt::red, true},
        {HighlightInfo::CycleSolveFormat, QColor(32, 178, 170), true},
        {HighlightInfo::ContinueLineFormat, Qt::darkGreen, false},
        {HighlightInfo::TaviIntrinsicFormat, QColor(148, 0, 211), true},
        {HighlightInfo::TaviSymbolFormat, QColor(238, 130, 238), false},
        {HighlightInfo::FloatFormat, Qt::blue, false},
        {HighlightInfo::SplitOperatorFormat, QColor(255, 165, 0), true},
    };
    for (const auto& l : looks) {
        SCOPED_TRACE(l.format);
        EXPECT_EQ(info.getFormatForeground(l.format), l.foreground);
        EXPECT_EQ(info.getFormatBold(l.format), l.bold);
        EXPECT_FALSE(info.getFormatItalic(l.format));
        EXPECT_EQ(info.getFormat(l.format).font().family(), QStringLiteral("Consolas"));
    }

    // A fresh file: every format takes the white default background.
    info.setFormatBackground(3, Qt::yellow);
    // The settings are empty here and format 3 has just been made yellow, so white afterwards
    // shows that load() replaces what the object held.
    info.load();
    for (int f = 0; f < HighlightInfo::formatCount; ++f)
        EXPECT_EQ(info.getFormatBackground(f), QColor(Qt::white)) << f;

    // Values that differ from the defaults, for instance size 13 against 10, so that reading them
    // back proves they went through the settings.
    info.setFormatItalic(4, true);
    info.setFontSize(13);
    info.setHeaderText(QStringLiteral("; header"));
    info.setWordWrapEnabled(true);
    info.setFormatForeground(7, QColor(1, 2, 3));
    info.store();
    {
        // The inner block ends the life of this QSettings object, which writes out its changes,
        // before another HighlightInfo loads.
        QSettings settings;
        settings.beginGroup(QStringLiteral("editor"));
        // childKeys() counts the keys directly in the current group and not those in its
        // subgroups, so the 12 do not include the 5 keys of each of the 18 groups.
        EXPECT_EQ(settings.childKeys().size(), 12);
        const QStringList groups = settings.childGroups();
        EXPECT_EQ(groups.size(), 18);
        for (const QString& g : groups) {
            settings.beginGroup(g);
            EXPECT_EQ(settings.childKeys().size(), 5) << g.toStdString();
            // Has to pair with beginGroup(). Otherwise the next group would be looked up inside
            // this one, and the colour written after the loop would end up in the wrong place.
            settings.endGroup();
        }
        // A colour kept as a name still reads back as a colour.
        settings.setValue(QStringLiteral("error background"), QStringLiteral("#00ff00"));
    }

    HighlightInfo back;
    back.load();
    EXPECT_EQ(back.getFontSize(), 13);
    // The size is one shared setting, yet loading it must also reach the font held by each format.
    EXPECT_EQ(back.getFormat(0).font().pointSize(), 13);
    EXPECT_TRUE(back.getFormatItalic(4));
    EXPECT_EQ(back.getFormatForeground(7), QColor(1, 2, 3));
    EXPECT_EQ(back.getHeaderText(), QStringLiteral("; header"));
    EXPECT_TRUE(back.getWordWrapEnabled());
    EXPECT_EQ(back.getErrorBackground(), QColor(0, 255, 0));
}

TEST_F(HighlightInfoTest, SignalsOfEachChange)
{
    HighlightInfo info;
    HighlightInfo other;
    // Four settings of different kinds are changed, so that copy() has several values to carry
    // over while it announces them once.
    other.setFontFamily(QStringLiteral("Courier"));
    other.setFormatBold(2, true);
    other.setCodeFoldingEnabled(false);
    other.setTabSize(8);

    {
        Recorder rec(&info);
        info.copy(&other);
        EXPECT_EQ(rec.count(QStringLiteral("anythingChanged")), 1);
        // A total of 1 rules out specific signals: a copy is announced by anythingChanged alone,
        // even though the font family, a bold flag, folding and the tab size all changed.
        EXPECT_EQ(rec.total(), 1);
        EXPECT_EQ(info.getFontFamily(), QStringLiteral("Courier"));
        EXPECT_TRUE(info.getFormatBold(2));
        EXPECT_FALSE(info.getCodeFoldingEnabled());
        EXPECT_EQ(info.getTabSize(), 8);
    }

    // Each change: its own signal count, and anythingChanged after each specific one.
    const struct {
        const char* what;
        std::function<void()> change;
        const char* signal;
        int count;
    } changes[] = {
        {"line numbers unchanged", [&] { info.setLineNumbersVisible(true); }, "", 0},
        {"line numbers off", [&] { info.setLineNumbersVisible(false); },
         "lineNumbersVisibleChanged", 1},
        {"same python background",
         [&] { info.setPythonBackground(info.getPythonBackground()); },
         "pythonBackgroundChanged", 1},
        {"tab size", [&] { info.setTabSize(2); }, "", 0},
        {"font size", [&] { info.setFontSize(11); }, "fontSizeChanged", 1},
        {"underline", [&] { info.setFormatUnderlined(5, true); }, "underlinedChanged", 1},
        {"foreground", [&] { info.setFormatForeground(5, Qt::cyan); }, "foregroundChanged", 1},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        // A new recorder for each row starts its counts at 0.
        Recorder rec(&info);
        c.change();
        // Twice the count, because each specific signal comes with one anythingChanged: 2 for a
        // row that signals once, 0 for a silent one.
        EXPECT_EQ(rec.total(), 2 * c.count);
        EXPECT_EQ(rec.count(QStringLiteral("anythingChanged")), c.count);
        if (c.count) {
            EXPECT_EQ(rec.count(QString::fromLatin1(c.signal)), c.count);
        }
    }

    // The default background overwrites every per-format background.
    info.setFormatBackground(9, Qt::yellow);
    info.setDefaultBackground(Qt::black);
    EXPECT_EQ(info.getFormatBackground(9), QColor(Qt::black));
}

TEST_F(HighlightInfoTest, RuntimeFoundOnceTheProgramAppears)
{
    HighlightInfo info;
    // Asking before a program exists gives null and an empty result, and this failure must not be
    // remembered, as the same object finds the runtime later.
    EXPECT_EQ(info.tavi(), nullptr);
    EXPECT_TRUE(QString(info.getLibraryData(QStringLiteral("math.sin")).name_).isEmpty());

    FakeProgram program;
    FakeMain runtime;
    // The inner cast comes first so that the void pointer holds the address of the IMain part. A
    // void pointer may only be cast back to the type it was made from.
    program.registerInterface(QStringLiteral("N4tavi5IMainE"),
                              static_cast<void*>(static_cast<tavi::IMain*>(&runtime)), true);
    GuiProgram::global_->setProgram(&program);
    EXPECT_EQ(QString(info.getLibraryData(QStringLiteral("math.sin")).name_),
              QStringLiteral("math.sin"));
    // The flag started as true, so false shows that HighlightInfo asks for an inexact match.
    EXPECT_FALSE(runtime.lastExact_);
    EXPECT_EQ(info.tavi(), &runtime);
    EXPECT_TRUE(QString(info.getLibraryData(QStringLiteral("nothing")).name_).isEmpty());
    // Also takes the global pointer off the local program before that goes out of scope.
    GuiProgram::global_->setProgram(nullptr);
    // Once found, the runtime is kept.
    EXPECT_EQ(info.tavi(), &runtime);
}

TEST_F(HighlightInfoTest, TheEditorModuleLoadsAndStoresTheSharedSettings)
{
    {
        EditorModule module;
        ASSERT_EQ(EditorModule::instance(), &module);
        EXPECT_EQ(module.getPluginName(), QStringLiteral("Editor"));
        EXPECT_EQ(module.info_->getFormatBackground(0), QColor(Qt::white)); // loaded
        // Changed through the module's own settings object, with no explicit store. The second
        // module below, made after this one is gone, has to come up with 7.
        module.info_->setTabSize(7);
    }
    // The instance pointer is cleared with the module, which leaves room for the next one.
    EXPECT_EQ(EditorModule::instance(), nullptr);
    EditorModule again;
    EXPECT_EQ(again.info_->getTabSize(), 7);
}

} // namespace

// The kernel's listings through the engine object: the version, the model information page
// with sections from command objects the test adds, the list layers and their fallback, the
// registered interfaces, "model list" and the principal calculator.
#include "zazevavir/tests/fakeprogram.h"

#include "kernel/src/fheader.h"
#include "module/src/command.h"
#include "module/src/commandlist.h"
#include "module/src/ident.h"
#include "module/src/parse.h"
#include "shared/src/stream.h"
#include "system/include/system.h"
#include "utility/src/textstream.h"
#include "zazevavir/src/ruvavuvar.h"

#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>

#include <memory>

namespace {

using kelvor::InputLine;
using zazevavir::RuvavuVAR;

ENGINETEST_SETTINGS_ENVIRONMENT();

using enginetest::Destroy;

// A command object that writes `lines` under the section `section` of the model information
// and lists the word "frobnicate" (in "list" and "model list").
class SectionCommand : public kelvorxd::Command {
public:
    SectionCommand(const char* name, const char* section, QStringList lines)
        : name_(name), section_(section), lines_(std::move(lines))
    {
    }
    IString getName() const override { return name_; }
    IString listModelInformation(kelvor::TextStream& ts) const override
    {
        for (const QString& l : lines_)
            ts << l << "\n";
        return section_;
    }
    bool listCommand(kelvorxd::Parse& parse) const override { return frob(parse, "listed"); }
    bool modelListCommand(kelvorxd::Parse& parse) const override
    {
        return frob(parse, "model listed");
    }

private:
    bool frob(kelvorxd::Parse& parse, const char* what) const
    {
        if (parse.isKeyword("frobnicate-" + name_.toStdString()) != kelvor::IParse::rcOK)
            return false;
        parse << what << "\n";
        return true;
    }
    IString name_;
    IString section_;
    QStringList lines_;
};

class KernelList : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine_.reset(new RuvavuVAR());
        ASSERT_FALSE(engine_->initialize(&input_, &output_))
            << output_.seen.join('\n').toStdString();
        output_.seen.clear();
    }
    // What a typed command writes, as lines.
    QStringList type(const QString& text)
    {
        output_.seen.clear();
        engine_->processCommands(QList<InputLine>{InputLine(text, "Keyboard", 1, true, true)},
                                 QString(), false);
        QStringList out;
        for (const QString& piece : output_.seen) {
            const bool message =
                piece.startsWith("*** ") || piece.startsWith("--- ") || piece.startsWith("+++ ");
            out << (message ? piece + "\n" : piece);
        }
        QString joined = out.join("");
        if (joined.endsWith('\n'))
            joined.chop(1);
        return joined.split('\n');
    }
    void add(const char* name, const char* section, const QStringList& lines)
    {
        ASSERT_TRUE(kelvorxd::CommandList::global_->add(new SectionCommand(name, section, lines)));
    }

    enginetest::FakeInput input_;
    enginetest::FakeOutput output_;
    std::unique_ptr<RuvavuVAR, Destroy> engine_;
};

TEST_F(KernelList, VersionReport)
{
    const QStringList tail = {"           Major: 9", "          Update: 184",
                              QString("        Revision: ") + kelvor::version::revision,
                              QString(" Target Platform: ") + kelvor::version::targetPlatform};
    const kelvorxd::Ident* ident = kelvorxd::Ident::instance();
    const QString first = ident->getName().toUpper() + " Version " + ident->getVersionString();
    EXPECT_EQ(type("program list version"), QStringList{first} + tail);
    EXPECT_EQ(QString(kelvor::version::revision).size(), 10);
    kelvorxd::Ident::instance()->setBranch("topic");
    EXPECT_EQ(type("list version"), QStringList{first} << "          Branch: topic" << tail);
    // A word no layer knows after the version: the version, then the parser's error.
    const QStringList bad = type("program list version frob");
    EXPECT_EQ(bad.first(), first);
    EXPECT_EQ(bad.filter("*** ").value(0), "*** Unrecognized keyword \"frob\".");
}

TEST_F(KernelList, ReportsInOrderAndTheInterfacePage)
{
    const QStringList lines = type("program list version memory directory");
    ASSERT_EQ(lines.size(), 5 + 3 + 3);
    EXPECT_TRUE(lines[5].startsWith("     Memory Allocated: "));
    EXPECT_TRUE(lines[6].startsWith("  Total System Memory: "));
    EXPECT_TRUE(lines[7].startsWith("       Save file size: "));
    EXPECT_TRUE(lines[7].endsWith(")"));
    EXPECT_TRUE(lines[8].startsWith("      Current directory: "));
    EXPECT_EQ(lines[10], "Engine/Kernel directory: " + kelvor::system::getEngineDirectory());
    EXPECT_EQ(type("program list -cppinterfaces"), engine_->getRegisteredInterfaceNames());
    // The program information, not the fallback's model information page.
    EXPECT_EQ(type("program list information").first(), "      Customer Title : ");
    EXPECT_EQ(type("program list").first(), "*** Missing keyword after \"list\".");
}

// Sections: "General" first, the others by name; merged by name; an empty one left out; the
// column 7 to 20 wide. "model list" with and without "information" gives the same page.
TEST_F(KernelList, ModelInformationPage)
{
    const QStringList plain = type("model list");
    ASSERT_GE(plain.size(), 5);
    EXPECT_EQ(plain[0], "Source  Content");
    EXPECT_EQ(plain[1], QString(7, '-') + " " + QString(72, '-'));
    EXPECT_TRUE(plain[2].startsWith("General            Job Title : "));
    EXPECT_EQ(plain[4], "General      Processing Time : ");
    // The record's summary counts the lines typed so far, one more on the second page.
    const QStringList information = type("model list information");
    const auto withoutRecord = [](QStringList page) {
        page.erase(std::remove_if(page.begin(), page.end(),
                                  [](const QString& l) { return l.contains("Record Size : "); }),
                   page.end());
        return page;
    };
    EXPECT_EQ(withoutRecord(information), withoutRecord(plain));
    EXPECT_EQ(information.size(), plain.size());

    add("T1", "Same", {"one"});
    add("T2", "AVeryLongSectionNameOfTwentyFive", {"long"});
    add("T3", "Same", {"two", "three"});
    add("T4", "Nothing", {});
    add("T5", "general", {"small"});
    const QStringList page = type("model list");
    EXPECT_EQ(page[1], QString(20, '-') + " " + QString(59, '-'));
    const QStringList ours = page.filter(QRegularExpression("(one|two|three|long|small)$"));
    EXPECT_EQ(ours, (QStringList{"AVeryLongSectionName long", "Same                 one",
                                 "Same                 two", "Same                 three",
                                 "general              small"}));
    EXPECT_TRUE(page.filter("Nothing").isEmpty());
    // A word that a command object lists, in each layer.
    EXPECT_EQ(type("model list frobnicate-T1"), QStringList{"model listed"});
    EXPECT_EQ(type("list frobnicate-T2"), QStringList{"listed"});
    EXPECT_EQ(type("program list frobnicate-T3"), QStringList{"listed"});
    // A word nothing lists: no page; the command loop reports the word left over.
    EXPECT_EQ(type("model list zzz").first(), "*** Unexpected word \"zzz\".");
}

// A column header: the title in the column's width (aligned by the width's sign), the
// underline as long as the given width, blanks for a longer title.
TEST(FHeaderTest, TitlesAndUnderlines)
{
    struct Case {
        QList<QPair<QString, int>> columns;
        const char* text;
        std::vector<int> widths;
    } cases[] = {
        {{{"Name", 6}, {"Command", 4}}, "  Name Command \n------ ----    \n", {6, 7}},
        {{{"Name", -6}, {"Id", 3}}, "Name    Id \n------ --- \n", {6, 3}},
        {{}, "\n\n", {}},
    };
    for (const Case& c : cases) {
        shared::StreamBuffer bytes;
        kelvor::TextStream ts(bytes);
        std::vector<int> widths;
        {
            kelvorxd::FHeader header(ts);
            for (const auto& [title, width] : c.columns)
                header.add(title, width);
            for (int w : header.width())
                widths.push_back(w);
            EXPECT_TRUE(ts.recordHeader());
        }
        EXPECT_FALSE(ts.recordHeader());
        EXPECT_EQ(bytes.data(), c.text);
        EXPECT_EQ(widths, c.widths);
    }
}

TEST(ProcessingTime, Text)
{
    struct Case {
        uint64_t ms;
        const char* text;
    } cases[] = {
        {0, ""},
        {999, ""},
        {86400000, "1 days "},
        {3723999, "1 hours 2 minutes 3 seconds "},
        {2 * 86400000ull + 60000, "2 days 1 minutes "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kelvorxd::Kernel::processingTimeText(c.ms), c.text) << c.ms;
}

// The principal calculator: the orientation rules, the errors, and a tensor printed and
// decomposed again.
TEST_F(KernelList, PrincipalCalculator)
{
    const char* prefix = "program list principal (1,2,3) ";
    struct Case {
        const char* words;
        const char* error; // empty: no error
    } cases[] = {
        {"minimum dip 30 intermediate normal (1,0,0)", "An orientation must be specified."},
        {"minimum normal (0,0,1) dip 30 intermediate normal (1,0,0)", ""},
        {"minimum normal (0,0,1) dip 30 dip-direction 90 intermediate normal (0,1,0)", ""},
        {"minimum dip 30 normal (0,0,1)",
         "Normal cannot be specified with other orientation types."},
        {"minimum dip 10 dip 20 maximum normal (0,1,0)", ""},
        {"minimum dip 10 plunge 20", "Plunge cannot be specified with other orientation types."},
        {"minimum azimuth 10 dip 20", "Dip cannot be specified with other orientation types."},
        {"minimum normal (0,0,1)",
         "Must specify the direction of at least two of the principal components."},
        {"", "Must specify the direction of at least two of the principal components."},
    };
    for (const Case& c : cases) {
        const QStringList out = type(QString(prefix) + c.words);
        if (*c.error) {
            EXPECT_EQ(out.first(), QString("*** ") + c.error) << c.words;
        } else {
            EXPECT_EQ(out.size(), 8) << c.words << out.join('\n').toStdString();
            EXPECT_FALSE(out.join('\n').contains("***")) << c.words;
        }
    }
    // Minimum along z, intermediate along x: 1 in (3,3), 2 in (1,1), 3 in (2,2).
    const QStringList out =
        type(QString(prefix) + "minimum normal (0,0,1) intermediate normal (1,0,0)");
    ASSERT_EQ(out.size(), 8);
    EXPECT_EQ(out[0], " 2.000000e+00  0.000000e+00  0.000000e+00 ");
    EXPECT_EQ(out[1], " 0.000000e+00  3.000000e+00  0.000000e+00 ");
    EXPECT_EQ(out[2], " 0.000000e+00  0.000000e+00  1.000000e+00 ");
    EXPECT_EQ(out[3], "");
    EXPECT_TRUE(out[4].startsWith("Principal Values: (")) << out[4].toStdString();
    EXPECT_TRUE(out[4].contains("1.000000e+00")) << out[4].toStdString();
    EXPECT_LT(out[4].indexOf("1.000000e+00"), out[4].indexOf("2.000000e+00"));
    EXPECT_LT(out[4].indexOf("2.000000e+00"), out[4].indexOf("3.000000e+00"));
    EXPECT_TRUE(out[5].startsWith("   Min Direction: ("));
    EXPECT_TRUE(out[6].startsWith("   int32 Direction: ("));
    EXPECT_TRUE(out[7].startsWith("   Max Direction: ("));
}

} // namespace

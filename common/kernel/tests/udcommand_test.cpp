// The listings of the user-defined data commands as the console receives them: the page title
// (the type word and the column's word), the two header lines inside the header marking, and
// the value column that is shown when no column word is given; through "data <type> list" and
// through "list <type>".
#include "kernel/src/udcommands.h"

#include "module/src/ident.h"
#include "module/src/inputstack.h"
#include "module/src/parse.h"
#include "module/src/terminal.h"
#include "module/tests/recordingoutput.h"

#include <gtest/gtest.h>

#include <QtCore/QStringList>

#include <string>

namespace {

using kelvor::test::RecordingOutput;
using kelvorxd::Parse;

class UDListingTest : public ::testing::Test {
protected:
    UDListingTest() : term_(&out_, &out_.textOutput, nullptr)
    {
        ident_.setName(QStringLiteral("zorvxd"));
    }

    // Runs the line through the data command (`data` true, the word "data" already taken by
    // the kernel) or through the list command ("list" taken); answers whether it was handled.
    bool run(kelvorxd::Command& command, const QString& line, bool data)
    {
        out_.textOutput.text.clear();
        out_.textOutput.calls.clear();
        Parse parse(new kelvorxd::InputStack(&term_));
        parse.setTarget(&term_);
        parse.addTokens(kelvor::InputLine(line, QStringLiteral("Keyboard"), 1, true, false));
        return data ? command.dataCommand(parse) : command.listCommand(parse);
    }

    kelvorxd::Ident ident_;
    RecordingOutput out_;
    kelvorxd::Terminal term_;
    kelvorxd::UDScalarList scalars_{"scalar"};
    kelvorxd::UDVectorList vectors_{"vector"};
    kelvorxd::UDTensorList tensors_{"tensor"};
    kelvorxd::UDScalarCommand scalar_;
    kelvorxd::UDVectorCommand vector_;
    kelvorxd::UDTensorCommand tensor_;
};

TEST_F(UDListingTest, TitleAndHeaderOfEachColumn)
{
#if KELVOR_DIM == 3
    const QString idLocation = QStringLiteral("     ID                Location                  ");
#else
    const QString idLocation = QStringLiteral("     ID           Location          ");
#endif
    struct Case {
        kelvorxd::Command* command;
        const char* line;
        bool data;
        const char* title;
        const char* column; // the start of the column's header text
    };
    const Case cases[] = {
        {&scalar_, "scalar list", true, "scalar value", "     Value     "},
        {&scalar_, "sc list extra 3", true, "scalar extra", "Extra 3"},
        {&scalar_, "scalar value", false, "scalar value", "     Value     "},
        {&scalar_, "scalar", false, "scalar value", "     Value     "},
        {&vector_, "vector list", true, "vector value",
         KELVOR_DIM == 3 ? "                Value" : "           Value"},
        {&vector_, "vector list magnitude", true, "vector magnitude", " Magnitude   "},
        {&vector_, "vector direction", false, "vector direction", " Magnitude        Dip"},
        {&tensor_, "tensor list", true, "tensor value", "    SXX           SYY"},
        {&tensor_, "tensor list principal", true, "tensor principal", "   Minimum   Intermediate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_TRUE(run(*c.command, QString::fromUtf8(c.line), c.data));
        EXPECT_EQ(out_.textOutput.calls, QStringList({QStringLiteral("page on ") + c.title,
                                                      "header on", "header off", "page off"}));
        const QStringList lines = out_.textOutput.text.split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 3); // two header lines, no rows
        EXPECT_TRUE(lines[0].startsWith(idLocation + QString::fromUtf8(c.column)))
            << lines[0].toStdString();
        EXPECT_TRUE(lines[1].startsWith(QStringLiteral(" ------ ---")));
    }
    // Another type's word is not the command's.
    EXPECT_FALSE(run(scalar_, QStringLiteral("vector list"), true));
    EXPECT_FALSE(run(tensor_, QStringLiteral("scalar"), false));
    EXPECT_TRUE(out_.textOutput.calls.isEmpty());
}

} // namespace

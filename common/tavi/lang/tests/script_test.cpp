// Runs every tavi test script (scripts/*.tavi, one file per feature) and reports each failure
// with its file and line.
#include "tavi/lang/tests/testsupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>

namespace {

// Makes one test case of each script in TAVI_SCRIPTS. The directory is listed when the suite is
// instantiated, in name order, and the file names become the parameters; each case resets the
// shared runtime before it runs its file.
std::vector<std::string> scripts()
{
    std::vector<std::string> out;
    const QDir dir(TAVI_SCRIPTS);
    for (const QString& f : dir.entryList({"*.tavi"}, QDir::Files, QDir::Name))
        out.push_back(f.toStdString());
    return out;
}

class Script : public testing::TestWithParam<std::string> {};

TEST_P(Script, Runs)
{
    tavi::test::reset();
    const QString path = QDir(TAVI_SCRIPTS).filePath(QString::fromStdString(GetParam()));
    for (const std::string& f : tavi::test::runScript(path))
        ADD_FAILURE() << f;
}

INSTANTIATE_TEST_SUITE_P(Tavi, Script, testing::ValuesIn(scripts()),
                         [](const testing::TestParamInfo<std::string>& p) {
                             // Test names may hold only letters, digits and underscores, so
                             // "for-loop.tavi" loses its suffix and becomes "for_loop".
                             std::string n = p.param.substr(0, p.param.rfind('.'));
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return n;
                         });

} // namespace

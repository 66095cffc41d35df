// The domain listing names each axis's condition from the domain's condition names, and
// "Unknown" for an index that names none (a domain of another kind may hold one).
#include "kernel/src/commandmodule.h"

#include "kernel/interface/idomain.h"
#include "shared/src/stream.h"
#include "utility/src/textstream.h"

#include <gtest/gtest.h>

#include <QtCore/QStringList>

#include <string>

namespace kelvorxd {
namespace {

// Checks the text of the domain listing by writing it into a string. FakeDomain offers two
// condition names and reports one chosen index for all axes, Collect gathers what the text stream
// writes, and the test looks for the expected X and Y lines in it.
class Collect : public shared::Stream {
public:
    Collect() : shared::Stream(Write) {}
    uint64_t write(const char* data, uint64_t size) override
    {
        // Appends, because one listing may arrive in several writes, and reports the full size as
        // written.
        text.append(data, size);
        return size;
    }
    std::string text;
};

class FakeDomain final : public IDomain {
public:
    explicit FakeDomain(int condition) : condition_(condition) {}
    DExtent getDomainExtent() const override { return DExtent(DVect(0.0), DVect(1.0)); }
    void setDomainExtent(const DExtent&, bool) override {}
    QStringList getConditionNames() const override { return {"free", "fixed"}; }
    // The axis is ignored, so one index tests the X and Y lines together.
    int getCondition(uint32_t) const override { return condition_; }
    QString getCondition(const QString&) const override { return QString(); }
    void setCondition(uint32_t, int) override {}
    bool setCondition(const QString&, const QString&) override { return false; }
    DMatrix<3, 3> getStrainRate() const override { return DMatrix<3, 3>(); }
    void setStrainRate(const DMatrix<3, 3>&) override {}
    double getRemapTolerance() const override { return 0.0; }
    void setRemapTolerance(const double&) override {}

private:
    int condition_;
};

TEST(CommandModuleListing, AConditionIndexOutsideTheNamesIsUnknown)
{
    // With two names, 0 and 1 are valid, 2 is the first index past the end, and -1 lies below the
    // start.
    const struct {
        int index;
        const char* name;
    } cases[] = {{0, "free"}, {1, "fixed"}, {2, "Unknown"}, {-1, "Unknown"}, {1000, "Unknown"}};
    for (const auto& c : cases) {
        // A new collector per case keeps an earlier listing from satisfying the search.
        Collect out;
        kelvor::TextStream ts(out);
        CommandModule::listDomain(ts, FakeDomain(c.index));
        // The closing newline makes the whole name match, not just its beginning.
        const std::string line = std::string("    Domain X-Cond : ") + c.name + "\n";
        EXPECT_NE(out.text.find(line), std::string::npos) << c.index << "\n" << out.text;
        EXPECT_NE(out.text.find(std::string("    Domain Y-Cond : ") + c.name + "\n"),
                  std::string::npos)
            << c.index;
    }
}

} // namespace
} // namespace kelvorxd

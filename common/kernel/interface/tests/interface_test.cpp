// The interfaces' run-time type names, by which the program and the modules look them up.
#include "kernel/interface/igrouplist.h"
#include "kernel/interface/iguiinput.h"
#include "kernel/interface/iident.h"
#include "kernel/interface/iinputrecord.h"
#include "kernel/interface/ikernel.h"
#include "kernel/interface/ikernelinput.h"
#include "kernel/interface/ikerneloutput.h"
#include "kernel/interface/iparse.h"
#include "kernel/interface/iprogram.h"
#include "kernel/interface/icommandmodule.h"
#include "kernel/interface/idomain.h"
#include "kernel/interface/igeometry.h"
#include "kernel/interface/iglobals.h"
#include "kernel/interface/iprocesslist.h"
#include "kernel/interface/irandom.h"
#include "kernel/interface/itavicalllist.h"
#include "kernel/interface/stateinfooutput.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace {

// The template findInterface<I>() in iprogram.h looks an object up by typeid(I).name(), so these
// strings are lookup keys: renaming a class or moving it to another namespace changes its key. The
// spelling follows the Itanium C++ ABI, where each part is preceded by its length: kelvor has 6
// letters and IKernel 7, giving N6kelvor7IKernelE.
TEST(Interfaces, RunTimeTypeNamesAreTheRegisteredNames)
{
    EXPECT_STREQ(typeid(kelvor::IKernel).name(), "N6kelvor7IKernelE");
    EXPECT_STREQ(typeid(kelvor::IIdent).name(), "N6kelvor6IIdentE");
    EXPECT_STREQ(typeid(kelvor::IInputRecord).name(), "N6kelvor12IInputRecordE");
    EXPECT_STREQ(typeid(kelvor::IProgram).name(), "N6kelvor8IProgramE");
    EXPECT_STREQ(typeid(kelvor::IParse).name(), "N6kelvor6IParseE");
    EXPECT_STREQ(typeid(kelvor::IGroupList).name(), "N6kelvor10IGroupListE");
}

TEST(Interfaces, TheModuleLayerInterfacesHaveTheNamesOfTheirBuild)
{
#if KELVOR_DIM == 3
// Adjacent literals join, so DIM_NS "8IGlobalsE" becomes N8kelvor3d8IGlobalsE; the 8 counts the
// letters of kelvor3d.
#define DIM_NS "N8kelvor3d"
#else
#define DIM_NS "N8kelvor2d"
#endif
    EXPECT_STREQ(typeid(kelvorxd::IGlobals).name(), DIM_NS "8IGlobalsE");
    EXPECT_STREQ(typeid(kelvorxd::IDomain).name(), DIM_NS "7IDomainE");
    EXPECT_STREQ(typeid(kelvorxd::IProcessList).name(), DIM_NS "12IProcessListE");
    EXPECT_STREQ(typeid(kelvorxd::ITaviCallList).name(), DIM_NS "13ITaviCallListE");
    EXPECT_STREQ(typeid(kelvorxd::ICommandModule).name(), DIM_NS "14ICommandModuleE");
    EXPECT_STREQ(typeid(kelvorxd::IGeometry).name(), DIM_NS "9IGeometryE");
#undef DIM_NS
    // IRandom sits in kelvor rather than the per-dimension namespace, so its name is the same in
    // both builds.
    EXPECT_STREQ(typeid(kelvor::IRandom).name(), "N6kelvor7IRandomE");
}

TEST(Interfaces, StateInfoKeysIgnoreCase)
{
    kelvor::StateInfoOutput info;
    info[QStringLiteral("Model State")] << QStringLiteral("a");
    // Finds the entry made by the line before, since the keys differ only in case, and appends to
    // its list. The key keeps its first spelling, which is why keys() gives "Model State", sorted
    // after "Echo".
    info[QStringLiteral("model state")] << QStringLiteral("b");
    info[QStringLiteral("Echo")] << QStringLiteral("on");
    EXPECT_EQ(info.size(), 2);
    EXPECT_EQ(info.value(QStringLiteral("MODEL STATE")), (QStringList{"a", "b"}));
    EXPECT_EQ(info.keys(), (QStringList{"Echo", "Model State"}));
}

} // namespace

// The kernel base (flags and their notices, the current line, deferred callbacks, test
// folders, the masked input record), the kernel settings with their block, the identity, the
// notice manager and the type registry.
#include "module/src/kernelbase.h"

#include "kernel/interface/inoticemanager.h"
#include "kernel/interface/isettings.h"
#include "shared/tests/testsettings.h"
#include "module/src/ident.h"
#include "module/src/kernelsettings.h"
#include "module/src/noticemanager.h"
#include "module/src/typeregistry.h"
#include "shared/src/archive.h"
#include "module/tests/fakekernelinput.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <typeinfo>

namespace kelvorxd {
// The helpers have names of their own, apart from the other tests of this folder that a
// unit compiles with this source.
namespace kernel_test {
namespace {

using kelvor::InputLine;

// Supplies a getIProgram() that returns null, so the tests below can build a kernel with no
// program behind it. The inherited constructors let it be made with no arguments.
class TestKernel : public KernelBase {
public:
    using KernelBase::KernelBase;
    kelvor::IProgram* getIProgram() override { return nullptr; }
};

TEST(KernelBase, FlagsAnnounceEachChangeOnce)
{
    TestKernel k;
    // Constructing the object is enough to register it, both as the KernelBase instance and as the
    // KernelInput global.
    EXPECT_EQ(KernelBase::instance(), &k);
    EXPECT_EQ(kelvor::KernelInput::global_, &k);
    std::vector<std::pair<char, bool>> notices;
    shared::Connector receiver;
    k.modelChangedNotice.connect(&receiver, [&](bool on) { notices.emplace_back('m', on); });
    k.projectChangedNotice.connect(&receiver, [&](bool on) { notices.emplace_back('p', on); });
    k.cyclingChangeNotice.connect(&receiver, [&](bool on) { notices.emplace_back('c', on); });
    // A setter sends a notice only when the value changes. The eight set and clear calls from here
    // on therefore give six notices: the second setModelChanged() and the second
    // clearModelChanged() find the flag already there and stay quiet.
    k.setModelChanged();
    k.setModelChanged();
    EXPECT_TRUE(k.modelChanged());
    k.clearModelChanged();
    k.clearModelChanged();
    k.setProjectChanged();
    k.clearProjectChanged();
    k.setInCycle(true);
    EXPECT_TRUE(k.getInCycle());
    k.setInCycle(false);
    EXPECT_EQ(
        notices,
        (std::vector<std::pair<char, bool>>{
            {'m', true}, {'m', false}, {'p', true}, {'p', false}, {'c', true}, {'c', false}}));
}

TEST(KernelBase, TheAutoTestFlagIsItsOwnElseTheProgramsElseOff)
{
    kelvor::test::FakeKernelInput host;
    TestKernel k;
    EXPECT_FALSE(k.autoTestMode());
    k.setIKernelInput(&host);
    // The host is asked at the time of the call, so a flag it changes after being attached still
    // counts.
    host.autoTest = true;
    EXPECT_TRUE(k.autoTestMode());
    host.autoTest = false;
    // The kernel's own flag now decides alone: it holds while the host says no, and still holds
    // once the host is detached.
    k.setAutoTestMode(true);
    EXPECT_TRUE(k.autoTestMode());
    k.setIKernelInput(nullptr);
    EXPECT_TRUE(k.autoTestMode());
    EXPECT_EQ(k.getIKernelInput(), nullptr);
}

TEST(KernelBase, TheCurrentLineAndItsPermissionsAreThoseLastSet)
{
    TestKernel k;
    InputLine line("model new", "/data/run.dat", 42, true, false);
    // The two permissions are fields, not constructor arguments, so they are set after
    // construction and must travel with the line through setCurrentInput(). The last constructor
    // argument is the interactive flag.
    line.newAllowed_ = false;
    line.safeInterruptAllowed_ = false;
    k.setCurrentInput(line);
    EXPECT_EQ(k.inputLine(), 42);
    EXPECT_EQ(k.inputSource(), "/data/run.dat");
    EXPECT_FALSE(k.interactiveSource());
    EXPECT_FALSE(k.newAllowed());
    EXPECT_FALSE(k.safeInterruptAllowed());
}

TEST(KernelBase, DeferredCallbacksAllRunOnceAndTheFirstFailureIsRaised)
{
    TestKernel k;
    std::vector<int> ran;
    k.addDeferredCallback([&] { ran.push_back(1); });
    // A callback that throws must not keep the later ones from running. The exception is held
    // until the list is done.
    k.addDeferredCallback([&] {
        ran.push_back(2);
        throw std::runtime_error("first");
    });
    // The second failure has another type on purpose: std::logic_error is not a
    // std::runtime_error, so raising it in place of the first would miss the handler below and
    // fail the test.
    k.addDeferredCallback([&] {
        ran.push_back(3);
        throw std::logic_error("second");
    });
    // A callback may add another while the list is running. The new one waits for the next call,
    // which is why 5 is missing from the first result.
    k.addDeferredCallback([&] {
        ran.push_back(4);
        k.addDeferredCallback([&] { ran.push_back(5); });
    });
    try {
        k.executeDeferredCallbacks();
        FAIL() << "nothing raised";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "first");
    }
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));
    k.executeDeferredCallbacks();
    // The call before this one ran the callback left over from the first run. This one finds an
    // empty list, which shows that a callback is dropped once it has run, also after a failure.
    k.executeDeferredCallbacks();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(KernelBase, TestFoldersAreSplitTrimmedAndKeptOnce)
{
    TestKernel k;
    k.addTestDirectory("zone/tests; contact/tests;;");
    // The two calls hold six pieces between semicolons. Two are empty and are dropped, and "
    // zone/tests " equals an earlier folder once trimmed, so three remain in the order they first
    // came.
    k.addTestDirectory(" zone/tests ;sel/tests");
    EXPECT_EQ(k.getTestDirectories(), StringList({"zone/tests", "contact/tests", "sel/tests"}));
}

TEST(KernelBase, TheInputRecordMasksMailPasswordsAlsoInContinuedCommands)
{
    TestKernel k;
    k.addInput(InputLine("program mail password hunter2", "Keyboard", 1, false, true));
    // "&" continues a command on the next line. The line that holds the password does not mention
    // mail itself, so masking has to remember how the command began.
    k.addInput(InputLine("program mail &", "Keyboard", 2, false, true));
    k.addInput(InputLine("  password hunter2", "Keyboard", 3, false, true));
    // An ordinary command between the mail commands must be recorded unchanged. It is index 3 of
    // the record.
    k.addInput(InputLine("model new", "Keyboard", 4, false, true));
    // The same command spread over three lines, broken both before and after "mail", so the memory
    // has to last over more than one continuation.
    k.addInput(InputLine("program &", "Keyboard", 5, false, true));
    k.addInput(InputLine("mail &", "Keyboard", 6, false, true));
    k.addInput(InputLine("password hunter2", "Keyboard", 7, false, true));
    // The arguments are the first index and a count, here the whole record.
    const QStringList lines = k.record().getInputLines(0, 7);
    ASSERT_EQ(lines.size(), 7);
    for (const QString& line : lines)
        EXPECT_FALSE(line.contains("hunter2")) << line.toStdString();
    EXPECT_EQ(lines[3], "model new");
}

TEST(KernelSettings, SettersAnnounceChangesAndKeepValuesInRange)
{
    shared::test::SettingsRedirect redirect;
    Settings s;
    EXPECT_EQ(Settings::instance(), &s);
    EXPECT_TRUE(s.getEcho());
    EXPECT_FALSE(s.getLog());
    int changes = 0;
    shared::Connector receiver;
    s.jobTitleChanged.connect(&receiver, [&](const QString&) { ++changes; });
    s.updateIntervalChanged.connect(&receiver, [&](uint32_t) { ++changes; });
    s.setJobTitle("Slope");
    s.setJobTitle("Slope");
    // An interval of 0 is raised to 1. Together with the first setJobTitle() that makes two
    // notices, as setting the same title again sends none.
    s.setUpdateInterval(0);
    EXPECT_EQ(s.getUpdateInterval(), 1u);
    EXPECT_EQ(changes, 2);
    s.setAutoModelSaveInterval(-3.0);
    EXPECT_EQ(s.getAutoModelSaveInterval(), 0.0);
    // NaN compares false with every number, so a check for "less than zero" alone would let it
    // through. It has to end up as 0.0 as well.
    s.setAutoModelSaveInterval(std::nan(""));
    EXPECT_EQ(s.getAutoModelSaveInterval(), 0.0);
    // Customer titles persist in the settings store.
    s.setCustomerTitle1("Mine Co.");
    // A second object gets the title from the store, not from the first one. The setter alone has
    // saved it, and title 2, which was never set, reads back empty.
    Settings again;
    again.loadPersistant();
    EXPECT_EQ(again.getCustomerTitle1(), "Mine Co.");
    EXPECT_TRUE(again.getCustomerTitle2().isEmpty());
}

TEST(KernelSettings, TheBlockKeepsTheModelValuesOnly)
{
    shared::test::SettingsRedirect redirect;
    shared::StreamBuffer buffer;
    {
        // The saving object lives only in this block, so the values checked below can only have
        // come through the buffer.
        Settings s;
        s.setSafeConversion(false);
        s.setUnrepeatable(true);
        s.setJobTitle("Tunnel");
        s.setUpdateInterval(250);
        s.setAutoModelSave(true);
        s.setAutoModelSaveInterval(1.5);
        s.setAutoModelSaveDirectory("/saves");
        // Echo is on by default, so it is switched off here to show that the restored settings do
        // not pick it up.
        s.setEcho(false);
        kelvor::Archive2 a(buffer, kelvor::Archive2::State::Save, kelvor::Archive2::Text,
                           kelvor::Archive2::Save);
        a.init();
        a.saveObj("Settings", s);
        a.cleanup();
    }
    // Saving leaves the position behind the written data, and reading has to start at the
    // beginning.
    buffer.setPos(0);
    Settings s;
    kelvor::Archive2 a(buffer, kelvor::Archive2::State::Restore, kelvor::Archive2::Text,
                       kelvor::Archive2::Save);
    a.init();
    // The label comes before the object in the stream, so it must be read before restoreObj(). A
    // wrong label ends the test here, as what follows would be read out of step.
    ASSERT_EQ(a.restoreLabel(), kelvor::Label("Settings").encode_);
    a.restoreObj(s);
    a.cleanup();
    EXPECT_FALSE(s.getSafeConversion());
    EXPECT_TRUE(s.getUnrepeatable());
    EXPECT_EQ(s.getJobTitle(), "Tunnel");
    EXPECT_EQ(s.getUpdateInterval(), 250u);
    EXPECT_TRUE(s.getAutoModelSave());
    // 1.5 has an exact binary form, so the value can be compared for equality even after being
    // written as text.
    EXPECT_EQ(s.getAutoModelSaveInterval(), 1.5);
    EXPECT_EQ(s.getAutoModelSaveDirectory(), "/saves");
    EXPECT_TRUE(s.getEcho()); // a session switch, not part of the model
}

TEST(Ident, TheIdentityGivesNamesVersionsAndTheBuildsKey)
{
    Ident id;
    EXPECT_EQ(Ident::instance(), &id);
    id.initVersion(900);
    id.setRelease(1);
#if KELVOR_DIM == 3
    id.setName("zorv3d");
    EXPECT_EQ(id.getRegistryString(), "axkh7b379");
    EXPECT_EQ(id.getDefaultFileName(), "zorv3d.sav");
#else
    id.setName("zorv2d");
    // In this build the key is the name followed by the version: "zorv2d" and 900.
    EXPECT_EQ(id.getRegistryString(), "zorv2d900");
    EXPECT_EQ(id.getDefaultFileName(), "zorv2d.sav");
#endif
    EXPECT_EQ(id.getCodeVersion(), 900u);
    // The version 900 becomes "9.00" at the front of the string: the hundreds, then the remaining
    // two digits.
    EXPECT_EQ(id.getVersionString(), "9.00.184");
    EXPECT_EQ(id.getCodeType(), kelvor::IIdent::Release);
    EXPECT_TRUE(id.getBranch().isEmpty());
}

TEST(NoticeManager, TaggedCodesAreSentTogetherOnceOnNotify)
{
    NoticeManager m;
    EXPECT_EQ(NoticeManager::global_, &m);
    std::vector<kelvor::NoticeSet> sent;
    shared::Connector receiver;
    m.notification.connect(&receiver, [&](const kelvor::NoticeSet& s) { sent.push_back(s); });
    // Reserving a name again returns its first code, so separate users of one name share a code.
    const uint32_t label = m.reserve("Label module");
    EXPECT_EQ(m.reserve("Label module"), label);
    EXPECT_NE(label, m.getCommandNotice());
    EXPECT_NE(m.getTAVISymbolNotice(), m.getCommandNotice());
    EXPECT_EQ(m.noticeName(label), "Label module");
    EXPECT_TRUE(m.noticeName(9999).isEmpty());
    // With false as the second argument a code only waits for notify(). The pending codes form a
    // set, so tagging the label twice sends it once.
    m.tag(m.getCommandNotice(), false);
    m.tag(label, false);
    m.tag(label, false);
    m.tag(9999, false); // never reserved: ignored
    EXPECT_TRUE(sent.empty());
    m.notify();
    m.notify(); // nothing pending: nothing sent
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (kelvor::NoticeSet{m.getCommandNotice(), label}));
    // With true the send happens at once, without notify(). Only the label goes out, because the
    // earlier notify() emptied the pending set.
    m.tag(label, true);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1], kelvor::NoticeSet{label});
    m.tagAll();
    m.notify();
    // Three codes are known: the command and TAVI symbol codes the manager starts with, and the
    // one reserved above.
    EXPECT_EQ(sent[2].size(), 3u);
}

// What is sent while nobody listens is gone: a listener that comes later hears only what was
// tagged after the last send. Codes reserved after tags were made can be tagged too.
TEST(NoticeManager, ASendWithoutListenersDropsTheTaggedCodes)
{
    NoticeManager m;
    m.tag(m.getCommandNotice(), false);
    EXPECT_EQ(m.pending(), kelvor::NoticeSet{m.getCommandNotice()});
    m.notify();
    EXPECT_TRUE(m.pending().empty());
    std::vector<kelvor::NoticeSet> sent;
    shared::Connector receiver;
    m.notification.connect(&receiver, [&](const kelvor::NoticeSet& s) { sent.push_back(s); });
    m.notify();
    EXPECT_TRUE(sent.empty());
    m.tag(m.getTAVISymbolNotice(), false);
    // Reserving a code must leave earlier tags in place: the symbol code tagged before it goes out
    // together with the late one.
    const uint32_t late = m.reserve("late");
    m.tag(late, true);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (kelvor::NoticeSet{m.getTAVISymbolNotice(), late}));
    EXPECT_TRUE(m.pending().empty());
}

// A code tagged and sent at once while nobody listens drops what was pending with it, and
// leaves nothing behind when nothing was: the next listener hears only later tags.
TEST(NoticeManager, ATagSentAtOnceWithoutListenersLeavesNothingPending)
{
    NoticeManager m;
    const uint32_t label = m.reserve("Label module");
    m.tag(m.getCommandNotice(), true);
    EXPECT_TRUE(m.pending().empty());
    m.tag(label, false);
    m.tag(m.getCommandNotice(), true);
    EXPECT_TRUE(m.pending().empty());
    // An unknown code is ignored also when it is to be sent at once.
    m.tag(9999, true);
    EXPECT_TRUE(m.pending().empty());
    std::vector<kelvor::NoticeSet> sent;
    shared::Connector receiver;
    m.notification.connect(&receiver, [&](const kelvor::NoticeSet& s) { sent.push_back(s); });
    m.tag(m.getCommandNotice(), true);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], kelvor::NoticeSet{m.getCommandNotice()});
}

TEST(TypeRegistry, TypesAreKeptInOrderWithUniqueIdsAndKeywords)
{
    TypeRegistry r;
    EXPECT_EQ(TypeRegistry::global_, &r);
    // The ids are registered out of numeric order (...072, ...068, ...070), so the keyword list
    // below shows that types keep the order of registration.
    EXPECT_TRUE(r.registerType(1283546072, "User-Defined Scalar", "data-scalar", false));
    EXPECT_TRUE(r.registerType(1283546068, "User-Defined Vector", "data-vector", false));
    EXPECT_TRUE(r.registerType(1283546070, "User-Defined Tensor", "data-tensor", false));
    // Refused because the id is taken, although name and keyword are new. The next call is refused
    // for its keyword, which differs from "data-scalar" only in case.
    EXPECT_FALSE(r.registerType(1283546072, "Again", "again", false));
    EXPECT_FALSE(r.registerType(1, "Clash", "Data-Scalar", false));
    // The last argument marks a type as internal: registering it succeeds, but
    // getAllTypeKeywords() leaves it out.
    EXPECT_TRUE(r.registerType(2, "Internal", "internal", true));
    EXPECT_EQ(r.getAllTypeKeywords(), QStringList({"data-scalar", "data-vector", "data-tensor"}));
    ASSERT_NE(r.find(1283546068), nullptr);
    EXPECT_EQ(r.find(1283546068)->display, "User-Defined Vector");
    EXPECT_EQ(r.findKeyword("DATA-TENSOR")->id, 1283546070u);
}

TEST(Interfaces, NewInterfacesHaveTheirRegisteredNames)
{
    // name() is defined by the implementation. These strings are the Itanium ABI form used by GCC
    // and Clang, where each part follows its length: 6 for "kelvor", 9 for "ISettings". Renaming
    // an interface or moving it to another namespace changes its string.
    EXPECT_STREQ(typeid(kelvor::ISettings).name(), "N6kelvor9ISettingsE");
    EXPECT_STREQ(typeid(kelvor::INoticeManager).name(), "N6kelvor14INoticeManagerE");
}

} // namespace
} // namespace kernel_test
} // namespace kelvorxd

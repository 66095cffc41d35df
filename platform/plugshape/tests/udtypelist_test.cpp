// User-defined data objects and their lists: the notices (tag first, for equal values too;
// the silent position; a restore tags nothing), the type codes, the walk when objects leave,
// findNear, the data files (round trip as text and binary; damaged files raise an error naming
// the file and add nothing), and hide and select (counts on the thread pool, the undo history,
// a refused single ID that leaves the histories alone).
#include "plugshape/include/hideselect.h"
#include "plugshape/include/udtypelist.h"

#include "module/src/grouplist.h"
#include "module/src/noticemanager.h"
#include "module/src/parse.h"

#include "utility/tests/restoreprotocol.h"
#include "base/tests/errorof.h"

#include "shared/src/archive.h"
#include "shared/src/stream.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kelvorxd {
namespace {

using kelvor::Archive2;
using kelvor::test::errorOf;

// Only the first two coordinates are set, so the tests compile for two and three dimensions. A
// third one stays as the constructor of DVect leaves it.
DVect at(double x, double y = 0.0)
{
    DVect p;
    p[0] = x;
    p[1] = y;
    return p;
}

kelvor::InputLine line(const QString& text)
{
    kelvor::InputLine l;
    l.text_ = text;
    return l;
}

// Runs the hide (select) sub-command on the words after it.
void run(UDScalarList& list, bool hide, const QString& words)
{
    Parse parse(line(words));
    // The text "user-defined" comes back in the error messages, as in "user-defined 99 does not
    // exist.", which the tests below compare.
    hideSelectCommand<UDScalarList, ThingData>(&list, parse, hide, "user-defined", "undo");
}

// Collects the notice codes that the objects send. The codes go into a set, so a test can tell
// whether a notice was sent but not how often.
class UDTest : public ::testing::Test {
protected:
    UDTest()
    {
        notices_.notification.connect(&receiver_, [this](const kelvor::NoticeSet& s) {
            sent_.insert(s.begin(), s.end());
        });
    }

    // The order of the members matters: the list comes last, so it is built when the notice
    // manager exists and is destroyed before the manager and the receiver.
    NoticeManager notices_;
    shared::Connector receiver_;
    std::set<std::uint32_t> sent_; // every code sent since the last clear
    UDScalarList scalars_{"scalar"};

    // Position and value are set before the object joins the list. The ID argument is 0, and the
    // list then gives the next free ID, so objects count from 1. The list takes over the released
    // pointer.
    UDScalar* add(double x, double value = 0.0)
    {
        auto s = std::make_unique<UDScalar>();
        s->position(at(x));
        s->value() = value;
        return scalars_.push_back(s.release(), 0);
    }
    bool tagged(std::uint32_t code) const { return sent_.count(code) != 0; }
};

// Separates the two ways to change an object: position() is silent, while setValue() and
// setPosition() send their notice.
TEST_F(UDTest, SettersTagFirstAlsoForEqualValuesPositionIsSilent)
{
    UDScalar* s = add(1.0, 2.0);
    const std::uint32_t value = scalars_.getValueNotice();
    const std::uint32_t position = scalars_.getPositionNotice();
    ASSERT_NE(value, 0u);
    ASSERT_NE(value, position);
    EXPECT_EQ(notices_.noticeName(value), QStringLiteral("dvalue"));
    // Adding the object may have sent codes of its own, so they are dropped before the setters are
    // tested.
    sent_.clear();
    s->position(at(5.0));
    EXPECT_FALSE(tagged(position));
    s->setValue(2.0); // the same value still tags
    EXPECT_TRUE(tagged(value));
    EXPECT_EQ(s->getValue(), 2.0);
    s->setPosition(at(3.0));
    EXPECT_TRUE(tagged(position));
    EXPECT_EQ(s->getLocation(), at(3.0));
    // Every vector shares its kind's codes, apart from the scalars'.
    UDVectorList vectors("vector");
    EXPECT_NE(vectors.getValueNotice(), value);
    // The name of a notice is the prefix of the kind followed by "value", so different kinds get
    // different codes under different names.
    EXPECT_EQ(notices_.noticeName(vectors.getValueNotice()),
              QString::fromLatin1(UDNoticeName<DVect>::name) + "value");
}

// Each row asks for one type code through the common interface, so the override of the concrete
// class answers. Codes that belong to another kind, or to none, must give null.
TEST_F(UDTest, TypeCodes)
{
    UDScalar s;
    UDVector v;
    UDTensor t;
    // The expected pointer is cast to the very base that the code names. With several bases these
    // addresses can differ, and convertToType() returns an untyped pointer that nobody can adjust
    // afterwards.
    struct Case {
        const kelvor::IThing* object;
        TType type;
        const void* expected;
    } cases[] = {
        {&s, 0x4C815BD8, &s},
        {&s, 0x4C815BD7, static_cast<const IUDScalar*>(&s)},
        {&s, 0x4C815BD3, nullptr},
        {&s, 0x4C815BD1, static_cast<const UDPos*>(&s)},
        {&s, 0x4C815BD2, static_cast<const IUDPos*>(&s)},
        {&s, 0x4ECD4ACF, static_cast<const ThingData*>(&s)},
        {&s, 0x4C815B68, static_cast<const kelvor::ThingID*>(&s)},
        {&v, 0x4C815BD3, static_cast<const IUDVector*>(&v)},
        {&v, 0x4C815BD4, &v},
        {&v, 0x4C815BD8, nullptr},
        {&t, 0x4C815BD5, static_cast<const IUDTensor*>(&t)},
        {&t, 0x4C815BD6, &t},
        {&t, 12345, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.object->convertToType(c.type), c.expected) << std::hex << c.type;
}

TEST_F(UDTest, WalkNearAndErase)
{
    UDScalar* a = add(0.0);
    UDScalar* b = add(2.0);
    UDScalar* c = add(5.0);
    EXPECT_EQ(c->getID(), 3u);
    // The distance from 1.9 to the second object is 0.1; DBL_MAX sets no practical limit to the
    // search.
    EXPECT_EQ(scalars_.findNear(at(1.9), DBL_MAX), b);
    // From 3.6 the object at 5 is 1.4 away and the one at 2 is 1.6 away. A radius of 1.0 finds
    // neither and 1.5 finds only the first of them.
    EXPECT_EQ(scalars_.findNear(at(3.6), 1.0), nullptr);
    EXPECT_EQ(scalars_.findNear(at(3.6), 1.5), c);
    // While b is being unlinked (its link flag cleared), a has no next object.
    b->ok() = false;
    EXPECT_EQ(a->getNext(), nullptr);
    // The flag is set back before erase(), so that the list removes an object in its normal state.
    b->ok() = true;
    scalars_.erase(b);
    EXPECT_EQ(a->getNext(), c);
    EXPECT_EQ(scalars_.findWithID(2), nullptr);
    EXPECT_EQ(scalars_.size(), 2u);
    EXPECT_EQ(c->getNext(), nullptr);
    // IDs are not given again.
    EXPECT_EQ(add(9.0)->getID(), 4u);
}

TEST_F(UDTest, SaveAndRestoreKeepIDsAndTagNothing)
{
    add(1.0, 3.5);
    add(2.0, -1.0)->addGroup(kelvor::IGroupID(kelvor::ISlotID(), IString("rock")));
    // Erasing the first object leaves a gap in the IDs. The restored list must start with 2, which
    // shows that IDs are stored and not counted anew.
    scalars_.erase(scalars_.findWithID(1));
    add(4.0, 7.0);
    scalars_.resultsActive_ = true;
    for (Archive2::Mode mode : {Archive2::Binary, Archive2::Text}) {
        // Runs before each save, so the binary pass leaves no handles behind for the text pass.
        kelvor::Thing::clearAllHandles();
        shared::StreamBuffer buffer;
        {
            Archive2 a(buffer, Archive2::State::Save, mode, Archive2::Save);
            a.init();
            a.saveObj("List", scalars_);
            a.cleanup();
        }
        UDScalarList copy("scalar");
        // Cleared after the new list exists and just before the restore, so a code found below can
        // only come from the restore itself.
        sent_.clear();
        kelvor::test::restoreWithRemap(buffer.data(), "List", copy);
        for (std::uint32_t code : {copy.getValueNotice(), copy.getPositionNotice(),
                                   copy.getGroupNotice(), copy.getExtraNotice()})
            EXPECT_FALSE(tagged(code));
        ASSERT_EQ(copy.size(), 2u);
        const UDScalar* first = copy.getFirst();
        EXPECT_EQ(first->getID(), 2u);
        EXPECT_EQ(first->value(), -1.0);
        EXPECT_EQ(first->position(), at(2.0));
        EXPECT_EQ(QString(first->getGroupName(kelvor::ISlotID())), QStringLiteral("rock"));
        EXPECT_EQ(first->getNext()->getID(), 3u);
        EXPECT_TRUE(copy.resultsActive_);
    }
}

// Adds a temporary directory that QTemporaryDir removes together with the files when the test
// ends.
class UDFileTest : public UDTest {
protected:
    QTemporaryDir dir_;
    QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
    // Writes the bytes as given, without text mode, so that the damaged files below hold exactly
    // what their rows say.
    void write(const char* name, const QByteArray& bytes) const
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

TEST_F(UDFileTest, RoundTripTextAndBinary)
{
    UDTensorList tensors("tensor");
    auto t = std::make_unique<UDTensor>();
    // The values 0.1, -2.5e-300 and one third have no short decimal form that is exact in binary.
    // The equality checks after reading therefore fail if the text form writes too few digits.
    t->position(at(0.1, -2.5e-300));
    t->value() = SymTensor(1.0 / 3.0, 2, 3, 4, 5, 6);
    // The blank and the percent sign would break a text line or its decoding if left as they are;
    // the file holds "my%20slot" and "a%25b%20c".
    t->addGroup(kelvor::IGroupID(
        kelvor::ISlotID(nullptr, GroupList::namedSlot_, IString("my slot")), IString("a%b c")));
    tensors.push_back(t.release(), 0);
    // A second object with default values and no groups checks that a group count of 0 is read
    // properly and that reading goes on to the next record.
    tensors.push_back(new UDTensor, 0);
    for (bool binary : {false, true}) {
        const QString file = path(binary ? "t.bin" : "t.txt");
        tensors.exportToFile(file, binary, nullptr);
        UDTensorList read("tensor");
        EXPECT_EQ(read.importObjects(file, kelvor::IGroupID()), 2u);
        ASSERT_EQ(read.size(), 2u);
        const UDTensor* r = read.getFirst();
        EXPECT_EQ(r->position(), at(0.1, -2.5e-300));
        EXPECT_EQ(r->value().d11_, 1.0 / 3.0);
        EXPECT_EQ(r->value().d23_, 6.0);
        const kelvor::ISlotID slot(nullptr, GroupList::namedSlot_, IString("my slot"));
        EXPECT_EQ(QString(r->getGroupName(slot)), QStringLiteral("a%b c"));
        EXPECT_EQ(r->getNext()->value().d11_, 0.0);
    }
}

TEST_F(UDFileTest, DamagedFilesAddNothingAndNameTheFile)
{
    // One object is in the list from the start. Its size must still be 1 after each refused file,
    // which shows that an import fails as a whole.
    add(1.0, 2.0);
    scalars_.exportToFile(path("good.bin"), true, nullptr);
    QFile good(path("good.bin"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray bin = good.readAll();
    const QByteArray header = "format 1 scalar " + QByteArray::number(KELVOR_DIM) + " 1 ";
    // The coordinates, one value and a group count of 0. The rows below damage this valid line in
    // one place each.
    const QByteArray row = KELVOR_DIM == 3 ? "1 2 3 4 0\n" : "1 2 4 0\n";
    // The name of a case is also its file name, and the error must contain it.
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* error;
    } cases[] = {
        {"empty", "", "this is not a user-defined scalar file"},
        {"kind", "format 1 vector " + QByteArray::number(KELVOR_DIM) + " 1 1\n" + row,
         "not a user-defined scalar"},
        {"version", "format 2 scalar 3 1 0\n", "format 2 is not known"},
        {"count", header + "2\n" + row, "holds 1 objects, not 2"},
        {"number", header + "1\n" + QByteArray(row).replace('1', "nan"), "is not a valid number"},
        {"groups", header + "1\n" + QByteArray(row).replace(" 0\n", " 1 s\n"),
         "group memberships are not valid"},
        {"cut binary", bin.left(bin.size() - 3), "cut short or damaged"},
        {"long binary", bin + "x", "more than its objects"},
    };
    for (const Case& c : cases) {
        write(c.name, c.bytes);
        const std::string error =
            errorOf([&] { scalars_.importObjects(path(c.name), kelvor::IGroupID()); });
        EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
        EXPECT_NE(error.find(c.name), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(scalars_.size(), 1u) << c.name;
    }
    const std::string missing =
        errorOf([&] { scalars_.importObjects(path("absent"), kelvor::IGroupID()); });
    EXPECT_NE(missing.find("could not be opened"), std::string::npos) << missing;
    // The parent directories do not exist, so opening fails and the message must name the path.
    const std::string unwritable =
        errorOf([&] { scalars_.exportToFile(path("no/such/dir"), false, nullptr); });
    EXPECT_NE(unwritable.find("no/such/dir"), std::string::npos) << unwritable;
}

TEST_F(UDTest, HideAndSelectOnThePool)
{
    // More objects than a parallel loop runs on one thread.
    for (int i = 0; i < 5000; ++i)
        add(double(i));
    run(scalars_, true, "");
    EXPECT_EQ(scalars_.getNumberHidden(), 5000u);
    EXPECT_TRUE(tagged(scalars_.getHideNotice()));
    // Restoring considers hidden objects; selected objects are not hidden again.
    run(scalars_, true, "off");
    EXPECT_EQ(scalars_.getNumberHidden(), 0u);
    // Selected objects are exempt from hiding, so the next command hides 5000 - 1 = 4999 objects
    // and leaves 7 visible.
    run(scalars_, false, "id 7");
    run(scalars_, true, "");
    EXPECT_EQ(scalars_.getNumberHidden(), 4999u);
    EXPECT_FALSE(scalars_.findWithID(7)->getHidden());
    // "new" deselects what is outside the range.
    run(scalars_, false, "new id 9");
    EXPECT_EQ(scalars_.getNumberSelected(), 0u); // 9 is hidden, so nothing is in range
    // One undo goes back to the state after "off", the next to the state after the first hide.
    run(scalars_, true, "undo");
    EXPECT_EQ(scalars_.getNumberHidden(), 0u);
    run(scalars_, true, "undo");
    EXPECT_EQ(scalars_.getNumberHidden(), 5000u);
    EXPECT_EQ(notices_.lastSmartUndo().count_, 11u);
}

TEST_F(UDTest, UndoHistoryAndRefusedSingleID)
{
    UDScalar* s = add(0.0);
    add(1.0);
    // Twelve commands, then twelve undos: eleven take effect.
    for (int i = 0; i < 12; ++i)
        run(scalars_, true, i % 2 ? "off id 1" : "id 1");
    // Even steps hide the object and odd ones show it, so after the twelfth command it is visible.
    EXPECT_FALSE(s->getHidden());
    // Eleven undos lead back to the state after the first command. If the twelfth also took
    // effect, the object would be visible again.
    for (int i = 0; i < 12; ++i)
        run(scalars_, true, "undo");
    EXPECT_TRUE(s->getHidden()); // the state after the first command
    run(scalars_, true, "off id 1");
    // A refused command leaves the histories alone, so the next undo undoes the last command.
    run(scalars_, true, "id 1");
    // Selecting 2 prepares the refusal below and also gives the select history a command to undo
    // at the end.
    run(scalars_, false, "id 2");
    // The last row has a valid range followed by a word that does not belong there. The command
    // must refuse it as a whole, without changing object 1 or recording a step.
    struct Case {
        bool hide;
        const char* words;
        const char* error;
    } cases[] = {
        {true, "id 99", "user-defined 99 does not exist."},
        {true, "id 2", "user-defined 2 is selected, you cannot change"},
        {false, "id 99", "user-defined 99 does not exist."},
        {true, "id 1 bogus", "bogus"},
    };
    for (const Case& c : cases) {
        const std::string error = errorOf([&] { run(scalars_, c.hide, c.words); });
        EXPECT_NE(error.find(c.error), std::string::npos) << c.words << ": " << error;
    }
    // The object was hidden by the last accepted hide command. It becomes visible only if none of
    // the refused ones left a step of its own in the history.
    run(scalars_, true, "undo");
    EXPECT_FALSE(s->getHidden());
    run(scalars_, false, "undo");
    EXPECT_FALSE(scalars_.findWithID(2)->getSelected());
}

} // namespace
} // namespace kelvorxd

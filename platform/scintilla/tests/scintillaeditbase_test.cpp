// The edit base, offscreen: each notification reaches notify() once with its code and fields,
// the find over the search target in both directions, text ranges, the length of SCI_GETTEXT,
// and drops refused on the viewport.
#include "scintilla/src/scintillaeditbase.h"

#include "tempfolder.h"

#include <QtCore/QMimeData>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QDropEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <vector>

namespace {

using Base = QsciScintillaBase;

// Exercises a real widget through a fixture that stores a copy of each notification in arrival
// order. One test emits signals by hand to check how arguments map to fields; another makes a real
// edit and checks what the editor itself reports. The others compare searches, ranges and drops
// with small documents whose positions are known. Loading text notifies too, so a test that counts
// notifications clears the list after its preparation. The application object in main has to exist
// before a test creates its widget.
class EditBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        edit_ = std::make_unique<ScintillaEditBase>();
        // The record is copied because it dies when the signal returns. The copy's text pointer is
        // not a copy of the bytes, so tests must not read it later.
        QObject::connect(edit_.get(), &ScintillaEditBase::notify, edit_.get(),
                         [this](SCNotification* n) { seen_.push_back(*n); });
    }
    void setText(const char* text)
    {
        // The cast matters: a bare 0 also converts to a null pointer and would make the choice
        // between SendScintilla overloads ambiguous.
        edit_->SendScintilla(Base::SCI_SETTEXT, static_cast<unsigned long>(0), text);
    }
    std::vector<SCNotification> ofCode(unsigned int code) const
    {
        std::vector<SCNotification> out;
        for (const auto& n : seen_)
            if (n.nmhdr.code == code)
                out.push_back(n);
        return out;
    }
    std::unique_ptr<ScintillaEditBase> edit_;
    std::vector<SCNotification> seen_;
};

// Each QScintilla signal, emitted as the widget would, arrives as exactly one notify with the
// code and the fields it carries.
TEST_F(EditBase, EachSignalArrivesOnceWithItsFields)
{
    struct Case {
        const char* what;
        // Takes the base type because the signals are declared there; the widget under test is
        // passed in as its base.
        std::function<void(Base*)> emitIt;
        unsigned int code;
        std::function<void(const SCNotification&)> check;
    };
    // Cases with several fields use different values for them, such as 9 for the position and 3
    // for the margin, so that swapped fields would fail.
    const std::vector<Case> cases = {
        {"style needed", [](Base* b) { Q_EMIT b->SCN_STYLENEEDED(17); }, SCN_STYLENEEDED,
         [](const SCNotification& n) { EXPECT_EQ(n.position, 17); }},
        {"char added", [](Base* b) { Q_EMIT b->SCN_CHARADDED('x'); }, SCN_CHARADDED,
         [](const SCNotification& n) { EXPECT_EQ(n.ch, 'x'); }},
        {"save point reached", [](Base* b) { Q_EMIT b->SCN_SAVEPOINTREACHED(); },
         SCN_SAVEPOINTREACHED, [](const SCNotification&) {}},
        {"save point left", [](Base* b) { Q_EMIT b->SCN_SAVEPOINTLEFT(); }, SCN_SAVEPOINTLEFT,
         [](const SCNotification&) {}},
        {"double click", [](Base* b) { Q_EMIT b->SCN_DOUBLECLICK(5, 2, Base::SCMOD_CTRL); },
         SCN_DOUBLECLICK,
         [](const SCNotification& n) {
             EXPECT_EQ(n.position, 5);
             EXPECT_EQ(n.line, 2);
             EXPECT_EQ(n.modifiers, Base::SCMOD_CTRL);
         }},
        {"update ui", [](Base* b) { Q_EMIT b->SCN_UPDATEUI(Base::SC_UPDATE_SELECTION); },
         SCN_UPDATEUI,
         [](const SCNotification& n) { EXPECT_EQ(n.updated, Base::SC_UPDATE_SELECTION); }},
        {"margin click", [](Base* b) { Q_EMIT b->SCN_MARGINCLICK(9, Base::SCMOD_SHIFT, 3); },
         SCN_MARGINCLICK,
         [](const SCNotification& n) {
             EXPECT_EQ(n.position, 9);
             EXPECT_EQ(n.modifiers, Base::SCMOD_SHIFT);
             EXPECT_EQ(n.margin, 3);
         }},
        {"zoom", [](Base* b) { Q_EMIT b->SCN_ZOOM(); }, SCN_ZOOM, [](const SCNotification&) {}},
        {"painted", [](Base* b) { Q_EMIT b->SCN_PAINTED(); }, SCN_PAINTED,
         [](const SCNotification&) {}},
        {"focus out", [](Base* b) { Q_EMIT b->SCN_FOCUSOUT(); }, SCN_FOCUSOUT,
         [](const SCNotification&) {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops what earlier cases recorded, so that the count below belongs to this case alone.
        seen_.clear();
        c.emitIt(edit_.get());
        // Has to stop the test on failure, since the next lines index the first element. It also
        // ends the remaining cases.
        ASSERT_EQ(seen_.size(), 1u);
        EXPECT_EQ(seen_[0].nmhdr.code, c.code);
        EXPECT_EQ(seen_[0].nmhdr.hwndFrom, edit_.get());
        c.check(seen_[0]);
    }
}

// A real edit: inserting two lines reports the insertion with its line count, and the
// document's first change leaves the save point.
TEST_F(EditBase, InsertingTwoLinesReportsModifiedWithLinesAdded)
{
    setText("abc");
    // Makes the loaded text the saved state. Without it the document would already count as
    // changed, and the insertion would not report leaving the save point.
    edit_->send(Base::SCI_SETSAVEPOINT);
    seen_.clear();
    // Position 1 lies after the "a", giving "ax\ny\nzbc": 5 bytes inserted with 2 line feeds,
    // hence the length and line count expected below.
    edit_->SendScintilla(Base::SCI_INSERTTEXT, 1UL, "x\ny\nz");
    const auto modified = ofCode(SCN_MODIFIED);
    std::vector<SCNotification> inserts;
    // One edit can raise several SCN_MODIFIED, and the type is a set of bits, so the insertion is
    // picked out by its bit and not by equality.
    for (const auto& n : modified)
        if (n.modificationType & Base::SC_MOD_INSERTTEXT)
            inserts.push_back(n);
    ASSERT_EQ(inserts.size(), 1u);
    EXPECT_EQ(inserts[0].position, 1);
    EXPECT_EQ(inserts[0].linesAdded, 2);
    EXPECT_EQ(inserts[0].length, 5);
    EXPECT_EQ(ofCode(SCN_SAVEPOINTLEFT).size(), 1u);
}

TEST_F(EditBase, FindsForwardBackwardAndReportsNoMatch)
{
    // The words start at 0, 4, 8 and 12, and the text is 15 bytes long.
    setText("one two one two");
    struct Case {
        const char* what;
        long start, end;
        const char* text;
        int flags;
        long found, foundEnd;
    };
    // Starting at 5 skips the "two" at 4 and finds the one at 12. Going backward from 10, the
    // "one" at 8 does not fit because it ends at 11, so the match is at 0. In the last case the
    // text would need 11 bytes but the range holds 6.
    const Case cases[] = {
        {"forward from the start", 0, 15, "two", 0, 4, 7},
        {"forward past the first", 5, 15, "two", 0, 12, 15},
        {"backward from the end", 15, 0, "one", 0, 8, 11},
        {"backward before the last", 10, 0, "one", 0, 0, 3},
        {"case counts with match case", 0, 15, "TWO", Base::SCFIND_MATCHCASE, -1, -1},
        {"case ignored without", 0, 15, "TWO", 0, 4, 7},
        {"whole word", 0, 15, "tw", Base::SCFIND_WHOLEWORD, -1, -1},
        {"no match", 0, 15, "three", 0, -1, -1},
        {"outside the range", 0, 6, "one two one", 0, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts at -1, the value the failing cases expect, which also checks that a failed search
        // leaves it alone.
        long end = -1;
        EXPECT_EQ(edit_->findText(c.start, c.end, c.text, c.flags, &end), c.found);
        EXPECT_EQ(end, c.foundEnd);
    }
}

// SCI_GETTEXT's length counts the terminating zero: the document's length alone loses the last
// byte, length + 1 gives the whole text. Text ranges return exactly the bytes asked for.
TEST_F(EditBase, TextLengthAndRanges)
{
    setText("abc");
    const long length = edit_->send(Base::SCI_GETLENGTH);
    ASSERT_EQ(length, 3);
    QByteArray buffer(static_cast<int>(length) + 1, '\0');
    edit_->SendScintilla(Base::SCI_GETTEXT, static_cast<unsigned long>(length + 1),
                         buffer.data());
    // Building from the raw pointer stops at the first zero, so the buffer's extra byte is not
    // counted.
    EXPECT_EQ(QByteArray(buffer.constData()), QByteArray("abc"));
    EXPECT_EQ(QByteArray(buffer.constData()).size(), 3);

    EXPECT_EQ(edit_->textRange(0, 3), QByteArray("abc"));
    EXPECT_EQ(edit_->textRange(1, 2), QByteArray("b"));
    // The end 99 is clamped to 3, which leaves just the last byte.
    EXPECT_EQ(edit_->textRange(2, 99), QByteArray("c"));
    EXPECT_EQ(edit_->textRange(2, 1), QByteArray());
    EXPECT_EQ(edit_->textRange(-5, 1), QByteArray("a"));
}

TEST_F(EditBase, DropsAreRefusedOnTheViewport)
{
    edit_->resize(300, 200);
    edit_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(edit_.get()));
    EXPECT_FALSE(edit_->acceptDrops());
    EXPECT_FALSE(edit_->viewport()->acceptDrops());

    setText("abc");
    // The events below hold a pointer to this object, so it has to outlive them.
    QMimeData mime;
    mime.setText("dropped");
    const QPoint at(20, 10);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit_->viewport(), &enter);
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit_->viewport(), &drop);
    EXPECT_FALSE(enter.isAccepted());
    EXPECT_FALSE(drop.isAccepted());
    // The end is clamped to the document, so this reads all of it and would show inserted text.
    EXPECT_EQ(edit_->textRange(0, 100), QByteArray("abc"));
}

} // namespace

int main(int argc, char** argv)
{
    if (!kelvor::test::useOwnTemporaryFolder())
        return 1;
    // Must come before the application object, which picks its platform plugin when it is
    // constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Takes its own options out of argc and argv first, so GoogleTest parses what remains.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

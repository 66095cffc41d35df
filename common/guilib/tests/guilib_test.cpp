// The application object, offscreen: the program label and the engine wrapper's masks, help
// addresses, what escapes an event handler, and the icon resources the library's code names.
#include "guilib/src/guikernel.h"
#include "guilib/src/kelvorapplication.h"

#include "guiengine/src/guikernelinput.h"
#include "shared/src/returncode.h"
#include "shared/tests/testsettings.h"

#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QTimer>
#include <QtGui/QIcon>
#include <QtWidgets/QMessageBox>

#include <gtest/gtest.h>

#include <stdexcept>

using kelvorxd::KelvorApplication;

namespace {

// One application serves all tests of the suite, since Qt allows a single application object at a
// time. Static state that a test changes therefore stays for the following tests unless it is put
// back.
class App : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Static because QApplication keeps using argc and argv for as long as it lives, not just
        // in its constructor.
        static int argc = 1;
        static char name[] = "guilib_test";
        static char* argv[] = {name, nullptr};
        // Created before the application and deleted after it, so it is in place for the
        // application's whole life.
        settings_ = new shared::test::SettingsRedirect;
        app_ = new KelvorApplication(argc, argv);
    }
    static void TearDownTestSuite()
    {
        delete app_;
        delete settings_;
    }
    static inline shared::test::SettingsRedirect* settings_ = nullptr;
    static inline KelvorApplication* app_ = nullptr;
};

// The code type appears only in the total label: "Beta" gives "9.00.184 Beta" there, while the
// short label stays "9.00". The program name depends on the dimension the build is compiled for.
TEST_F(App, LabelNamesTheEngineAndVersion)
{
    const QString name = KELVOR_DIM == 3 ? "ZORV3D" : "ZORV2D";
    struct Case {
        QString codeType;
        bool total;
        QString label;
    };
    const Case cases[] = {
        {"", false, name + " 9.00"},
        {"", true, name + " 9.00.184"},
        {"Beta", true, name + " 9.00.184 Beta"},
        {"Beta", false, name + " 9.00"},
    };
    for (const Case& c : cases) {
        KelvorApplication::setCodeType(c.codeType);
        EXPECT_EQ(KelvorApplication::getLabel(c.total).toStdString(), c.label.toStdString());
    }
    // The code type is static, so it is reset for the later tests.
    KelvorApplication::setCodeType(QString());
}

TEST_F(App, DataFileMasksInOrder)
{
    const QStringList masks = kelvorxd::GuiKernel::instance()->getDataFileMasks();
    // Stops the test on a wrong size, so that the fixed indexes below stay in range.
    ASSERT_EQ(masks.size(), 27);
    EXPECT_EQ(masks.front(), "*.dat");
    EXPECT_EQ(masks[7], "*.tvs");
    EXPECT_EQ(masks[13], "*.dvr");
    EXPECT_EQ(masks[19], "*.txt");
    EXPECT_EQ(masks.back(), "*.py");
    // A set drops duplicates, so the same count of 27 proves that no mask is listed twice.
    EXPECT_EQ(QSet<QString>(masks.begin(), masks.end()).size(), 27);
}

TEST_F(App, HelpPagesOpenFromTheDocumentationFolder)
{
    QList<QUrl> opened;
    // The opener records the addresses instead of starting a browser. It refers to a local list,
    // so it must be removed again before the test returns.
    KelvorApplication::setUrlOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    // A relative page is placed below the documentation folder, so its own "ui/doc" part follows
    // the folder's "/doc". The complete web address in the next call must pass through unchanged.
    app_->showContextHelp("ui/doc/options.html", QString(), QString());
    app_->showContextHelp("https://example.org/page.html", QString(), "x");
    KelvorApplication::setUrlOpener({});
    ASSERT_EQ(opened.size(), 2);
    EXPECT_TRUE(opened[0].isLocalFile());
    EXPECT_TRUE(opened[0].toLocalFile().endsWith("/doc/ui/doc/options.html"))
        << opened[0].toLocalFile().toStdString();
    EXPECT_EQ(opened[1].toString(), "https://example.org/page.html");
}

// An object whose event handler throws.
class Thrower : public QObject {
public:
    int kind = 0;
    // Only a User event throws; others take the normal path, so Qt's own events to the object do
    // no harm. The kinds cover a standard exception with a text, a failed allocation and a thrown
    // int, which has no text to show.
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        if (kind == 0)
            throw std::runtime_error("Slot failed.");
        if (kind == 1)
            throw std::bad_alloc();
        throw 42;
    }
};

TEST_F(App, EscapedExceptionsShowTheirTextOverTheLabel)
{
    const std::pair<int, QString> cases[] = {
        {0, "Slot failed."}, {1, "Out of memory!"}, {2, "Unrecognized exception"}};
    for (const auto& [kind, text] : cases) {
        Thrower t;
        t.kind = kind;
        QString shown;
        QString title;
        // Queued before the event is sent, because the message box blocks sendEvent() in its own
        // loop. The timer fires in that loop, reads the box and closes it.
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown = box->text();
                title = box->windowTitle();
                box->close();
            }
        });
        QEvent e(QEvent::User);
        QCoreApplication::sendEvent(&t, &e);
        EXPECT_EQ(shown.toStdString(), text.toStdString());
        EXPECT_EQ(title.toStdString(), KelvorApplication::getLabel(true).toStdString());
    }
    // Showing the box must not set a return code. The next test does set one and does not clear
    // it, so this check has to run before it.
    EXPECT_FALSE(kelvor::system::hasReturnCode());
}

// No timer is queued to close a box here, so the exception has to be handled without one. It is
// recorded as return code -1 instead.
TEST_F(App, InAutomaticTestModeAnEscapedExceptionEndsWithMinusOne)
{
    kelvorxd::GuiKernelInput::global_->setAutoTestMode(true);
    Thrower t;
    QEvent e(QEvent::User);
    QCoreApplication::sendEvent(&t, &e);
    // Switched off before the checks, so that the mode does not reach later tests.
    kelvorxd::GuiKernelInput::global_->setAutoTestMode(false);
    EXPECT_TRUE(kelvor::system::hasReturnCode());
    EXPECT_EQ(kelvor::system::returnCode(), -1);
    // The recorded code wins over the 0 passed in.
    EXPECT_EQ(kelvor::system::exitCode(0), -1);
}

// Every icon resource named literally in the library's sources is compiled in and draws: a
// missing one only shows as an empty button and a log line.
TEST_F(App, EveryIconTheSourcesNameIsInTheResources)
{
    // Matches a quoted resource path with any number of folders before Icons. The colon stays
    // outside the captured group and is put back when the name is stored. The raw string needs its
    // own delimiter because the pattern itself contains a parenthesis followed by a quote.
    const QRegularExpression named(
        QStringLiteral(R"re(":(/(?:\w+/)*Icons/[\w-]+\.(?:svg|png))")re"));
    QSet<QString> icons;
    QDirIterator files(QStringLiteral(GUILIB_SOURCES), {"*.cpp", "*.h"}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile f(files.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = named.globalMatch(text); m.hasNext();)
            icons << QLatin1Char(':') + m.next().captured(1);
    }
    ASSERT_GT(icons.size(), 100); // the scan found the sources
    for (const QString& name : icons) {
        EXPECT_TRUE(QFile::exists(name)) << name.toStdString();
        // Existence is not enough: a file that cannot be decoded gives a null pixmap.
        EXPECT_FALSE(QIcon(name).pixmap(16, 16).isNull()) << name.toStdString();
    }
}

} // namespace

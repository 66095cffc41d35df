// The main-window base, offscreen: open types hand the chosen file to their slot by name.
#include "viewgrund/src/application.h"
#include "viewgrund/src/mainwindow.h"

#include <gtest/gtest.h>

namespace {

// Writes every slot call down as text, so one list comparison shows which slot ran, with what path
// and in what order. The leading word tells the two slots apart, and the bool prints as 0 or 1.
class Receiver : public QObject {
    Q_OBJECT
public:
    QStringList calls_;
public Q_SLOTS:
    void executeCall(const QString& path, bool multiple)
    {
        calls_ << QStringLiteral("call %1 %2").arg(path).arg(multiple);
    }
    void openDataFile(const QString& path, bool multiple)
    {
        calls_ << QStringLiteral("edit %1 %2").arg(path).arg(multiple);
    }
};

TEST(MainWindowBase, OpenTypesCallTheirSlotByName)
{
    // Qt keeps a reference to argc and uses argv for as long as the application lives, so both are
    // static.
    static int argc = 1;
    static char name[] = "mainwindow_test";
    static char* argv[] = {name, nullptr};
    kelvor::Application app(argc, argv);
    kelvor::MainWindow window;
    Receiver r;
    // On the heap, so that it can be destroyed while its registration is still in place.
    auto* gone = new Receiver;
    const QString call = QStringLiteral("Data File: Call");
    window.registerOpen(call, QStringLiteral("*.dat *.txt"), &r, "openDataFile");
    // The same name again replaces the registration.
    window.registerOpen(call, QStringLiteral("*.dat"), &r, "executeCall");
    window.registerOpen(QStringLiteral("Missing Slot"), QStringLiteral("*"), &r, "nothing");
    window.registerOpen(QStringLiteral("Gone"), QStringLiteral("*"), gone, "executeCall");
    delete gone;

    // Four registrations under three names give three types. The one whose receiver is deleted
    // still counts, and the replaced one keeps its first place.
    ASSERT_EQ(window.getOpenTypes().size(), 3);
    EXPECT_EQ(window.getOpenTypes().first().masks, QStringLiteral("*.dat"));

    struct Case {
        QString type;
        bool multiple;
        bool answered;
    };
    const Case cases[] = {
        {call, false, true},
        {call, true, true},
        {QStringLiteral("Missing Slot"), false, false},
        {QStringLiteral("Gone"), false, false},
        {QStringLiteral("No Such Type"), false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(window.openWith(c.type, QStringLiteral("/p/a b.dat"), c.multiple), c.answered)
            << c.type.toStdString();
    // The absence of an "edit" entry shows that the replaced slot is no longer called.
    EXPECT_EQ(r.calls_, (QStringList{QStringLiteral("call /p/a b.dat 0"),
                                     QStringLiteral("call /p/a b.dat 1")}));
}

} // namespace

#include "mainwindow_test.moc"

// guibase: small helpers of the program: quoting file names for engine commands, completing a
// chosen file name with its filter's extension, the warning box, writing text files and moving
// files to the trash.
#pragma once

#include <QtCore/QString>
#include <QtGui/QCursor>
#include <QtGui/QIcon>

#include <functional>

class QWidget;

namespace kelvor::guibase {

// An icon that a page or a tile fills with its pictures (addPixmap per mode and state).
class IIcon : public QIcon {
public:
    using QIcon::QIcon;
};

// A cursor from the picture at path with its hot spot at (hotX, hotY); the arrow cursor when
// the picture cannot be read.
QCursor makeCursor(const QString& path, int hotX, int hotY);
// A length in pixels at 96 dots per inch scaled to the logical resolution of the widget's
// screen (the primary screen without a widget); never below 1 for a positive length.
int dpiScale(int pixels, const QWidget* widget);

// The name as one argument of an engine command that the command parser reads back unchanged:
// in double quotes when it holds none, else in single quotes when it holds none of those; a
// backslash is doubled, as the parser reads "\\" inside quotes as one backslash. A name that
// holds both kinds of quote cannot be written so: throws Exception naming it.
QString encodeInQuotes(const QString& name);
// The same quoting for a word handed on the program's command line to an engine command.
QString getDelimitedString(const QString& text);

// The name to write for a name chosen under a file-dialog filter such as "Data Files (*.dat
// *.txt)": a name whose file part has no extension gets the filter's first extension (".dat");
// a name with one, or a filter whose first pattern names no extension ("*", "*.*"), leaves
// the name unchanged.
QString addExtension(const QString& name, const QString& selectedFilter);

// Whether the program runs in automatic-test mode (then pages show no message boxes; their
// results are the same). The answer comes from the source the main window hands over (the
// kernel input's automatic-test flag sits in a library above this one); false without one.
bool isTestMode();
void setTestModeSource(std::function<bool()> source);

// A warning box with the text over the program's centre widget, titled as its dialogs are.
void warn(const QString& text);

// Writes text in the codec to the file name, beside it first and renamed over it only when
// complete. False, after the warning box "Failed to open file <name>", when it could not.
bool writeTextFile(const QString& name, const QString& text, const char* codec);

// Moves the file to the user's trash; where there is none, deletes it. False when the file
// is still there afterwards. The parent is not used for messages: the caller reports.
bool recycleFile(const QString& path, QWidget* parent = nullptr);

} // namespace kelvor::guibase

// The program's small helpers.
#include "viewgrund/src/guibase.h"

#include "base/src/baseexception.h"
#include "shared/src/file.h"
#include "viewgrund/src/application.h"
#include "viewgrund/src/kelvortextstream.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtGui/QGuiApplication>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>
#include <QtWidgets/QWidget>
#include <QtWidgets/QMessageBox>

#include <algorithm>

namespace kelvor::guibase {

// A picture that cannot be loaded gives the plain arrow, so the caller always gets a usable
// cursor.
QCursor makeCursor(const QString& path, int hotX, int hotY)
{
    const QPixmap picture(path);
    if (picture.isNull())
        return QCursor(Qt::ArrowCursor);
    return QCursor(picture, hotX, hotY);
}

// Scales a length meant for 96 dpi by the widget's horizontal dpi, or the primary screen's without
// a widget: 16 becomes 24 at 144 dpi. With neither, the length stays as it is. A positive length
// never shrinks to 0, so thin lines stay visible.
int dpiScale(int pixels, const QWidget* widget)
{
    qreal dpi = 96.0;
    if (widget)
        dpi = widget->logicalDpiX();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        dpi = screen->logicalDotsPerInchX();
    const int scaled = qRound(pixels * dpi / 96.0);
    return pixels > 0 ? std::max(scaled, 1) : scaled;
}

// Picks a quote character the name does not contain, double quotes first, so no quote inside needs
// escaping; a name holding both kinds throws. Backslashes are doubled: C:\a becomes "C:\\a".
QString encodeInQuotes(const QString& name)
{
    QChar quote;
    if (!name.contains(QLatin1Char('"')))
        quote = QLatin1Char('"');
    else if (!name.contains(QLatin1Char('\'')))
        quote = QLatin1Char('\'');
    else
        throw Exception(IString("The name {} holds both double and single quotes and cannot be "
                                "given to a command."),
                        IString(name));
    QString body = name;
    body.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    return quote + body + quote;
}

QString getDelimitedString(const QString& text)
{
    return encodeInQuotes(text);
}

// Completes a name without a suffix from the first pattern of the filter: "run" with "Tables
// (*.csv *.txt)" becomes "run.csv". An empty name, or one that has a suffix, comes back unchanged.
QString addExtension(const QString& name, const QString& selectedFilter)
{
    if (name.isEmpty() || !QFileInfo(name).suffix().isEmpty())
        return name;
    // The patterns are inside the last brackets of the filter; without brackets the filter is
    // the pattern list itself.
    QString patterns = selectedFilter;
    const int open = patterns.lastIndexOf(QLatin1Char('('));
    if (open >= 0) {
        // Without a closing bracket the length is -1, which takes the rest of the text.
        const int close = patterns.indexOf(QLatin1Char(')'), open);
        patterns = patterns.mid(open + 1, close < 0 ? -1 : close - open - 1);
    }
    const QStringList list =
        patterns.split(QRegularExpression(QStringLiteral("[\\s;]+")), Qt::SkipEmptyParts);
    if (list.isEmpty())
        return name;
    // Only a star, a dot and literal text count as an extension, so "*.*" adds nothing, while
    // "*.tar.gz" gives "tar.gz".
    static const QRegularExpression plainExtension(QStringLiteral("^\\*\\.([^*?\\[\\]]+)$"));
    const QRegularExpressionMatch match = plainExtension.match(list.first());
    if (!match.hasMatch())
        return name;
    QString out = name;
    // A name typed with a trailing dot has an empty suffix and gets here; "run." becomes
    // "run.csv", not "run..csv".
    if (!out.endsWith(QLatin1Char('.')))
        out += QLatin1Char('.');
    return out + match.captured(1);
}

namespace {
// Being local to the function, the source is built on first use and so is ready even for calls
// made during static initialization.
std::function<bool()>& testModeSource()
{
    static std::function<bool()> source;
    return source;
}
} // namespace

// The source is asked on each call, so its answer may change while the program runs. Until one is
// set the result is false; calling an empty std::function would throw.
bool isTestMode()
{
    const std::function<bool()>& source = testModeSource();
    return source && source();
}

void setTestModeSource(std::function<bool()> source)
{
    testModeSource() = std::move(source);
}

void warn(const QString& text)
{
    QMessageBox::warning(Application::getCenterWidget(), Application::getDialogTitle(), text);
}

// Encodes the whole text in memory first, then writes the bytes in one go. The inner block ends
// the stream's life before the bytes are used. A failure warns the user and returns false.
bool writeTextFile(const QString& name, const QString& text, const char* codec)
{
    QByteArray bytes;
    {
        KelvorTextStream stream(&bytes, QIODevice::WriteOnly);
        stream.setCodec(codec);
        stream << text;
    }
    shared::File file(IString(name), shared::Stream::Write);
    file.setTemporary(true);
    bool written = file.open(shared::IFile::Binary, shared::IFile::Truncate);
    // A short write counts as a failure.
    if (written)
        written = file.write(bytes.constData(), uint64_t(bytes.size())) == uint64_t(bytes.size());
    // close stands first so that it runs even after a failed write.
    written = file.close() && written;
    if (!written)
        warn(QStringLiteral("Failed to open file %1").arg(name));
    return written;
}

// False means the file was not there to begin with or is still there. When the trash cannot take
// it, the file is deleted for good; if that fails but the path no longer exists, the result is
// still true.
bool recycleFile(const QString& path, QWidget*)
{
    QFile file(path);
    if (!file.exists())
        return false;
    if (file.moveToTrash())
        return true;
    return QFile::remove(path) || !QFile::exists(path);
}

} // namespace kelvor::guibase

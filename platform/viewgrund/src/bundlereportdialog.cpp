// The bundle report dialogs and the bundle file: writing, the sniff test, safe extraction.
#include "viewgrund/src/bundlereportdialog.h"

#include "viewgrund/src/application.h"
#include "viewgrund/src/kelvorfiledialog.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDataStream>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QSet>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSizeGrip>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace kelvor {

// When set, these two stand in for the message boxes of unpackBundle, so it can run without a user
// answering. The first returns true to replace the named file, the second receives the list of
// refused entries.
std::function<bool(const QString&)> BundleReportDialog::replaceQuestion_;
std::function<void(const QStringList&)> BundleReportDialog::refusedBox_;

namespace {

// Spelled as single characters so that the array has exactly eight bytes; a string literal would
// add a terminating zero, and sizeof is used for both writing and comparing.
constexpr char signature[8] = {'K', 'V', 'B', 'U', 'N', 'D', 'L', 'E'};
constexpr quint32 formatVersion = 1;
// This and the path limit below are upper bounds that readEntries checks before it believes a
// number from the file.
constexpr quint32 maxEntries = 1000000;
constexpr quint32 maxPathBytes = 4096;
constexpr int hashBytes = 32;
// File contents are copied in pieces of 1 MiB, so a large save file is not held in memory whole.
constexpr qint64 chunk = 1 << 20;

// Fixed part of an entry after its path: flags, size, time, offset, hash.
constexpr qint64 entryFixedBytes = 1 + 8 + 8 + 8 + hashBytes;

// Bit 0x02 means the file's bytes are present and is reported when it is clear. So 0x12 gives
// "project", 0x0C gives "save, missing, unsaved", and 0x02 alone gives an empty text, which
// callers print without brackets.
QString flagText(uchar flags)
{
    QStringList out;
    if (flags & 0x10)
        out << QStringLiteral("project");
    if (flags & 0x08)
        out << QStringLiteral("save");
    if (!(flags & 0x02))
        out << QStringLiteral("missing");
    if (flags & 0x04)
        out << QStringLiteral("unsaved");
    if (flags & 0x20)
        out << QStringLiteral("changed since saved");
    return out.join(QStringLiteral(", "));
}

// The caller sets the stream to little endian first, as readEntries expects. packBundle calls this
// twice over the same place, so the length may depend on the paths but not on the hashes.
void writeTable(QDataStream& out, const QList<BundleReportDialog::Entry>& entries)
{
    out.writeRawData(signature, sizeof signature);
    out << formatVersion << quint32(entries.size());
    for (const BundleReportDialog::Entry& e : entries) {
        const QByteArray path = e.path.toUtf8();
        out << quint32(path.size());
        // The length is written by hand and counts UTF-8 bytes, not characters; writeRawData adds
        // no prefix of its own.
        out.writeRawData(path.constData(), path.size());
        // A missing date is stored as 0, which readEntries turns back into an invalid date.
        out << quint8(e.flags) << quint64(e.size)
            << qint64(e.modified.isValid() ? e.modified.toMSecsSinceEpoch() : 0)
            << quint64(e.offset);
        QByteArray hash = e.sha256;
        // On the first pass the hash is still empty; bringing it to full width gives the table its
        // final length before any file has been read.
        hash.resize(hashBytes);
        out.writeRawData(hash.constData(), hashBytes);
    }
}

// Must follow writeTable field by field, because the file offsets are built on this number. One
// entry with the 7 byte path "a/b.txt" takes 16 bytes of header plus 4 + 7 + 57, so its contents
// start at byte 84.
qint64 tableBytes(const QList<BundleReportDialog::Entry>& entries)
{
    qint64 n = qint64(sizeof signature) + 4 + 4;
    for (const BundleReportDialog::Entry& e : entries)
        n += 4 + e.path.toUtf8().size() + entryFixedBytes;
    return n;
}

// Whether the existing path lies inside root (both canonical).
bool inside(const QString& canonical, const QString& root)
{
    // The added slash keeps a neighbour out: "/work/out2" starts with "/work/out" but is not
    // inside it.
    return canonical == root || canonical.startsWith(root + QLatin1Char('/'));
}

// Why writing target (inside root, given by its relative steps) would leave root or write
// through a link: "" when it may be written.
QString linkEscape(const QString& root, const QStringList& steps)
{
    // Walks down from root one step at a time, so a link in the middle of the path is met before
    // anything below it is looked at. With root "/out" and "/out/a" a link to "/etc", the entry
    // "a/b.txt" is refused at its first step.
    QString at = root;
    for (int i = 0; i < steps.size(); ++i) {
        at += QLatin1Char('/') + steps[i];
        const QFileInfo info(at);
        // The link test comes before exists(), which follows links: a link with no target would
        // otherwise look like a free name and end the walk as writable.
        if (!info.isSymLink()) {
            if (!info.exists())
                return QString(); // nothing below exists: mkpath and the write stay inside
            continue;
        }
        // As the last step a link is refused wherever it points, even inside root. A link to a
        // folder further up the path is accepted if its target stays inside.
        if (i == steps.size() - 1)
            return QStringLiteral("the file is a symbolic link");
        // Empty when the link's target does not exist, which counts as an escape because its place
        // cannot be checked.
        const QString target = info.canonicalFilePath();
        if (target.isEmpty() || !inside(target, root))
            return QStringLiteral("a symbolic link leads out of the folder");
    }
    return QString();
}

// The folder of the command files, while packing needs it.
std::unique_ptr<QTemporaryDir>& commandFolder()
{
    // Handed out by reference so that getCommandFilePath can fill it and removeCommandFolder can
    // empty it.
    static std::unique_ptr<QTemporaryDir> folder;
    return folder;
}

} // namespace

BundleReportDialog::BundleReportDialog(const QString& title, QString label,
                                       const QString& projectFile,
                                       const QMap<QString, uchar>& report, QWidget* parent)
    : KelvorDialog(title, parent)
{
    QStringList lines;
    // A QMap runs in key order, so the files are listed sorted by path.
    for (auto it = report.cbegin(); it != report.cend(); ++it) {
        const QString flags = flagText(it.value());
        lines << (flags.isEmpty() ? it.key() : it.key() + QStringLiteral("  (") + flags + ')');
    }
    label += QStringLiteral("\nProject: ") + QDir::toNativeSeparators(projectFile) +
             QStringLiteral("\nThese files go into the bundle:");
    build(label, lines.join(QLatin1Char('\n')), false);
}

BundleReportDialog::BundleReportDialog(const QString& title, QString label,
                                       const QString& bundleFile, const QString& report,
                                       QWidget* parent)
    : KelvorDialog(title, parent)
{
    label += QStringLiteral("\nBundle: ") + QDir::toNativeSeparators(bundleFile) +
             QStringLiteral("\nThe bundle holds:");
    build(label, report, true);
}

// Shared by both constructors. loadProject_ is created here only for unpacking, so code reading it
// must allow for the packing form, which gets no check box from this method.
void BundleReportDialog::build(const QString& label, const QString& text, bool unpack)
{
    setModal(true);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->addWidget(new QLabel(label, this));
    report_ = new QPlainTextEdit(this);
    report_->setObjectName(QStringLiteral("BundleReport"));
    report_->setReadOnly(true);
    report_->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont fixed = report_->font();
    fixed.setFamily(QStringLiteral("monospace"));
    // The hint lets the font system choose another fixed width font where no family has that name.
    fixed.setStyleHint(QFont::Monospace);
    report_->setFont(fixed);
    report_->setPlainText(text);
    body->addWidget(report_, 1);
    if (unpack) {
        loadProject_ = new QCheckBox(QStringLiteral("Open the project when unpacked"), this);
        loadProject_->setChecked(true);
        body->addWidget(loadProject_);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)
        ->setText(unpack ? QStringLiteral("Unpack") : QStringLiteral("Pack"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(buttons, 1);
    bottom->addWidget(new QSizeGrip(this), 0, Qt::AlignBottom | Qt::AlignRight);
    body->addLayout(bottom);
    vlay_->addLayout(body, 1);
    resize(640, 420);
}

QString BundleReportDialog::getCommandFilePath(const QString& saveFile)
{
    // A folder of this process that only its user can enter, under a name nobody can guess:
    // in the shared temporary folder a fixed name could be made beforehand by someone else,
    // with links that turn writing a command file into overwriting another. Made for the
    // first command file of a packing run; removeCommandFolder (at the run's end) or the end
    // of the process removes it.
    std::unique_ptr<QTemporaryDir>& made = commandFolder();
    if (!made)
        made = std::make_unique<QTemporaryDir>(QDir::tempPath() +
                                               QStringLiteral("/kelvor-bundle-XXXXXX"));
    // A folder that could not be made is dropped again, so the next call makes a fresh attempt;
    // the empty path tells the caller that there is nowhere to write.
    if (!made->isValid()) {
        made.reset();
        return QString();
    }
    const QString folder = made->path();
    // The save file's whole path in the name, so two save files of one name differ.
    const QByteArray key = QCryptographicHash::hash(QFileInfo(saveFile).absoluteFilePath().toUtf8(),
                                                    QCryptographicHash::Sha256)
                               .toHex()
                               .left(12);
    return folder + QLatin1Char('/') + QFileInfo(saveFile).completeBaseName() + QLatin1Char('-') +
           QString::fromLatin1(key) + QStringLiteral(".txt");
}

void BundleReportDialog::removeCommandFolder()
{
    commandFolder().reset();
}

// Looks at the text alone and does not touch the disk; links are linkEscape's part. An empty
// answer means the path may be used. Packing, the listing and extraction share this test, so they
// agree on what is refused.
QString BundleReportDialog::unsafePath(const QString& path)
{
    if (path.isEmpty())
        return QStringLiteral("no path");
    // The colon test also catches drive forms such as "C:x", which are not absolute in Qt's sense,
    // and does so on every platform.
    if (path.startsWith(QLatin1Char('/')) || QDir::isAbsolutePath(path) ||
        (path.size() > 1 && path.at(1) == QLatin1Char(':')))
        return QStringLiteral("an absolute path");
    // The steps below are split at forward slashes, so "..\x" would pass as one harmless looking
    // name although Windows reads the backslash as a separator.
    if (path.contains(QLatin1Char('\\')) || path.contains(QChar(0)))
        return QStringLiteral("a path with a backslash or a null character");
    // A ".." is refused even where the path would end up inside, as in "a/../b". Empty steps come
    // from "a//b" or a trailing slash.
    for (const QString& step : path.split(QLatin1Char('/'))) {
        if (step == QLatin1String(".."))
            return QStringLiteral("a path that leaves the folder");
        if (step.isEmpty() || step == QLatin1String("."))
            return QStringLiteral("a path with an empty step");
    }
    return QString();
}

BundleReportDialog::PackingError BundleReportDialog::packBundle(
    const QString& bundleFile, const QString& projectFile, const std::vector<std::string>& files,
    const std::vector<std::string>& relativeFiles, const std::vector<uchar>& flags,
    QString* errorText, QString* writtenFile)
{
    // The three lists are parallel: index i describes one file by its source path, its path in the
    // bundle and its flags.
    if (files.size() != relativeFiles.size() || files.size() != flags.size())
        return InternalError;
    if (!QFileInfo::exists(projectFile))
        return ProjectFileNotFoundError;
    QList<Entry> entries;
    QStringList sources;
    QSet<QString> taken;
    quint64 offset = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        Entry e;
        e.path = QString::fromStdString(relativeFiles[i]);
        e.flags = flags[i];
        // A path stored twice would make the second entry land on the first one's file when
        // extracted, so packing stops here, before the output has been opened.
        if (!unsafePath(e.path).isEmpty() || taken.contains(e.path)) {
            if (errorText)
                *errorText = QStringLiteral("There was an error writing the bundle file: "
                                            "the path \"%1\" cannot be stored.")
                                 .arg(e.path);
            return ErrorGeneratingPath;
        }
        taken.insert(e.path);
        const QString source = QString::fromStdString(files[i]);
        // Entries without this bit stay in the table, so the listing can show them as missing, but
        // they bring no contents.
        if (e.flags & 0x02) {
            const QFileInfo info(source);
            // The flags were set by the caller earlier; a file flagged as present may have gone
            // since. The project file gets its own error code.
            if (!info.exists())
                return (e.flags & 0x10) ? ProjectFileNotFoundError : FileNotFoundError;
            e.size = quint64(info.size());
            e.modified = info.lastModified();
        }
        entries << e;
        sources << source;
    }
    // The table's length depends on the paths alone, so the offsets can be settled before writing.
    // They count from the start of the file: with a table of 200 bytes and files of 100 and 50,
    // the contents start at 200 and 300.
    const qint64 table = tableBytes(entries);
    for (Entry& e : entries) {
        e.offset = quint64(table) + offset;
        offset += e.size;
    }

    // Writes go to a temporary file that replaces bundleFile at commit, so the early returns below
    // leave an older bundle as it was.
    QSaveFile out(bundleFile);
    if (!out.open(QIODevice::WriteOnly))
        return WriteError;
    {
        QDataStream stream(&out);
        stream.setByteOrder(QDataStream::LittleEndian);
        writeTable(stream, entries); // hashes follow once the bytes are read
    }
    QByteArray buffer;
    for (int i = 0; i < entries.size(); ++i) {
        Entry& e = entries[i];
        if (!(e.flags & 0x02))
            continue;
        QFile in(sources[i]);
        if (!in.open(QIODevice::ReadOnly)) {
            out.cancelWriting();
            return ErrorOpeningFile;
        }
        QCryptographicHash hash(QCryptographicHash::Sha256);
        quint64 copied = 0;
        // Reads no more than the size already entered in the table. An empty read, from an error
        // or an early end, leaves the loop with copied too small, and the check after it reports
        // that; the atEnd test there catches a file that has grown.
        while (copied < e.size) {
            buffer = in.read(qMin<qint64>(chunk, qint64(e.size - copied)));
            if (buffer.isEmpty())
                break;
            hash.addData(buffer);
            if (out.write(buffer) != buffer.size()) {
                out.cancelWriting();
                return WriteError;
            }
            copied += quint64(buffer.size());
        }
        // A file that changed its length while it was packed would misplace the entries after
        // it.
        if (copied != e.size || !in.atEnd()) {
            out.cancelWriting();
            if (errorText)
                *errorText = QStringLiteral("There was an error writing the bundle file: "
                                            "%1 changed while it was packed.")
                                 .arg(QDir::toNativeSeparators(sources[i]));
            return ReadError;
        }
        e.sha256 = hash.result();
    }
    // Goes back over the first table, now with the hashes filled in. The contents behind it are
    // untouched because the second table has the same length.
    if (!out.seek(0)) {
        out.cancelWriting();
        return WriteError;
    }
    {
        QDataStream stream(&out);
        stream.setByteOrder(QDataStream::LittleEndian);
        writeTable(stream, entries);
        if (stream.status() != QDataStream::Ok) {
            out.cancelWriting();
            return WriteError;
        }
    }
    // QSaveFile remembers failed writes, so commit also answers false for one that went unnoticed
    // above.
    if (!out.commit())
        return WriteError;
    if (writtenFile)
        *writtenFile = QFileInfo(bundleFile).absoluteFilePath();
    return NoError;
}

// Expects the device at its start and with a known size, since the checks below compare against
// that size. After a failure entries may hold those read so far, so callers must go by the result;
// reason may be null.
bool BundleReportDialog::readEntries(QIODevice& device, QList<Entry>* entries, QString* reason)
{
    const auto fail = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    const qint64 total = device.size();
    char sig[sizeof signature];
    if (device.read(sig, sizeof sig) != qint64(sizeof sig) ||
        !std::equal(sig, sig + sizeof sig, signature))
        return fail(QStringLiteral("no bundle signature"));
    QDataStream in(&device);
    in.setByteOrder(QDataStream::LittleEndian);
    quint32 version = 0;
    quint32 count = 0;
    in >> version >> count;
    if (in.status() != QDataStream::Ok)
        return fail(QStringLiteral("the table is cut short"));
    // Later versions are refused because their table could be laid out differently.
    if (version == 0 || version > formatVersion)
        return fail(QStringLiteral("format version %1 is not known").arg(version));
    if (count > maxEntries)
        return fail(QStringLiteral("too many entries"));
    entries->clear();
    for (quint32 i = 0; i < count; ++i) {
        quint32 bytes = 0;
        in >> bytes;
        // The length is checked before it is used for reading, so a damaged value cannot ask for a
        // huge buffer. The rest of the entry must fit in the file as well.
        if (in.status() != QDataStream::Ok || bytes > maxPathBytes ||
            device.pos() + bytes + entryFixedBytes > total)
            return fail(QStringLiteral("the table is cut short"));
        Entry e;
        // Reading from the device directly between stream reads works because QDataStream does not
        // read ahead.
        const QByteArray path = device.read(bytes);
        e.path = QString::fromUtf8(path);
        quint8 flags = 0;
        quint64 size = 0;
        qint64 time = 0;
        quint64 offset = 0;
        in >> flags >> size >> time >> offset;
        e.flags = flags;
        e.size = size;
        e.modified = time ? QDateTime::fromMSecsSinceEpoch(time) : QDateTime();
        e.offset = offset;
        e.sha256 = device.read(hashBytes);
        if (in.status() != QDataStream::Ok || e.sha256.size() != hashBytes)
            return fail(QStringLiteral("the table is cut short"));
        // Written as a subtraction because offset + size could wrap round: with total 1000, offset
        // 900 and size 2^64 - 800 the sum would be 100 and pass, while here the size is compared
        // with 100. The first test keeps the difference from going below zero, and both values
        // then fit the qint64 casts made later.
        if (offset > quint64(total) || size > quint64(total) - offset)
            return fail(QStringLiteral("an entry lies beyond the end of the file"));
        entries->append(e);
    }
    return true;
}

// Reads the table but not the contents, so damaged bytes show up only on extraction. When it
// returns false, items and report are both empty.
bool BundleReportDialog::bundleSniffTest(const QString& bundleFile,
                                         std::vector<std::pair<qint64, qint64>>& items,
                                         QString& report)
{
    items.clear();
    report.clear();
    QFile file(bundleFile);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QList<Entry> entries;
    if (!readEntries(file, &entries, nullptr))
        return false;
    QStringList lines;
    for (const Entry& e : entries) {
        // Same order as the report's lines, one pair of offset and size to a line.
        items.emplace_back(qint64(e.offset), qint64(e.size));
        // A bad path marks its own line instead of rejecting the bundle, as extractBundle also
        // skips just that entry. An ordinary line reads "data/a.txt  120  (save)".
        const QString unsafe = unsafePath(e.path);
        QString line = e.path + QStringLiteral("  ") + QString::number(e.size);
        const QString flags = flagText(e.flags);
        if (!flags.isEmpty())
            line += QStringLiteral("  (") + flags + ')';
        if (!unsafe.isEmpty())
            line += QStringLiteral("  refused: ") + unsafe;
        lines << line;
    }
    report = lines.join(QLatin1Char('\n'));
    return true;
}

BundleReportDialog::PackingError
BundleReportDialog::extractBundle(const QString& bundleFile, const QString& folder,
                                  const std::function<bool(const QString&)>& replace,
                                  QStringList* refused, QString* projectFile)
{
    // Cleared before anything can fail, so an empty path afterwards tells the caller that no
    // project file was extracted.
    if (projectFile)
        projectFile->clear();
    const auto refuse = [refused](const QString& path, const QString& why) {
        if (refused)
            refused->append(path + QStringLiteral(": ") + why);
    };
    QFile file(bundleFile);
    if (!file.open(QIODevice::ReadOnly))
        return ErrorOpeningFile;
    QList<Entry> entries;
    if (!readEntries(file, &entries, nullptr))
        return NotABundleError;
    if (!QDir().mkpath(folder))
        return ErrorCreatingDirectory;
    // Taken after mkpath, since the canonical path of a folder that does not exist is empty. It
    // must be canonical because linkEscape compares it as text with canonical link targets.
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty())
        return ErrorSettingDirectory;
    // One bad entry does not stop the others. Failures to make a folder or to write are kept here,
    // the latest one winning; refused paths, files not replaced and damaged bytes are told through
    // refused alone. NoError therefore does not mean that each entry was written.
    PackingError result = NoError;
    for (const Entry& e : entries) {
        if (!(e.flags & 0x02))
            continue; // entered without bytes: the file was missing when packed
        if (const QString why = unsafePath(e.path); !why.isEmpty()) {
            refuse(e.path, why);
            continue;
        }
        const QStringList steps = e.path.split(QLatin1Char('/'));
        // Comes after unsafePath because the walk relies on steps without ".." or empty names.
        if (const QString why = linkEscape(root, steps); !why.isEmpty()) {
            refuse(e.path, why);
            continue;
        }
        const QString target = root + QLatin1Char('/') + e.path;
        const QFileInfo info(target);
        if (info.exists() && !info.isFile()) {
            refuse(e.path, QStringLiteral("a folder of that name exists"));
            continue;
        }
        // Without a replace function existing files are kept.
        if (info.exists() && !(replace && replace(target))) {
            refuse(e.path, QStringLiteral("not replaced"));
            continue;
        }
        // Folders are made after the refusals above, so an entry refused there leaves no empty
        // folders behind.
        if (!QDir().mkpath(info.absolutePath())) {
            refuse(e.path, QStringLiteral("its folder cannot be made"));
            result = ErrorCreatingDirectory;
            continue;
        }
        // Written beside the target and renamed over it, so a failure leaves what was there.
        // (QSaveFile would write through a link at the target; linkEscape refused those.)
        QSaveFile out(target);
        // The place is sought for each entry, as the table and not the order of entries says where
        // the contents lie.
        if (!out.open(QIODevice::WriteOnly) || !file.seek(qint64(e.offset))) {
            refuse(e.path, QStringLiteral("it cannot be written"));
            result = WriteError;
            continue;
        }
        QCryptographicHash hash(QCryptographicHash::Sha256);
        quint64 left = e.size;
        bool ok = true;
        // An empty read with bytes still due ends the loop as a failure instead of repeating
        // forever. An entry of size 0 skips the loop and is compared with the hash of no bytes,
        // which packBundle stores for an empty file.
        while (left > 0 && ok) {
            const QByteArray bytes = file.read(qMin<qint64>(chunk, qint64(left)));
            ok = !bytes.isEmpty() && out.write(bytes) == bytes.size();
            hash.addData(bytes);
            left -= quint64(bytes.size());
        }
        // The hash is checked before commit, so damaged contents do not take the target's name and
        // an existing file there survives.
        if (!ok || hash.result() != e.sha256) {
            out.cancelWriting();
            refuse(e.path, QStringLiteral("its bytes are damaged"));
            continue;
        }
        if (!out.commit()) {
            refuse(e.path, QStringLiteral("it cannot be written"));
            result = WriteError;
            continue;
        }
        // Set after commit, when writing and renaming can no longer change the date. Opening with
        // ReadWrite does not truncate the file. A failure here is not reported, as the contents
        // are already in place.
        if (e.modified.isValid()) {
            QFile written(target);
            if (written.open(QIODevice::ReadWrite))
                written.setFileTime(e.modified, QFileDevice::FileModificationTime);
        }
        // The first project entry that was actually written wins; one that was refused or damaged
        // has left the loop body earlier.
        if ((e.flags & 0x10) && projectFile && projectFile->isEmpty())
            *projectFile = target;
    }
    return result;
}

BundleReportDialog::PackingError
BundleReportDialog::unpackBundle(QWidget* parent, const QString& title, const QString& bundleFile,
                                 std::vector<std::pair<qint64, qint64>>& items,
                                 QString* projectFile)
{
    Q_UNUSED(items)
    if (projectFile)
        projectFile->clear();
    const QString folder = KelvorFileDialog::getExistingDirectory(
        parent, QStringLiteral("Unpack Bundle Into"), QFileInfo(bundleFile).absolutePath());
    // Cancelling the folder choice is not an error: the caller gets NoError with an empty project
    // path and must look at the path before opening anything.
    if (folder.isEmpty())
        return NoError;
    const auto replace = [parent, title](const QString& path) {
        if (replaceQuestion_)
            return replaceQuestion_(path);
        // No is the default button, so pressing Enter keeps the existing file.
        return QMessageBox::warning(
                   parent, title,
                   QStringLiteral("%1 exists. Replace it?").arg(QDir::toNativeSeparators(path)),
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
    };
    QStringList refused;
    const PackingError result = extractBundle(bundleFile, folder, replace, &refused, projectFile);
    // Shown whatever the result is, since entries can be refused while extractBundle still returns
    // NoError.
    if (!refused.isEmpty()) {
        if (refusedBox_)
            refusedBox_(refused);
        else
            QMessageBox::warning(parent, title,
                                 QStringLiteral("These entries of the bundle were not "
                                                "extracted:\n") +
                                     refused.join(QLatin1Char('\n')),
                                 QMessageBox::Ok);
    }
    return result;
}

} // namespace kelvor

// BundleReportDialog: the reports of packing and unpacking a project bundle, and the bundle
// file itself (docs/formats.md, "Project bundles"): packBundle writes one, bundleSniffTest
// checks and lists one, unpackBundle extracts one into a folder the user picks.
//
// Bundles come from other computers, so extraction never leaves the chosen folder: an entry
// with an absolute path, a ".." step or an empty step is refused, nothing is written through
// a symbolic link that leads out of the folder, an existing file is replaced only when the
// user agrees, and an entry whose bytes do not match their SHA-256 is not kept. Refused
// entries are named, and nothing of them is written.
#pragma once

#include "viewgrund/src/kelvordialog.h"

#include <QtCore/QDateTime>
#include <QtCore/QMap>
#include <QtCore/QStringList>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class QCheckBox;
class QIODevice;
class QPlainTextEdit;

namespace kelvor {

class BundleReportDialog : public KelvorDialog {
    Q_OBJECT
public:
    enum PackingError {
        NoError = 0,
        ReadError = 1,
        WriteError = 2,
        FileNotFoundError = 3,
        ProjectFileNotFoundError = 4,
        ErrorOpeningFile = 5,
        InternalError = 6,
        NotABundleError = 7,
        ErrorCreatingDirectory = 8,
        ErrorSettingDirectory = 9,
        ErrorGeneratingPath = 10
    };

    // One entry of a bundle's table.
    struct Entry {
        QString path; // relative, "/" separated
        uchar flags = 0;
        quint64 size = 0;
        QDateTime modified;
        quint64 offset = 0;
        QByteArray sha256;
    };

    // The pack report: the lines (sorted) with their flag bytes, for the project file.
    BundleReportDialog(const QString& title, QString label, const QString& projectFile,
                       const QMap<QString, uchar>& report, QWidget* parent);
    // The unpack report of a bundle, with the "Open the project when unpacked" box.
    BundleReportDialog(const QString& title, QString label, const QString& bundleFile,
                       const QString& report, QWidget* parent);

    QCheckBox* getLoadProject() const { return loadProject_; }
    QPlainTextEdit* reportView() const { return report_; }

    // Where the command file of a save file is written while packing: a folder of this
    // process under the temporary folder, open to its user only, made on the first call;
    // empty when that folder cannot be made.
    static QString getCommandFilePath(const QString& saveFile);
    // Removes that folder with the command files in it, when packing ends (the next
    // getCommandFilePath makes a new one); the end of the process removes it too.
    static void removeCommandFolder();

    // Writes the bundle: one entry per file (absolute path, relative path, flag byte); a file
    // without the 0x02 bit (it does not exist) is entered without bytes. The bundle is written
    // through a temporary file, so a failure leaves no partial bundle; *writtenFile is the
    // bundle's path when done.
    PackingError packBundle(const QString& bundleFile, const QString& projectFile,
                            const std::vector<std::string>& files,
                            const std::vector<std::string>& relativeFiles,
                            const std::vector<uchar>& flags, QString* errorText,
                            QString* writtenFile);
    // True when the file is a bundle whose table is whole; items are (offset, size) of each
    // entry, report lists the entries (refused ones marked).
    static bool bundleSniffTest(const QString& bundleFile,
                                std::vector<std::pair<qint64, qint64>>& items, QString& report);
    // Asks for the folder (KelvorFileDialog) and extracts the bundle into it; *projectFile is
    // the extracted project file (empty when none). Refused entries are shown in a box.
    static PackingError unpackBundle(QWidget* parent, const QString& title,
                                     const QString& bundleFile,
                                     std::vector<std::pair<qint64, qint64>>& items,
                                     QString* projectFile);

    // The table of a bundle; false (with the reason) when it is none or is damaged.
    static bool readEntries(QIODevice& device, QList<Entry>* entries, QString* reason);
    // Why an entry's path may not be extracted anywhere ("" when it may).
    static QString unsafePath(const QString& path);
    // Extracts into folder. replace answers whether an existing file may be replaced;
    // refused gets "path: reason" of each entry not written.
    static PackingError extractBundle(const QString& bundleFile, const QString& folder,
                                      const std::function<bool(const QString&)>& replace,
                                      QStringList* refused, QString* projectFile);

    // Test seams: the replace question and the refusal box of unpackBundle.
    static std::function<bool(const QString& path)> replaceQuestion_;
    static std::function<void(const QStringList& refused)> refusedBox_;

private:
    void build(const QString& label, const QString& text, bool unpack);

    QPlainTextEdit* report_ = nullptr;
    QCheckBox* loadProject_ = nullptr;
};

} // namespace kelvor

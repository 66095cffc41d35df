// ExampleWidget: the examples browser, its index, filters, full-text search and opening.
#include "guilib/src/examplewidget.h"

#include "base/src/baseexception.h"
#include "guilib/src/kelvorapplication.h"
#include "shared/src/threadobject.h"
#include "threadpool/include/threadpool.h"
#include "viewgrund/src/kelvorfiledialog.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtCore/QTextStream>
#include <QtGui/QFontMetrics>
#include <QtGui/QIcon>
#include <QtGui/QStandardItem>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace kelvorxd {

namespace {

// The settings keys of group "examples".
const QString codesSelected = QStringLiteral("example checklist codes");
const QString copyPathKey = QStringLiteral("example copy path");
const QString whichOne = QStringLiteral("example which one");

// This text is also a marker: onOpen and onActivated recognise the placeholder row by it, so an
// example name must not contain it.
const QString noResults = QStringLiteral("No matching results found.");

// Reads a text file's lines (UTF-8); a file that cannot be opened raises the reader's error.
QStringList readUtf8Lines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw Exception("Error opening file %1 for reading.", IString(path));
    QTextStream in(&file);
    // Without this the stream would decode with the system locale's codec, and the same file would
    // read differently from machine to machine.
    in.setCodec("UTF-8");
    QStringList lines;
    while (!in.atEnd())
        lines.push_back(in.readLine());
    return lines;
}

// Words the byte search can take: at least one, none empty, all ASCII, none spanning lines.
bool byteSearchable(const QStringList& words)
{
    if (words.isEmpty())
        return false;
    for (const QString& word : words) {
        // The phrase "" gives an empty word. The line reader finds it in the first line that
        // counts, so it is left to that path.
        if (word.isEmpty())
            return false;
        // Only ASCII letters can be lowered byte by byte. Any other character needs the Unicode
        // case rules of the decoded search.
        for (const QChar c : word)
            if (c.unicode() >= 0x80 || c == QLatin1Char('\n'))
                return false;
    }
    return true;
}

// An all-ASCII file's text as the text-mode reader sees it (every '\r' dropped), its letters
// lowered when asked; false for a file with any other byte (left to the reader).
bool asciiText(const QByteArray& bytes, bool lowered, std::string& out)
{
    // The output is sized for the worst case, filled from the front and cut to the bytes kept.
    // After a false return it holds unfinished text and must not be used.
    out.resize(std::size_t(bytes.size()));
    std::size_t n = 0;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x80)
            return false;
        if (c == '\r')
            continue;
        // Only A to Z move, by 32: 'Q' (81) becomes 'q' (113). The other characters pass
        // unchanged.
        out[n++] = lowered && u >= 'A' && u <= 'Z' ? char(u + ('a' - 'A')) : c;
    }
    out.resize(n);
    return true;
}

// Removes from `remaining` the words that occur in the line (case ignored).
void dropFoundWords(const QString& line, QStringList& remaining)
{
    // Going backwards keeps the indexes still to be visited valid after a removeAt.
    for (int i = remaining.size() - 1; i >= 0; --i)
        if (line.contains(remaining.at(i), Qt::CaseInsensitive))
            remaining.removeAt(i);
}

// searchInFile over the decoded lines: for files and words that are not all ASCII.
bool searchLines(const QString& path, bool html, QStringList& words)
{
    // Each thread has its own expression, as searches run on several threads at once. The lazy
    // match ends at the nearest "a>", so with two links on one line the text between them stays
    // searchable.
    static thread_local const QRegularExpression link(QStringLiteral("<a(.*?)a>"));
    // The words are struck off a copy, so the caller's list changes only when the result is known.
    // Different words may be found on different lines.
    QStringList remaining = words;
    for (QString line : readUtf8Lines(path)) {
        if (html) {
            if (!line.startsWith(QLatin1String("<p>")))
                continue;
            line.remove(link);
        }
        dropFoundWords(line, remaining);
        if (remaining.isEmpty()) {
            words.clear();
            return true;
        }
    }
    // The caller gets back just the words still missing and can look for them in the next file.
    words = remaining;
    return false;
}

// Where one example of a search keeps its page, its folder and its project file.
struct ExamplePaths {
    QString page;
    // The base that the names of the "DataFiles" list are joined to.
    QString folder;
    QString project;
};

// Whether every word occurs in the example's page or, with those still missing, in the data
// files of its project's first "DataFiles" list.
bool exampleMatches(const ExamplePaths& e, const QStringList& words)
{
    // The word list is shared by all searching threads, while searchInFile shrinks the list it is
    // given, so each example works on its own copy.
    QStringList w = words;
    bool found = searchInFile(e.page.toStdString(), w);
    // Without a project file there are no data files to try, so the page alone decides.
    if (found || !QFileInfo::exists(e.project))
        return found;
    // The line after the list's own is skipped, then one file a line up to the line holding
    // "]".
    QStringList files;
    const QStringList lines = readUtf8Lines(e.project);
    int i = 0;
    while (i < lines.size() && !lines.at(i).contains(QLatin1String("DataFiles")))
        ++i;
    // With "DataFiles" at index 10, index 11 is skipped and names are read from 12 on. If the list
    // is missing, i is already past the end and no name is read.
    for (i += 2; i < lines.size() && !lines.at(i).contains(QLatin1Char(']')); ++i) {
        // A line such as  "ball.txt",  loses its outer blanks, then the comma, then any blank that
        // stood before the comma, then the quotes, which leaves ball.txt.
        QString file = lines.at(i).trimmed();
        file.remove(QLatin1Char(','));
        file = file.trimmed();
        file.remove(QLatin1Char('"'));
        files << file;
    }
    for (const QString& file : files) {
        // Files with these endings in their names are not searched, so a word that occurs only in
        // them does not make the example match.
        if (file.contains(QLatin1String(".b3grid")) || file.contains(QLatin1String(".b2grid")) ||
            file.contains(QLatin1String(".brom3d")) || file.contains(QLatin1String(".brom2d")))
            continue;
        const QString path = QString(e.folder + QLatin1Char('/') + file).replace('\\', '/');
        // The list w shrinks from file to file, so the words may be spread out: "ball" in the page
        // and "steel" in a data file together make a match. A listed file that does not exist just
        // finds nothing.
        if ((found = searchInFile(path.toStdString(), w)))
            break;
    }
    return found;
}

// One thread's share of a search: the next example not yet taken, until none is left. An
// example's error is kept with it.
class ExampleSearch : public kelvor::ThreadObject {
public:
    // The shares hold pointers to the caller's lists and to one common counter, so all of these
    // must outlive every run().
    ExampleSearch(const std::vector<ExamplePaths>& examples, const QStringList& words,
                  std::vector<char>& found, std::vector<std::exception_ptr>& errors,
                  std::atomic<std::size_t>& next)
        : examples_(&examples), words_(&words), found_(&found), errors_(&errors), next_(&next)
    {
    }
    void run(std::uint32_t) override
    {
        // The atomic increment hands each index to exactly one thread. Every thread stops on its
        // first index past the end, so 5 examples and 3 threads leave the counter at 8.
        for (std::size_t i; (i = (*next_)++) < examples_->size();) {
            try {
                (*found_)[i] = exampleMatches((*examples_)[i], *words_);
            } catch (...) {
                (*errors_)[i] = std::current_exception();
            }
        }
    }

private:
    const std::vector<ExamplePaths>* examples_;
    const QStringList* words_;
    // Elements are char and not bool because vector<bool> packs neighbours into one byte, and
    // threads writing neighbouring results would then race.
    std::vector<char>* found_;
    // One slot for each example: an exception must not leave a pool thread, so it is stored here
    // and doSearch throws it again on the calling thread.
    std::vector<std::exception_ptr>* errors_;
    std::atomic<std::size_t>* next_;
};

// Searches the examples on the thread pool (the program's thread count).
void searchExamples(const std::vector<ExamplePaths>& examples, const QStringList& words,
                    std::vector<char>& found, std::vector<std::exception_ptr>& errors)
{
    std::atomic<std::size_t> next{0};
    kelvor::ThreadPool& pool = kelvor::ThreadPool::claimPool();
    // The calling thread takes a share too, so one worker fewer than there are examples is enough.
    // With 4 pool threads and 3 examples, 2 workers and the caller make 3 shares; no examples
    // means no workers.
    const std::size_t workers = std::min<std::size_t>(pool.getNumberOfThreads(),
                                                      examples.empty() ? 0 : examples.size() - 1);
    // The vector gets its full size at once because the pool threads are given the addresses of
    // its elements, which a later growth would move.
    std::vector<ExampleSearch> shares(workers + 1,
                                      ExampleSearch(examples, words, found, errors, next));
    // Share 0 is kept for the calling thread, so worker w gets share w + 1.
    for (std::size_t w = 0; w < workers; ++w)
        pool.threads_[w]->setObject(&shares[w + 1]);
    try {
        pool.startAll();
    } catch (...) {
        // The claimed pool has to be given back on this path too, before the error travels on.
        kelvor::ThreadPool::returnPool(pool);
        throw;
    }
    // When this returns, every example has been taken, though workers may still be busy with
    // theirs. A worker that has not started would find nothing left to do.
    shares[0].run(0);
    pool.withdrawUnstarted();
    // The shares and the counter are locals of this function, so it must not return while a worker
    // still uses them.
    pool.waitTillAllDone(0xFFFFFFFF);
    kelvor::ThreadPool::returnPool(pool);
}

// The behavior decides what a trailing slash means: for "/ex/ball/" KeepEmptyParts gives an empty
// name, which readIndex uses to reject a record, and SkipEmptyParts gives "ball".
QString lastPart(const QString& path, Qt::SplitBehavior behavior)
{
    const QStringList parts = path.split(QLatin1Char('/'), behavior);
    return parts.isEmpty() ? QString() : parts.last();
}

QPushButton* iconButton(const QString& icon, const QString& tip, QWidget* parent)
{
    auto* b = new QPushButton(parent);
    b->setIcon(QIcon(icon));
    b->setFixedSize(15, 15);
    b->setContentsMargins(0, 0, 0, 0);
    b->setStyleSheet(QStringLiteral("QPushButton{border: none;border-width: 0px;} "));
    b->setToolTip(tip);
    // A push button in a dialog is auto-default unless told otherwise, and Enter in one of the
    // fields could then press it.
    b->setAutoDefault(false);
    return b;
}

QLabel* bold(const QString& text, QWidget* parent)
{
    return new QLabel(QStringLiteral("<b>%1</b>").arg(text), parent);
}

} // namespace

QString ExampleWidget::applicationFolder_;
ExampleWidget::Starter ExampleWidget::starter_;

// Set this before a dialog is built, because the constructor reads the programs and the index from
// this folder.
void ExampleWidget::setApplicationFolder(const QString& folder)
{
    applicationFolder_ = folder;
}

void ExampleWidget::setStarter(Starter starter)
{
    starter_ = std::move(starter);
}

// With BROM2D and TOLM checked the answer is BROM2D, TOLM, COMMON3D, COUPLING, COMMON2D. The added
// codes have no rows of their own; through them doFilter lets the common and coupling examples
// pass.
QStringList MyCheckList::checked() const
{
    QStringList codes = CheckList::checked();
    const auto has = [&](const char* code) { return codes.contains(QLatin1String(code)); };
    if (has("TOLM") || has("BROM3D") || has("JOX3D"))
        codes << QStringLiteral("COMMON3D") << QStringLiteral("COUPLING");
    if (has("BROM2D") || has("JOX2D"))
        codes << QStringLiteral("COMMON2D");
    return codes;
}

// The text  steel "ball joint" 'big gear'  gives ball joint, big gear, steel. A quote without its
// partner stays part of its loose word.
QStringList getKeywords(QLineEdit* edit)
{
    QString text = edit->displayText();
    QStringList words;
    for (const QRegularExpression& phrase : {QRegularExpression(QStringLiteral("\"([^\"]*)\"")),
                                             QRegularExpression(QStringLiteral("'([^']*)'"))}) {
        // The text is matched afresh after each removal because the old positions no longer hold.
        // The removal takes out every equal copy of the phrase, so a repeated phrase gives one
        // word and the loop always gets shorter text.
        for (QRegularExpressionMatch m = phrase.match(text); m.hasMatch(); m = phrase.match(text)) {
            text.remove(m.captured(0), Qt::CaseSensitive);
            words << m.captured(1);
        }
    }
    words << text.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return words;
}

// ASCII words in an ASCII file are looked up in the raw bytes; anything else goes through the
// slower decoded lines of searchLines. Both ways must give the same answer and leave the same
// words behind.
bool searchInFile(const std::string& file, QStringList& words)
{
    const QString path = QString::fromStdString(file);
    // A missing file is not an error: it finds nothing and leaves the words as they were.
    if (!QFileInfo::exists(path))
        return false;
    const bool html = path.endsWith(QLatin1String("html"));
    if (!byteSearchable(words))
        return searchLines(path, html, words);
    // The file is read once. A plain file is searched as a whole: no word spans lines, so a
    // word found in the text is found in one of its lines.
    QFile f(path);
    // The file is opened without the Text flag, since asciiText drops the '\r' bytes itself.
    if (!f.open(QIODevice::ReadOnly))
        throw Exception("Error opening file %1 for reading.", IString(path));
    std::string text;
    // Only a plain file is lowered. In a page the tests for "<p>" and "<a" are case-sensitive, and
    // lowering would make a "<P>" line count; there the case is ignored later, in dropFoundWords.
    if (!asciiText(f.readAll(), !html, text))
        return searchLines(path, html, words);
    QStringList remaining = words;
    if (html) {
        static thread_local const QRegularExpression link(QStringLiteral("<a(.*?)a>"));
        const std::string_view all(text);
        for (std::size_t at = 0; at < all.size() && !remaining.isEmpty();) {
            // The last line may have no newline and then runs to the end of the text. Setting at
            // to end + 1 afterwards steps past the size and ends the loop.
            std::size_t end = all.find('\n', at);
            if (end == std::string_view::npos)
                end = all.size();
            const std::string_view line = all.substr(at, end - at);
            at = end + 1;
            if (line.substr(0, 3) != "<p>")
                continue;
            // The view is not null-terminated, so its length is passed along. Latin-1 decoding is
            // exact here because the text is known to be ASCII.
            QString shown = QString::fromLatin1(line.data(), int(line.size()));
            shown.remove(link);
            dropFoundWords(shown, remaining);
        }
    } else {
        for (int i = remaining.size() - 1; i >= 0; --i) {
            // The text was lowered before, so lowering the word as well makes a plain byte
            // comparison ignore case: "Ball" is looked up as "ball".
            const QByteArray word = remaining.at(i).toLatin1().toLower();
            if (memmem(text.data(), text.size(), word.constData(), std::size_t(word.size())))
                remaining.removeAt(i);
        }
    }
    if (remaining.isEmpty()) {
        words.clear();
        return true;
    }
    words = remaining;
    return false;
}

void copyAndReplaceFolderContents(const QString& from, const QString& to, bool copyAndRemove)
{
    // The entries are compared by absolute path, so the root must be absolute too. With root
    // "/ex/ball" the entry "/ex/ball/in/a.txt" leaves "/in/a.txt", which is appended to the target
    // folder.
    const QString root = QDir(from).absolutePath();
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo entry = it.fileInfo();
        // An entry inside a hidden folder is skipped with it.
        const QString relative = entry.absoluteFilePath().mid(root.size());
        if (relative.split(QLatin1Char('/'), Qt::SkipEmptyParts).first().startsWith('.') ||
            entry.isHidden())
            continue;
        const QString target = to + relative;
        if (entry.isDir()) {
            // mkpath also makes missing parents and accepts a folder that is already there, so
            // copying into an earlier copy works.
            QDir().mkpath(target);
        } else {
            // QFile::copy refuses to overwrite, so the old file goes first. Files in the target
            // that have no counterpart in the source are left alone.
            QFile::remove(target);
            QFile::copy(entry.absoluteFilePath(), target);
        }
    }
    if (copyAndRemove)
        QDir(from).removeRecursively();
}

// The order matters: the widgets come first because readIndex measures with the list's font, the
// index comes before the check list and the name list built from it, and the signals are connected
// last so that filling the boxes triggers no sorting or filtering. A missing folder or index
// throws out of here, and then the destructor does not run and the settings stay untouched.
ExampleWidget::ExampleWidget(QWidget* parent) : KelvorDialog(QStringLiteral("Examples"), parent)
{
    setHelp(QStringLiteral(
        "common/docproject/source/manual/program_guide/mechanics/configuration/examples.html"));

    // 1. Layout.
    codeBox_ = new QComboBox(this);
    codeBox_->addItems(
        {QStringLiteral("Alphabetic - Ascending"), QStringLiteral("Alphabetic - Descending")});
    filterEdit_ = new QLineEdit(this);
    searchEdit_ = new QLineEdit(this);
    searchEdit_->setMinimumWidth(
        QFontMetrics(searchEdit_->font())
            .horizontalAdvance(QStringLiteral("ball property attribute velocity")));
    // The filter field is not squeezed below a few words either.
    filterEdit_->setMinimumWidth(searchEdit_->minimumWidth() / 2);
    resultsBox_ = new QListWidget(this);
    codeSelect_ = new QComboBox(this);
    copyPath_ = new QLineEdit(this);
    checkList_ = new MyCheckList(QStringLiteral("Code"), this);
    sortButton_ = iconButton(QStringLiteral(":/Icons/sort.svg"), QStringLiteral("Sort"), this);
    auto* filterButton =
        iconButton(QStringLiteral(":/Icons/filter.svg"), QStringLiteral("Filter"), this);
    auto* searchButton =
        iconButton(QStringLiteral(":/Icons/magnify.svg"), QStringLiteral("Search"), this);
    auto* folderButton =
        iconButton(QStringLiteral(":/Icons/open.svg"), QStringLiteral("Select Folder"), this);

    auto* manage = new QHBoxLayout;
    manage->addWidget(bold(QStringLiteral("Manage List:"), this));
    manage->addSpacing(8);
    manage->addWidget(sortButton_);
    manage->addWidget(codeBox_);
    manage->addWidget(checkList_);
    manage->addWidget(filterButton);
    manage->addWidget(filterEdit_);
    manage->addWidget(searchButton);
    manage->addWidget(searchEdit_);
    manage->addStretch(1);
    vlay_->addLayout(manage);
    auto* listTitle = new QHBoxLayout;
    listTitle->addWidget(bold(QStringLiteral("Project List:"), this));
    vlay_->addLayout(listTitle);
    auto* list = new QHBoxLayout;
    list->addSpacing(8);
    list->addWidget(resultsBox_);
    vlay_->addLayout(list);
    auto* openTitle = new QHBoxLayout;
    openTitle->addWidget(bold(QStringLiteral("Open Settings:"), this));
    vlay_->addLayout(openTitle);
    auto* open = new QHBoxLayout;
    open->addSpacing(8);
    open->addWidget(new QLabel(QStringLiteral("Open with:"), this));
    open->addWidget(codeSelect_);
    open->addSpacing(4);
    open->addWidget(new QLabel(QStringLiteral("Copy to:"), this));
    open->addWidget(copyPath_);
    open->addSpacing(2);
    open->addWidget(folderButton);
    open->addSpacing(20);
    vlay_->addLayout(open);
    mainLayout_->addStretch(1);
    auto* buttons = new QDialogButtonBox(this);
    buttons->setContentsMargins(11, 11, 11, 11);
    cancelButton_ = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    openButton_ = buttons->addButton(QStringLiteral("Open"), QDialogButtonBox::AcceptRole);
    mainLayout_->addWidget(buttons);

    // 2.-3. Programs and index.
    findPrograms();
    // Fills the name and code maps and widest_, which the check list, the initial list and the
    // window width below depend on.
    readIndex();

    // 4. Settings.
    QSettings settings;
    settings.beginGroup(QStringLiteral("examples"));
    const QStringList stored = settings.value(codesSelected, QStringList()).toStringList();
    const QString storedPath = settings.value(copyPathKey, QString()).toString();
    const int storedWhich = settings.value(whichOne, 0).toInt();
    settings.endGroup();

    // 5. Code check list.
    const QString current = currentProgramWord();
    // The map is ordered by key, so the rows are in alphabetical order. Codes with a '-' get no
    // row.
    for (auto it = codeMap_.cbegin(); it != codeMap_.cend(); ++it) {
        const QString& code = it.key();
        if (code.contains(QLatin1Char('-')))
            continue;
        bool on = false;
        // The 2D codes of other programs start unchecked; the running program's own code
        // follows the rules below in the 2D build too, so that its examples are listed.
        if (code.contains(QLatin1String("2D")) && code != current) {
            // This goes before the stored choice: with JOX2D and TOLM stored and TOLM running,
            // TOLM comes up checked and JOX2D unchecked.
            on = false;
        } else if (!stored.isEmpty()) {
            // The stored list comes from MyCheckList::checked and so also holds the added common
            // and coupling codes, which need not match any row.
            on = std::any_of(stored.begin(), stored.end(),
                             [&](const QString& s) { return code.contains(s); });
        } else {
            on = code.contains(current) || code.contains(QLatin1String("COMMON"));
        }
        checkList_->addCheckItem(code, code, on ? Qt::Checked : Qt::Unchecked);
    }

    // 6. Initial list.
    for (auto it = totalMapName_.cbegin(); it != totalMapName_.cend(); ++it) {
        // The list and currentResults_ start with the same names in ascending order, which is what
        // ascending_ = true stands for.
        resultsBox_->addItem(it.key());
        currentResults_.push_back(it.key());
    }
    codeSelect_->addItems({QStringLiteral("Auto"), QStringLiteral("Current Program")});
    codeSelect_->setCurrentIndex(storedWhich);
    copyPath_->setText(storedPath.isEmpty() ? QDir::homePath() : storedPath);
    // The width fits the longest example name, with 75 pixels for the margins and the frame around
    // it.
    resize(widest_ + 75, parent ? parent->height() / 2 : height());

    connect(sortButton_, &QPushButton::clicked, this, &ExampleWidget::doSort);
    connect(codeBox_, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ExampleWidget::doSort);
    connect(checkList_, &CheckList::globalCheckStateChanged, this,
            &ExampleWidget::doFilterAndSearch);
    // Enter in a field can also press the dialog's default button. The flag makes the next onOpen
    // or onCancel do nothing but clear it, so that searching does not open an example or close the
    // dialog.
    const auto filterAndSkip = [this] {
        doFilterAndSearch();
        skipAccept_ = true;
    };
    connect(filterButton, &QPushButton::clicked, this, filterAndSkip);
    connect(filterEdit_, &QLineEdit::returnPressed, this, filterAndSkip);
    connect(searchButton, &QPushButton::clicked, this, filterAndSkip);
    connect(searchEdit_, &QLineEdit::returnPressed, this, filterAndSkip);
    connect(resultsBox_, &QListWidget::itemActivated, this, &ExampleWidget::onActivated);
    connect(folderButton, &QPushButton::clicked, this, &ExampleWidget::selectFolder);
    connect(cancelButton_, &QPushButton::clicked, this, &ExampleWidget::onCancel);
    connect(openButton_, &QPushButton::clicked, this, &ExampleWidget::onOpen);

    // doSearch works on filterResults_, so the filter has to run first, here as in
    // doFilterAndSearch.
    doFilter();
    doSearch();
}

// The child widgets are still alive in this body, as the base class deletes them afterwards, so
// their values can be read.
ExampleWidget::~ExampleWidget()
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("examples"));
    settings.setValue(codesSelected, checkList_->checked());
    settings.setValue(copyPathKey, copyPath_->text());
    settings.setValue(whichOne, codeSelect_->currentIndex());
    settings.endGroup();
}

QString ExampleWidget::applicationFolder() const
{
    return applicationFolder_.isEmpty() ? QCoreApplication::applicationDirPath()
                                        : applicationFolder_;
}

QString ExampleWidget::currentProgramWord()
{
    return KelvorApplication::getLabel(true).split(QLatin1Char(' ')).first();
}

void ExampleWidget::findPrograms()
{
    const QString folder = applicationFolder();
    if (!QFileInfo(folder).isDir())
        throw Exception("Error opening project.");
    // Sibling programs: the files ending in this build's major version and "_gui".
    const QString suffix =
        QString::number(KelvorApplication::getCodeVersion()) + QStringLiteral("_gui");
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString path = entry.absoluteFilePath();
        if (!path.endsWith(suffix))
            continue;
        // These programs are filed under one fixed word, whatever the rest of the file name is. If
        // several match, the last one by name stays, because insert replaces.
        if (path.contains(QLatin1String("lorivane"))) {
            programs_.insert(QStringLiteral("LORIVANE"), path);
            continue;
        }
        const int start = path.lastIndexOf(QLatin1Char('/')) + 1;
        // With the suffix "7_gui" the path "/opt/bin/brom3d7_gui" gives start 9 and the suffix at
        // 15, so the 6 characters "brom3d" become the key BROM3D.
        programs_.insert(path.mid(start, path.lastIndexOf(suffix) - start).toUpper(), path);
    }
    // The running program, under the word "Current Program" looks up.
    programs_.insert(KelvorApplication::getEngineName().toUpper(),
                     QCoreApplication::applicationFilePath());
}

void ExampleWidget::readIndex()
{
    const QString index = applicationFolder() + QLatin1Char('/') +
                          KelvorApplication::getDocDirectory() +
                          QStringLiteral("/out_examples.txt");
    if (!QFileInfo::exists(index))
        throw Exception("The examples files do not exist at %1", IString(index));
    const QFontMetrics metrics(resultsBox_->font());
    for (const QString& line : readUtf8Lines(index)) {
        // The fields are the word "project", the documentation page, the example folder and the
        // project file. Empty parts are kept so that an empty field does not shift the later ones.
        const QStringList f = line.split(QLatin1Char('|'), Qt::KeepEmptyParts);
        // A record without its four fields, or whose folder names no example, is skipped.
        if (f.size() < 4 || f.at(0) != QLatin1String("project"))
            continue;
        QString name = lastPart(f.at(2), Qt::KeepEmptyParts);
        if (name.isEmpty())
            continue;
        // The name with its capital is the key of all the maps, so records whose folder names
        // differ only in the case of the first letter count as the same example.
        name[0] = name.at(0).toUpper();
        widest_ = std::max(widest_, metrics.horizontalAdvance(name));
        if (totalMapName_.contains(name)) {
            // A second record of the same name is kept as the twin, in the order folder, project
            // file, page that openProject reads. A third one replaces the second.
            others_.insert(name, {f.at(2), f.at(3), f.at(1)});
        } else {
            totalMapName_.insert(name, f.at(2));
            totalMapProj_.insert(name, f.at(3));
            totalMapDoc_.insert(name, f.at(1));
        }
        // The code is the text in the last pair of parentheses: "Gear (small) (JOX3D)" gives
        // JOX3D. A name without parentheses is its own code.
        const QString code = name.split(QLatin1Char('(')).last().split(QLatin1Char(')')).first();
        // Common examples stay in the name maps and can be listed, but get no row in the check
        // list.
        if (code.contains(QLatin1String("COMMON")))
            continue;
        if (code == QLatin1String("COUPLING")) {
            const bool punch =
                name.contains(QLatin1String("punch indentation"), Qt::CaseInsensitive);
            // A coupling example belongs to two programs: "Punch indentation (COUPLING)" is
            // entered under JOX3D and BROM3D, any other one under TOLM and BROM3D.
            codeMap_[punch ? QStringLiteral("JOX3D") : QStringLiteral("TOLM")].insert(name, name);
            codeMap_[QStringLiteral("BROM3D")].insert(name, name);
        } else {
            codeMap_[code].insert(name, name);
        }
    }
}

void ExampleWidget::doSort()
{
    // ascending_ describes the present order, so each call turns it round, and the first call
    // sorts descending.
    resultsBox_->sortItems(ascending_ ? Qt::DescendingOrder : Qt::AscendingOrder);
    ascending_ = !ascending_;
    currentResults_.clear();
    for (int i = 0; i < resultsBox_->count(); ++i)
        currentResults_.push_back(resultsBox_->item(i)->text());
}

void ExampleWidget::doFilter()
{
    const QStringList codes = checkList_->checked();
    filterResults_.clear();
    // With no code checked the result stays empty, and doSearch then shows the placeholder row.
    if (codes.isEmpty())
        return;
    const QStringList words = getKeywords(filterEdit_);
    for (const QString& name : currentResults_) {
        const bool coded = std::any_of(codes.begin(), codes.end(),
                                       [&](const QString& c) { return name.contains(c); });
        // With no filter words all_of is true, so an empty field lets every name with a checked
        // code pass.
        const bool worded = std::all_of(words.begin(), words.end(), [&](const QString& w) {
            return name.contains(w, Qt::CaseInsensitive);
        });
        if (coded && worded)
            filterResults_.push_back(name);
    }
}

void ExampleWidget::showOnly(const QStringList& names)
{
    resultsBox_->clear();
    resultsBox_->addItems(names);
}

// Expects filterResults_ from doFilter. Without search words it shows these names and reads no
// files; otherwise each example's page and data files are searched on the pool.
void ExampleWidget::doSearch()
{
    if (filterResults_.empty()) {
        showOnly({noResults});
        return;
    }
    const QStringList words = getKeywords(searchEdit_);
    if (words.isEmpty()) {
        showOnly(QStringList(filterResults_.begin(), filterResults_.end()));
        return;
    }
    resultsBox_->clear();
    const QString app = applicationFolder();
    const QString root =
        QString(app + QLatin1Char('/') + KelvorApplication::getDocDirectory()).replace('\\', '/');
    std::vector<ExamplePaths> examples;
    examples.reserve(filterResults_.size());
    for (const QString& name : filterResults_) {
        // No separator is added, so the folder path in the index has to begin with a slash.
        const QString folder = app + totalMapName_.value(name);
        examples.push_back(
            {root + QLatin1Char('/') + totalMapDoc_.value(name), folder,
             QString(folder + QLatin1Char('/') + totalMapProj_.value(name)).replace('\\', '/')});
    }
    // One result and one error slot for each example, at the same index as in filterResults_, so
    // the hits are listed in the filter's order whichever thread finishes first.
    std::vector<char> found(examples.size(), 0);
    std::vector<std::exception_ptr> errors(examples.size());
    searchExamples(examples, words, found, errors);
    // As if searched one after the other: the first example that failed ends the search.
    for (std::size_t i = 0; i < examples.size(); ++i) {
        // The matches before the failed example are already in the list at this point and stay
        // there.
        if (errors[i])
            std::rethrow_exception(errors[i]);
        if (found[i])
            resultsBox_->addItem(filterResults_[i]);
    }
    if (resultsBox_->count() == 0)
        showOnly({noResults});
}

void ExampleWidget::doFilterAndSearch()
{
    doFilter();
    doSearch();
}

// Picks the program, then the right one of two records of the same name, copies the example folder
// and starts the program on the copy, so the installed example is not changed.
void ExampleWidget::openProject(const QString& name)
{
    QString path = totalMapName_.value(name);
    QString proj = totalMapProj_.value(name);
    QString doc = totalMapDoc_.value(name);
    const QString fallback = programs_.value(QStringLiteral("BROM3D"));
    // Index 0 is "Auto", which picks the program by the checked codes and the example name; the
    // other entry takes the running program.
    const bool current = codeSelect_->currentIndex() != 0;
    QString program;
    if (!current) {
        const QStringList codes = checkList_->checked();
        if (codes.size() == 1) {
            program = programs_.value(codes.first());
        } else {
            // The first program in key order whose word is both checked and part of the example
            // name wins. If there is none, the BROM3D program is used, provided one was found.
            for (auto it = programs_.cbegin(); it != programs_.cend(); ++it)
                if (name.contains(it.key()) && codes.contains(it.key())) {
                    program = it.value();
                    break;
                }
        }
        if (program.isEmpty())
            program = fallback;
    } else {
        program = programs_.value(currentProgramWord());
    }
    if (others_.contains(name)) {
        // The running program's file name does not tell its dimension; its engine name does.
        const QString file = program == QCoreApplication::applicationFilePath()
                                 ? KelvorApplication::getEngineName()
                                 : lastPart(program, Qt::SkipEmptyParts);
        const QStringList parts = path.split(QLatin1Char('/'));
        // The path "/ex2d/ball" splits into "", "ex2d" and "ball", so part 1 is the top folder,
        // which is looked at for the dimension.
        const QString part = parts.size() > 1 ? parts.at(1) : QString();
        const auto has = [](const QString& text, const char* word) {
            return text.contains(QLatin1String(word), Qt::CaseInsensitive);
        };
        // A 2D program with a first record under "ex3d" does not fit, so the twin's folder,
        // project file and page are all taken together. The twin is also taken when no dimension
        // can be read from either name.
        const bool fits =
            (has(file, "2d") && has(part, "2d")) || (has(file, "3d") && has(part, "3d"));
        if (!fits) {
            const QStringList& twin = others_.value(name);
            path = twin.at(0);
            proj = twin.at(1);
            doc = twin.at(2);
        }
    }
    const QString source = applicationFolder() + path;
    const QString target =
        copyPath_->text() + QLatin1Char('/') + lastPart(path, Qt::SkipEmptyParts);
    if (!QFileInfo(target).isDir())
        QDir().mkdir(target);
    // The source is kept. Opening the same example again replaces its files in the target folder,
    // so changes made to them there are lost.
    copyAndReplaceFolderContents(source, target, false);
    const QString project = target + QLatin1Char('/') + proj;
    // The check is made on the copy, so a copy that failed to bring the project file shows up here
    // too.
    if (!QFileInfo::exists(project))
        throw Exception("The project does not exist!");
    // The copy is already made by now and stays in the target folder; only the start is left out.
    if (program.isEmpty()) {
        QMessageBox::information(this, KelvorApplication::getLabel(true),
                                 QStringLiteral("No program was found to open this example."));
        return;
    }
    const QStringList arguments{project, doc};
    if (starter_)
        starter_(program, arguments);
    else
        QProcess::startDetached(program, arguments);
}

// The dialog closes only after openProject has returned, so an exception leaves it open for
// another try.
void ExampleWidget::onOpen()
{
    if (skipAccept_) {
        skipAccept_ = false;
        return;
    }
    QListWidgetItem* item = resultsBox_->currentItem();
    if (!item)
        throw Exception("Please select an example to open.");
    if (item->text().contains(noResults))
        return;
    openProject(item->text());
    closeDialog();
}

// Unlike the Open button this leaves the dialog open, ignores skipAccept_ and does nothing when no
// row is current.
void ExampleWidget::onActivated()
{
    QListWidgetItem* item = resultsBox_->currentItem();
    if (!item || item->text().contains(noResults))
        return;
    openProject(item->text());
}

void ExampleWidget::onCancel()
{
    if (skipAccept_) {
        skipAccept_ = false;
        return;
    }
    closeDialog();
}

void ExampleWidget::selectFolder()
{
    const QString folder =
        kelvor::KelvorFileDialog::getExistingDirectory(nullptr, QString(), QDir::homePath());
    // A cancelled folder dialog returns an empty string, and the old path is then kept.
    if (!folder.isEmpty())
        copyPath_->setText(folder);
}

void ExampleWidget::closeDialog()
{
    setEnabled(true);
    hide();
    // The object is deleted only when control is back in the event loop, so the slot that called
    // this can finish. The dialog must therefore have been made with new, and its settings are
    // written at that later moment, by the destructor.
    deleteLater();
}

} // namespace kelvorxd

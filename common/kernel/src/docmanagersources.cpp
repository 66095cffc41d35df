// The sources of grammar markup: named string lists (the kernel's resources and the modules'
// texts), markup files through the line preprocessor, and list files naming markup files.
#include "kernel/src/docmanager.h"

#include "module/src/terminal.h"

#include "base/src/baseexception.h"
#include "base/src/build.h"

#include <QtCore/QFile>

namespace kelvorxd {

namespace {

// The name an expanded file is read under (the text itself stays in memory).
const QString expandedSourceName = QStringLiteral("temp.txt");

// A line may take 50 substitutions and throws if it needs another. This ends macros that reproduce
// themselves: with A defined as "#A", the line " #A x" expands to itself forever. The exception
// text repeats the number and has to change with it.
constexpr int maxSubstitutions = 50;

// Lines as a file holds them: split at line feeds, a carriage return before one dropped; a
// final line feed adds no empty line.
QStringList splitLines(const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    // Splitting an empty text gives one empty string, so this also turns an empty file into an
    // empty list.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return lines;
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

int firstBlank(const QString& text)
{
    for (int i = 0; i < text.size(); ++i) {
        if (isBlank(text.at(i)))
            return i;
    }
    return -1;
}

// Resets the source pointer of a read however the read ends.
class SourceScope {
public:
    // Takes a reference to the pointer, not a copy, so that the destructor clears the caller's own
    // variable.
    explicit SourceScope(const QStringList*& slist) : slist_(slist) {}
    ~SourceScope() { slist_ = nullptr; }
    SourceScope(const SourceScope&) = delete;
    SourceScope& operator=(const SourceScope&) = delete;

private:
    const QStringList*& slist_;
};

} // namespace

// Names and values are parallel lists: the value of deflist[i] is vallist[i], so each name needs
// an entry in both, even an empty one. In three dimensions "#VEC " in a line stands for "/fx/ /fy/
// /fz/", otherwise for "/fx/ /fy/".
void predefinedMacros(QList<QString>* deflist, QList<QString>* vallist)
{
#if KELVOR_DIM == 3
    deflist->append(QStringLiteral("THREED"));
    vallist->append(QString());
    deflist->append(QStringLiteral("VEC"));
    vallist->append(QStringLiteral("/fx/ /fy/ /fz/"));
#else
    deflist->append(QStringLiteral("TWOD"));
    vallist->append(QString());
    deflist->append(QStringLiteral("VEC"));
    vallist->append(QStringLiteral("/fx/ /fy/"));
#endif
}

// Carries out one substitution, leaving it to the caller to repeat until None. Inline #ifdef( and
// #ifndef( come before plain #NAME macros wherever they stand in the line, so a macro inside the
// chosen text is expanded by a later call. The result is written only for Done.
MacroStep macroStep(const QString& line, const QList<QString>& deflist,
                    const QList<QString>& vallist, QString* result)
{
    static const QString ifdef = QStringLiteral("#ifdef(");
    static const QString ifndef = QStringLiteral("#ifndef(");
    int at = line.indexOf(ifdef);
    bool negated = false;
    int open = 0;
    if (at >= 0) {
        open = at + ifdef.size();
    } else if ((at = line.indexOf(ifndef)) >= 0) {
        negated = true;
        open = at + ifndef.size();
    }
    if (at >= 0) {
        // NAME|TEXT1|TEXT2 up to the first ')'.
        const int close = line.indexOf(QLatin1Char(')'), open);
        if (close < 0)
            return MacroStep::Failed;
        // With THREED defined, "a #ifdef(THREED|/z/|b) c" has the body "THREED|/z/|b" and becomes
        // "a /z/ c"; without it the result is "a b c". A missing second text counts as empty. As
        // the first ')' ends the body, neither text can contain one.
        const QString body = line.mid(open, close - open);
        const int bar = body.indexOf(QLatin1Char('|'));
        if (bar < 0)
            return MacroStep::Failed;
        const QString name = body.left(bar);
        const QString rest = body.mid(bar + 1);
        const int bar2 = rest.indexOf(QLatin1Char('|'));
        const QString text1 = bar2 < 0 ? rest : rest.left(bar2);
        const QString text2 = bar2 < 0 ? QString() : rest.mid(bar2 + 1);
        const bool defined = deflist.contains(name);
        *result = line.left(at) + ((defined != negated) ? text1 : text2) + line.mid(close + 1);
        return MacroStep::Done;
    }
    const int hash = line.indexOf(QLatin1Char('#'));
    if (hash < 0)
        return MacroStep::None;
    const QString after = line.mid(hash + 1);
    // A macro name ends at a space, so one at the very end of a line fails. That space is put back
    // after the value: "x #VEC y" gives "x /fx/ /fy/ y" in two dimensions.
    const int blank = after.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return MacroStep::Failed;
    // The search returns the first match, so defining a name again does not replace its earlier
    // value.
    const int index = deflist.indexOf(after.left(blank));
    if (index < 0 || index >= vallist.size())
        return MacroStep::Failed;
    *result = line.left(hash) + vallist.at(index) + QLatin1Char(' ') + after.mid(blank + 1);
    return MacroStep::Done;
}

// Packs a single macroStep into a string: a null string when the line has no macro, "*" when the
// macro is malformed or unknown. The line returned may still hold further macros.
QString processLineWithPP(const QString& line, QList<QString>* deflist, QList<QString>* vallist)
{
    QString result;
    switch (macroStep(line, *deflist, *vallist, &result)) {
    case MacroStep::None:
        return QString();
    case MacroStep::Failed:
        return QStringLiteral("*");
    case MacroStep::Done:
        break;
    }
    return result;
}

// Expands a markup file in memory. Each line read gives one line of output, empty for directives
// and dropped text, so the line numbers reported by the reader match the file. A null string means
// that no directive or macro was used, or that the file did not open. Definitions met on the way
// are added to the caller's lists.
QString processFileWithPP(const QString& filename, QList<QString>* deflist,
                          QList<QString>* vallist)
{
    QFile file(filename);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QStringList lines = splitLines(QString::fromUtf8(file.readAll()));
    file.close();

    QString out;
    bool used = false;
    bool blockOpen = false;
    bool inElse = false;
    bool keep = true;
    int n = 0;
    for (const QString& raw : lines) {
        ++n;
        // Comments go first, so a '#' after '%' is neither a directive nor a macro. Removing a
        // comment does not count as use of the preprocessor.
        const int comment = raw.indexOf(QLatin1Char('%'));
        QString line = comment < 0 ? raw : raw.left(comment);
        if (line.isEmpty()) {
            out += QLatin1Char('\n');
            continue;
        }
        // A '#' in the first column marks a directive, and the line comes out empty whatever its
        // word is. A macro that opens a line therefore needs a blank before it to be expanded.
        if (line.front() == QLatin1Char('#')) {
            used = true;
            const int blank = firstBlank(line);
            // Directive words ignore case, while macro names keep theirs. Directives are handled
            // in dropped text too, or the #else and #endif of the block would be missed.
            const QString word = (blank < 0 ? line : line.left(blank)).toLower();
            const QString argument = blank < 0 ? QString() : line.mid(blank + 1).trimmed();
            const int argBlank = firstBlank(argument);
            const QString name = argBlank < 0 ? argument : argument.left(argBlank);
            if (word == QLatin1String("#ifdef") || word == QLatin1String("#ifndef")) {
                // A single flag records the open block, so there is no outer state to return to
                // and nesting is refused.
                if (blockOpen)
                    throw Exception("(%1:%2) macro nested #if-blocks not supported", filename, n);
                blockOpen = true;
                inElse = false;
                // The two tests must agree: #ifdef keeps the text if the name is defined, and
                // #ifndef if it is not (false == false).
                keep = deflist->contains(name) == (word == QLatin1String("#ifdef"));
            } else if (word == QLatin1String("#else")) {
                if (!blockOpen || inElse)
                    throw Exception("(%1:%2) macro #else-block unexpected", filename, n);
                inElse = true;
                keep = !keep;
            } else if (word == QLatin1String("#endif")) {
                if (!blockOpen)
                    throw Exception("(%1:%2) macro #endif-block unexpected", filename, n);
                blockOpen = false;
                inElse = false;
                keep = true;
            } else if (word == QLatin1String("#define")) {
                // A definition in a branch that is not kept defines nothing.
                if (keep && !name.isEmpty()) {
                    // For "#define LIST /a/ /b/" the name is "LIST" and the value "/a/ /b/". Both
                    // lists grow together to keep their indexes aligned.
                    deflist->append(name);
                    vallist->append(argBlank < 0 ? QString() : argument.mid(argBlank + 1));
                }
            }
            out += QLatin1Char('\n');
            continue;
        }
        if (!keep) {
            out += QLatin1Char('\n');
            continue;
        }
        // Values can contain macros themselves, so the line is expanded again until nothing is
        // left. The limit is tested after None, which lets a line finish with exactly 50
        // substitutions.
        for (int substitutions = 0;; ++substitutions) {
            QString next;
            const MacroStep step = macroStep(line, *deflist, *vallist, &next);
            if (step == MacroStep::None)
                break;
            if (substitutions == maxSubstitutions)
                throw Exception(
                    "(%1:%2) Macro parsing failure - incomplete after 50 substitutions.",
                    filename, n);
            if (step == MacroStep::Failed)
                throw Exception("(%1:%2) Macro parsing failure.", filename, n);
            line = next;
            used = true;
        }
        out += line + QLatin1Char('\n');
    }
    return used ? out : QString();
}

// Reads a named list once; a second call with the same refname is ignored with a warning. The list
// is not copied, only pointed to through slist_ while importAll runs.
void DocManager::addCommandDocStringList(const QString& refname, const QStringList& list,
                                         bool test)
{
    if (doSphinx_ || !validationEnabled() || list.isEmpty())
        return;
    filename_ = refname;
    if (sourceList_.contains(refname)) {
        warn(build("CommandDoc: Ignore repeated doc ({})", refname));
        return;
    }
    sourceList_.append(refname);
    bDebugParse_ = test;
    slist_ = &list;
    bAnyError_ = false;
    {
        // Clears slist_ even if importAll throws; otherwise it would go on pointing at the
        // caller's list and hide fileLines_ from later reads.
        SourceScope scope(slist_);
        importAll();
    }
    if (bAnyError_ && term_)
        term_->information("Error(s) in StringList: {}", refname);
}

// Common end of both file paths. slist_ has to be null for the reader to use fileLines_.
// bAnyError_ is reset here and left set on return, which is how addCommandDocFileList tells good
// files from bad ones.
void DocManager::readLines(const QStringList& lines, const QString& sourceName)
{
    slist_ = nullptr;
    fileLines_ = lines;
    filename_ = sourceName;
    bAnyError_ = false;
    try {
        importAll();
    } catch (...) {
        fileLines_.clear();
        throw;
    }
    fileLines_.clear();
    if (bAnyError_ && term_)
        term_->information("Error(s) in file: {}", sourceName);
}

// Tries the preprocessor first and reads the file directly if that returns nothing.
void DocManager::addCommandDocFile(const QString& filename, bool test)
{
    bDebugParse_ = test;
    if (filename.isEmpty()) {
        warn("CommandDoc: Empty file name.");
        return;
    }
    shared::requireRegularFile(filename);
    // The macro lists are made anew for each call, so a #define in one file has no effect on the
    // next.
    QList<QString> deflist;
    QList<QString> vallist;
    predefinedMacros(&deflist, &vallist);
    const QString expanded = processFileWithPP(filename, &deflist, &vallist);
    if (!expanded.isEmpty()) {
        // The expanded text is read from memory; its definitions carry the name "temp.txt".
        readLines(splitLines(expanded), expandedSourceName);
        if (term_)
            term_->information("Import file {} with macros complete", filename);
        return;
    }
    addCommandDocFile0(filename);
    if (term_)
        term_->information("Import file {} complete", filename);
}

// Reads a file as it stands, without macro expansion. All lines are collected and the file is
// closed before parsing begins, and a failed read closes it as well before the exception goes on.
void DocManager::addCommandDocFile0(const QString& filename)
{
    if (filename.isEmpty())
        return;
    slist_ = nullptr;
    QStringList lines;
    file_.filename(IString(filename));
    file_.open(shared::IFile::Text);
    try {
        for (const std::string& line : file_.readAllLines())
            lines.append(QString::fromUtf8(line.data(), int(line.size())));
    } catch (...) {
        file_.close();
        throw;
    }
    file_.close();
    readLines(lines, filename);
}

// Reads a file that names one markup file per line; blank lines are skipped and names are used as
// written. The files go straight to addCommandDocFile0, so their macros are not expanded. An
// exception from one of them ends the whole run before the summary.
void DocManager::addCommandDocFileList(const QString& filename, bool test)
{
    bDebugParse_ = test;
    if (filename.isEmpty()) {
        warn("CommandDoc: Empty file name.");
        return;
    }
    shared::requireRegularFile(filename);
    QFile list(filename);
    if (!list.open(QIODevice::ReadOnly)) {
        warn(build("CommandDoc: Failed to open file ({})", filename));
        return;
    }
    const QStringList names = splitLines(QString::fromUtf8(list.readAll()));
    list.close();
    int good = 0;
    int bad = 0;
    for (const QString& raw : names) {
        const QString name = raw.trimmed();
        if (name.isEmpty())
            continue;
        addCommandDocFile0(name);
        // The flag speaks for this file alone, since readLines resets it at each start.
        if (bAnyError_)
            ++bad;
        else
            ++good;
    }
    if (term_)
        term_->information("Imported {} files (and {} files with problems)", good, bad);
}

} // namespace kelvorxd

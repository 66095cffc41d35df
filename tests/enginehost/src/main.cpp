// The engine test host. Loads an engine library through the dynamic loader by name and
// version, binds it to the host's input and output, and types the lines of a script (a file,
// or standard input) at it one command at a time.
//
//   enginehost --engine NAME --major N [--minor N] [--library PATTERN] [--key KEY]
//              [--auto-test] [--strip-cwd] [--no-echo] [--mask PREFIX]... [SCRIPT | -]
//              [-- ARGUMENT...]
//
// The arguments after "--" are the program's command line as the engine reads it
// (preCommandLineArguments, then commandLineArguments, which runs the lines of
// fromCommandLineArguments) before the script; with them and no script the host reads no
// script. The running program's copies (system::cloneModule) get the host's engine options
// and "--" before their arguments, so that a copy of the host is a copy of the program.
//
// Script lines are commands, shown as "> " and the line before they run; a line continued by
// the command language's continuation mark is sent together with the lines that finish it.
// Lines starting with "#>" queue answers for the engine's requests instead, or act at once:
//   #> line TEXT     a typed line (input requests, input boxes)
//   #> prompt N      the option chosen at a prompt, from 1
//   #> key C         a single key
//   #> masters A B   the project's master data files (none when nothing follows)
//   #> queue TEXT    a command typed while the engine works: handed to it at its next poll
//   #> interrupt N   the user interrupts at the engine's N-th poll from now (default 1); the
//                    interrupt stays up until that command ends
//   #> file NAME     runs the data file NAME (relative to the working folder) as one input item,
//                    as the program's editor runs a file; it ends like a typed command
// --strip-cwd removes the host's working folder (and the separator after it) from everything
// it prints; --mask shows the rest of every printed line that begins with PREFIX as "*" (for
// values that change from run to run). Exit status: 0 after the script, 1 when an exception left
// the engine, 2 for a bad command line or script (also one holding a NUL byte), 3 when the engine
// cannot be loaded or initialised.
#include "host.h"

#include "base/src/baseexception.h"
#include "base/src/istring.h"
#include "kernel/interface/ikernel.h"
#include "kernel/interface/iprogram.h"
#include "loader/include/dynamic.h"
#include "module/src/inputitem.h"
#include "module/src/tokenizer.h"
#include "shared/src/debugconsole.h"
#include "shared/src/settings.h"
#include "system/include/system.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTextStream>

#include <cstdio>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <exception>
#include <string_view>
#include <utility>

namespace {

struct Options {
    QString engine;
    uint32_t major = 0;
    uint32_t minor = 0;
    QString library;
    QString key;
    QString script;
    bool autoTest = false;
    bool stripCwd = false;
    bool echo = true;
    bool startUp = false;  // show what the engine says while it starts
    QStringList masks;     // prefixes of lines whose rest is masked
    QStringList arguments; // after "--": the program's command line
    bool hasArguments = false;
};

int usage(const char* why)
{
    std::fprintf(stderr,
                 "enginehost: %s\nusage: enginehost --engine NAME --major N [--minor N] "
                 "[--library PATTERN] [--key KEY] [--auto-test] [--strip-cwd] "
                 "[--no-echo] [--start-up] [--mask PREFIX]... [SCRIPT | -] "
                 "[-- ARGUMENT...]\n",
                 why);
    return 2;
}

bool readNumber(const char* text, uint32_t* value)
{
    bool ok = false;
    *value = QString::fromUtf8(text).toUInt(&ok);
    return ok;
}

// The text of the script; `why` tells what failed when it cannot be read.
QByteArray readScript(const QString& name, bool* ok, QString* why)
{
    QFile file;
    if (name.isEmpty() || name == QLatin1String("-"))
        *ok = file.open(stdin, QIODevice::ReadOnly);
    else {
        file.setFileName(name);
        *ok = file.open(QIODevice::ReadOnly);
    }
    if (!*ok) {
        *why = QStringLiteral("the script cannot be read");
        return {};
    }
    QByteArray bytes = file.readAll();
    if (const auto* nul = static_cast<const char*>(
            std::memchr(bytes.constData(), '\0', size_t(bytes.size())))) {
        *ok = false;
        *why = QStringLiteral("the script holds a NUL byte in line %1")
                   .arg(bytes.left(int(nul - bytes.constData())).count('\n') + 1);
        return {};
    }
    return bytes;
}

// Writes the `n` bytes of a line as UTF-16 units when they are all ASCII (false otherwise,
// `units` then unusable), eight at a time where SSE2 is there; `marked` tells whether they hold
// the continuation mark or a dot, without which a line is not continued.
bool widenAscii(const char* bytes, size_t n, char16_t* units, bool* marked)
{
#if defined(__SSE2__)
    if (n >= 8) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i mark = _mm_set1_epi8(kelvor::Tokenizer::continuationMark);
        const __m128i dot = _mm_set1_epi8('.');
        __m128i high = zero;
        __m128i marks = zero;
        auto eight = [&](size_t at) {
            const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes + at));
            high = _mm_or_si128(high, b);
            marks = _mm_or_si128(marks, _mm_or_si128(_mm_cmpeq_epi8(b, mark), _mm_cmpeq_epi8(b, dot)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(units + at), _mm_unpacklo_epi8(b, zero));
        };
        size_t k = 0;
        for (; k + 8 <= n; k += 8)
            eight(k);
        // The last units again, from eight before the end.
        if (k < n)
            eight(n - 8);
        *marked = _mm_movemask_epi8(marks) != 0;
        return _mm_movemask_epi8(high) == 0;
    }
#endif
    unsigned char high = 0;
    bool found = false;
    for (size_t k = 0; k < n; ++k) {
        const auto c = static_cast<unsigned char>(bytes[k]);
        high |= c;
        found = found || c == kelvor::Tokenizer::continuationMark || c == '.';
        units[k] = char16_t(c);
    }
    *marked = found;
    return high < 0x80;
}

// The lines of a script's text, one at a time: a line feed ends a line (the last line needs
// none) and a carriage return before it is dropped. Each line becomes a string only when it is
// read, so a long script is held once, as its bytes.
class ScriptLines {
public:
    explicit ScriptLines(QByteArray bytes) : bytes_(std::move(bytes)) {}
    bool atEnd() const { return next_ >= size_t(bytes_.size()); }
    // The next line into `text`, and its bytes in `bytes` (valid while the lines are). An ASCII
    // line takes the storage of `text` when no other string shares it (the host's lines are made
    // one after another: a line the engine let go lends its block to the next but one).
    // `marked` false: the line holds neither the continuation mark nor a dot.
    void next(std::string_view* bytes, QString* text, bool* marked)
    {
        const char* begin = bytes_.constData() + next_;
        const size_t left = size_t(bytes_.size()) - next_;
        const auto* feed = static_cast<const char*>(std::memchr(begin, '\n', left));
        size_t length = feed ? size_t(feed - begin) : left;
        next_ += feed ? length + 1 : length;
        if (length > 0 && begin[length - 1] == '\r')
            --length;
        const std::string_view line(begin, length);
        *bytes = line;
        *marked = true;
        if (text->isDetached() && text->capacity() >= int(length)) {
            // A line as long as the one lent (runs of like lines) keeps its size as it is.
            if (text->size() != int(length))
                text->resize(int(length));
            if (widenAscii(begin, length, reinterpret_cast<char16_t*>(text->data()), marked))
                return;
            // Not ASCII: no second scan to tell so.
            *marked = true;
            *text = QString::fromUtf8(begin, int(length));
            return;
        }
        *text = isAscii(line) ? QString::fromLatin1(begin, int(length))
                              : QString::fromUtf8(begin, int(length));
    }

private:
    QByteArray bytes_;
    size_t next_ = 0;
};

// Whether the line (its UTF-8 bytes) holds the continuation mark or three dots, the only lines
// that can be continued; most lines hold neither.
bool mayContinue(std::string_view line)
{
    if (line.find(kelvor::Tokenizer::continuationMark) != std::string_view::npos)
        return true;
    return line.find("...") != std::string_view::npos;
}

// The word of a "#>" line and the text after it.
std::pair<QString, QString> splitDirective(const QString& directive)
{
    const QString body = directive.mid(2).trimmed();
    const int blank = body.indexOf(QLatin1Char(' '));
    return {blank < 0 ? body : body.left(blank), blank < 0 ? QString() : body.mid(blank + 1)};
}

// Queues the answer of a "#>" line (script line `number`); false when the line is not
// understood.
bool queueAnswer(const QString& directive, uint32_t number, enginehost::Answers& answers)
{
    const auto [word, rest] = splitDirective(directive);
    if (word == QLatin1String("queue") && !rest.isEmpty()) {
        answers.queued.emplace_back(rest, QStringLiteral("Keyboard"), number, true, true);
        return true;
    }
    if (word == QLatin1String("line")) {
        answers.lines.push_back(rest);
        return true;
    }
    if (word == QLatin1String("interrupt")) {
        bool ok = true;
        const int n = rest.trimmed().isEmpty() ? 1 : rest.trimmed().toInt(&ok);
        if (!ok || n < 1)
            return false;
        answers.interruptAtPoll = n;
        return true;
    }
    if (word == QLatin1String("prompt")) {
        bool ok = false;
        const uint32_t n = rest.trimmed().toUInt(&ok);
        if (ok)
            answers.prompts.push_back(n);
        return ok;
    }
    if (word == QLatin1String("masters")) {
        answers.masters = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        return true;
    }
    if (word == QLatin1String("key") && !rest.isEmpty()) {
        answers.keys.push_back(rest[0].unicode());
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The build's own settings store, as the program of this build uses.
    shared::Settings::useApplication(KELVOR_ENGINE_KEY);
    Options o;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (!std::strcmp(a, "--engine")) {
            const char* v = value();
            if (!v)
                return usage("--engine needs a name");
            o.engine = QString::fromUtf8(v);
        } else if (!std::strcmp(a, "--major") || !std::strcmp(a, "--minor")) {
            const char* v = value();
            if (!v || !readNumber(v, !std::strcmp(a, "--major") ? &o.major : &o.minor))
                return usage("--major and --minor need a number");
        } else if (!std::strcmp(a, "--library")) {
            const char* v = value();
            if (!v)
                return usage("--library needs a pattern");
            o.library = QString::fromUtf8(v);
        } else if (!std::strcmp(a, "--key")) {
            const char* v = value();
            if (!v)
                return usage("--key needs a text");
            o.key = QString::fromUtf8(v);
        } else if (!std::strcmp(a, "--auto-test")) {
            o.autoTest = true;
        } else if (!std::strcmp(a, "--start-up")) {
            o.startUp = true;
        } else if (!std::strcmp(a, "--strip-cwd")) {
            o.stripCwd = true;
        } else if (!std::strcmp(a, "--no-echo")) {
            o.echo = false;
        } else if (!std::strcmp(a, "--mask")) {
            const char* v = value();
            if (!v)
                return usage("--mask needs a prefix");
            o.masks << QString::fromUtf8(v);
        } else if (!std::strcmp(a, "--")) {
            o.hasArguments = true;
            for (++i; i < argc; ++i)
                o.arguments << QString::fromUtf8(argv[i]);
        } else if (a[0] == '-' && a[1] != 0) {
            return usage("unknown option");
        } else if (o.script.isEmpty()) {
            o.script = QString::fromUtf8(a);
        } else {
            return usage("more than one script");
        }
    }
    if (o.engine.isEmpty())
        return usage("no engine named");

    bool readable = false;
    QString why;
    QByteArray scriptText;
    if (o.hasArguments && o.script.isEmpty())
        readable = true;
    else
        scriptText = readScript(o.script, &readable, &why);
    if (!readable)
        return usage(why.toUtf8().constData());
    {
        QStringList clone{QStringLiteral("--engine"), o.engine,
                          QStringLiteral("--major"),  QString::number(o.major),
                          QStringLiteral("--minor"),  QString::number(o.minor)};
        if (!o.library.isEmpty())
            clone << QStringLiteral("--library") << o.library;
        if (!o.key.isEmpty())
            clone << QStringLiteral("--key") << o.key;
        if (o.autoTest)
            clone << QStringLiteral("--auto-test");
        clone << QStringLiteral("--");
        kelvor::system::setCloneArguments(clone);
    }

    enginehost::Printer printer;
    // What goes to standard error (the debug console, Qt's messages) follows what was printed
    // before it, as a reader of both streams merged (a parent running this host) sees them.
    shared::setDebugConsoleHandler([](const std::string& text) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", text.c_str());
    });
    static const QtMessageHandler qtHandler = qInstallMessageHandler(nullptr);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context,
                              const QString& message) {
        std::fflush(stdout);
        if (qtHandler)
            qtHandler(type, context, message);
    });
    if (o.stripCwd)
        printer.setStrip(QDir::currentPath() + QLatin1Char('/'));
    for (const QString& m : o.masks)
        printer.addMask(m);
    enginehost::Answers answers;
    enginehost::Output output(printer);
    enginehost::Input input(printer, answers, o.autoTest);

    kelvor::IProgram* program = nullptr;
    uint32_t minor = 0;
    try {
        const QString file = dynamic::expandPattern(o.library, o.engine, o.major);
        const dynamic::LibInfo info =
            dynamic::createInstance(QFileInfo(file), o.engine, o.major, o.minor, o.key);
        program = static_cast<kelvor::IProgram*>(info.object_);
        minor = info.version_;
    } catch (const std::exception& e) {
        printer.line(QStringLiteral("*** ") + QString::fromUtf8(e.what()));
        return 3;
    }
    // The library's exports as the loader checked them: its name and major version equal the
    // ones asked for, and the loader reports its minor version. (An engine object learns its
    // own name only when it is initialised.)
    printer.line(QStringLiteral("[host] engine %1 %2.%3").arg(o.engine).arg(o.major).arg(minor));
    kelvor::IKernel* kernel = program->getIKernel();
    // What the engine says while it starts (a warning for each module plug-in that is not
    // there) is left out unless asked for; its errors are always shown.
    output.setQuiet(!o.startUp);
    const bool failed = !kernel || kernel->initialize(&input, &output);
    output.setQuiet(false);
    if (failed) {
        printer.line(QStringLiteral("*** Kernel failed to initialize."));
        program->destroy();
        return 3;
    }
    input.setKernel(kernel);
    bool aborted = false;
    struct Receiver : shared::Connector {
    } receiver;
    kernel->abort.connect(&receiver, [&aborted]() { aborted = true; });
    // The editor's tag (the debugger's stopping place), as the program would select it.
    kernel->tagInEditor.connect(&receiver, [&printer](const QString& source, long long line,
                                                      long long from, long long to) {
        printer.line(QStringLiteral("[host] tag in editor: %1 line %2 columns %3 to %4")
                         .arg(source)
                         .arg(line)
                         .arg(from)
                         .arg(to));
    });

    int status = 0;
    if (o.hasArguments) {
        // The program's command line, as the program hands it to the engine.
        QStringList arguments = o.arguments;
        try {
            if (!kernel->preCommandLineArguments(&arguments))
                kernel->commandLineArguments(arguments);
        } catch (const std::exception& e) {
            printer.line(QStringLiteral("*** [host] uncaught: ") + QString::fromUtf8(e.what()));
            status = 1;
        }
        input.endCommand();
    }
    const kelvor::Tokenizer tokenizer;
    // The lines of the command being gathered, the first `gathered` of the list: the list keeps
    // its entries from one command to the next.
    QList<kelvor::InputLine> command;
    int gathered = 0;
    ScriptLines script(std::move(scriptText));
    // The text of the line before the last: the engine has let it go by the time the next line
    // is read, so that line is written into its storage.
    QString lent;
    const QString noPath;
    for (int i = 0; !script.atEnd() && !aborted; ++i) {
        std::string_view bytes;
        QString text = std::move(lent);
        bool marked = true;
        script.next(&bytes, &text, &marked);
        if (gathered == 0 && bytes.substr(0, 2) == "#>") {
            const auto [word, rest] = splitDirective(text);
            if (word == QLatin1String("file") && !rest.isEmpty()) {
                printer.line(QStringLiteral("[host] file: ") + rest);
                try {
                    kernel->processCommands(new kelvorxd::InputItemFile(rest), rest, false, false);
                } catch (const std::exception& e) {
                    printer.line(QStringLiteral("*** [host] ") + QString::fromUtf8(e.what()));
                    status = 1;
                }
                // The file was one command of the editor: a scripted interrupt ends with it.
                input.endCommand();
                printer.flush();
                continue;
            }
            if (!queueAnswer(text, uint32_t(i + 1), answers)) {
                printer.line(QStringLiteral("[host] bad script line %1: %2").arg(i + 1).arg(text));
                status = 2;
                break;
            }
            continue;
        }
        if (o.echo)
            printer.line(QStringLiteral("> ") + text);
        kelvor::InputLine line(text, QStringLiteral("Keyboard"), uint32_t(i + 1), gathered == 0,
                               true);
        if (gathered < command.size()) {
            kelvor::InputLine& slot = command[gathered];
            if (gathered == 0)
                lent = std::move(slot.text_);
            slot = std::move(line);
        }
        else
            command.append(std::move(line));
        ++gathered;
        // Only a line holding the continuation mark or three dots can be continued: the others
        // need no splitting here.
        if (!script.atEnd() && marked && mayContinue(bytes)) {
            std::vector<kelvor::Token> tokens;
            if (tokenizer.split(text, 0, tokens).continued)
                continue;
        }
        if (gathered < command.size())
            command.erase(command.begin() + gathered, command.end());
        gathered = 0;
        try {
            kernel->processCommands(command, noPath, false);
        } catch (const std::exception& e) {
            // The engine lets nothing escape its loop; report what did.
            printer.line(QStringLiteral("*** [host] uncaught: ") + QString::fromUtf8(e.what()));
            status = 1;
        }
        input.endCommand();
        printer.flush();
    }
    kernel->disconnectFromInterface();
    program->destroy();
    return status;
}

// The input stack: reading, popping, unwinding after errors, echo; the secret of a command.
#include "module/src/inputstack.h"

#include "module/src/inputitem.h"
#include "module/src/kernelbase.h"
#include "module/src/kernelinput.h"
#include "base/src/baseexception.h"

#include <QtCore/QDir>

#include <algorithm>
#include <string_view>

namespace kelvorxd {

namespace {

// Whether `text` holds nothing but white space (as QString::trimmed sees it).
bool isBlank(const QString& text)
{
    for (const QChar c : text) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

// Whether an item's type() is `type`, read in place (the checks of each line's item).
bool isType(const char* name, std::string_view type)
{
    // Cannot run past the end of a shorter name, as its closing zero already differs from the next
    // character of `type`. The final test rejects longer names: "files" is not "file".
    for (const char c : type) {
        if (*name++ != c)
            return false;
    }
    return *name == 0;
}

} // namespace

InputStack::InputStack(Terminal* term) : term_(term) {}

InputStack::~InputStack()
{
    // An exception leaving a destructor would end the program, so it is caught here.
    try {
        popAll(true);
    } catch (...) {
        // A receiver of the pop notice failed; the items go regardless.
        items_.clear();
    }
}

// Asks the top item for a line; an item that has none is popped and the one below is asked. An
// empty stack gives a default InputLine. Blank lines and lines of "file" items are returned but
// not recorded. When recordDue is given, a line to be recorded is only reported there, and the
// caller has to pass it to record() itself.
kelvor::InputLine InputStack::getInput(const kelvor::InputContext& context, bool* recordDue)
{
    lastShown_ = false;
    if (recordDue)
        *recordDue = false;
    while (kelvor::IInputItem* item = current()) {
        kelvor::InputLine line;
        if (item->getLine(context, &line)) {
            lastShown_ = !line.interactive_ && !item->echoSuppressed();
            if (record_ && recordLines_ && !isType(item->type(), "file") &&
                !isBlank(line.text_)) {
                if (recordDue)
                    *recordDue = true;
                else
                    record_->addInput(line);
            }
            return line;
        }
        pop();
    }
    return kelvor::InputLine();
}

void InputStack::record(const kelvor::InputLine& line, const QString* masked) const
{
    if (!record_)
        return;
    if (masked)
        record_->addMaskedInput(line, *masked);
    else
        record_->addInput(line);
}

// Speaks of the line getInput returned last; it is false when that call found the stack empty. A
// missing echoShown_ counts as shown.
bool InputStack::echoDue() const
{
    // Echo is switched while no command is running, so a command is shown whole or not at all.
    return lastShown_ && echo_ && (!echoShown_ || echoShown_());
}

void InputStack::echo(const QString& prompt, const QString& text) const
{
    if (echo_)
        echo_(prompt, text);
}

void InputStack::push(kelvor::IInputItem* item)
{
    if (!item)
        return;
    // Ownership is taken before anything can throw, so a refused item is freed. The message below
    // may still use it, as it lives until the scope is left.
    std::unique_ptr<kelvor::IInputItem> owned(item);
    if (int(items_.size()) >= maxDepth)
        throw Exception("Input items are nested more than {} deep: \"{}\" is not read.",
                        maxDepth, item->name());
    // Only a keyboard item says "keyboard" (checked first: a cast per typed line costs more).
    if (isType(item->type(), "keyboard")) {
        // A keyboard item that already has an input keeps it.
        if (auto* keyboard = dynamic_cast<InputItemKeyboard*>(item); keyboard && !keyboard->input())
            keyboard->setInput(textInput_);
    }
    // Has to come before push_back: items_.empty() is how the first item is recognised.
    if (record_) {
        // A data file run as the first item stands in the record as the line that calls it.
        if (recordLines_ && items_.empty() && isType(item->type(), "file")) {
            const QString call = item->stateCommand(nullptr);
            if (!call.isEmpty())
                record_->addInput(kelvor::InputLine(call, item->name(), 1, true, false));
        }
        const QStringList files = item->files();
        for (const QString& file : files)
            record_->record().addFile(file, QStringLiteral("data"));
    }
    // The signals follow this step, so their receivers find the new item already on the stack. The
    // name is fetched only when someone listens.
    items_.push_back(std::move(owned));
    const bool forward = pushForward_ && pushForward_->anyConnected();
    if (forward || pushSignal_.anyConnected()) {
        const QString name = item->name();
        if (forward)
            (*pushForward_)(item->type(), name, true);
        pushSignal_(item->type(), name, true);
    }
}

void InputStack::addAllFiles() const
{
    if (!record_)
        return;
    // addFile matches by name and role, so files already recorded are refreshed and not listed
    // twice.
    for (const QString& file : allFiles())
        record_->record().addFile(file, QStringLiteral("data"));
}

void InputStack::pop()
{
    if (items_.empty())
        return;
    // The item leaves the stack before the signals go out, so receivers see the stack without it,
    // yet it stays alive here for its type and name.
    std::unique_ptr<kelvor::IInputItem> item = std::move(items_.back());
    items_.pop_back();
    const bool forward = popForward_ && popForward_->anyConnected();
    if (forward || popSignal_.anyConnected()) {
        const QString name = item->name();
        if (forward)
            (*popForward_)(item->type(), name);
        popSignal_(item->type(), name);
    }
}

// Without notify the items are destroyed with no signal. With it, emptiness is tested anew after
// each pop, so an item pushed by a receiver goes too.
void InputStack::popAll(bool notify)
{
    if (!notify) {
        items_.clear();
        return;
    }
    while (!items_.empty())
        pop();
}

// Stops at the topmost item that keeps on error and leaves it in place. True means there was none
// and the stack is now empty.
bool InputStack::popToExpectedErrorItem()
{
    while (!items_.empty() && !items_.back()->keepOnError())
        pop();
    return items_.empty();
}

void InputStack::suppressEcho()
{
    if (kelvor::IInputItem* item = current())
        item->suppressEcho();
}

QString InputStack::currentInputDirectory() const
{
    // Searched from the top, so the innermost item with a directory decides; the process's working
    // directory is the fallback.
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        const QString dir = (*it)->directory();
        if (!dir.isEmpty())
            return dir;
    }
    return QDir::currentPath();
}

QString InputStack::getCurrentStateCommand(QStringList* files) const
{
    QStringList words;
    // Goes from the bottom up, so the outermost command comes first. Empty commands are left out
    // to avoid double blanks.
    for (const auto& item : items_) {
        const QString command = item->stateCommand(files);
        if (!command.isEmpty())
            words << command;
    }
    return words.join(QLatin1Char(' '));
}

QStringList InputStack::allFiles() const
{
    QStringList files;
    for (const auto& item : items_)
        files << item->files();
    return files;
}

namespace secrets {

// Returns the index of the token holding the secret, or -1. Words may be shortened and in either
// case: "MA pass x" gives 2, and "prog mail pass x" gives 3 because the optional first word shifts
// the rest.
int secretIndex(const kelvor::Token* const* tokens, int n)
{
    auto abbreviates = [](const kelvor::Token* t, std::string_view word) {
        if (t->isGroup() || t->text.empty() || t->text.size() > word.size())
            return false;
        for (size_t i = 0; i < t->text.size(); ++i) {
            char c = t->text[i];
            if (c >= 'A' && c <= 'Z')
                c = char(c + 32);
            if (c != word[i])
                return false;
        }
        return true;
    };
    n = std::min(n, headTokens);
    int i = 0;
    if (i < n && abbreviates(tokens[i], "program"))
        ++i;
    // All three tokens must be there before two are compared; a command that stops after the
    // password word has nothing to hide yet.
    if (i + 2 >= n)
        return -1;
    if (!abbreviates(tokens[i], "mail") || !abbreviates(tokens[i + 1], "password"))
        return -1;
    return i + 2;
}

QString masked(const QString& text, const kelvor::Token& secret)
{
    if (secret.first < 0 || secret.first >= text.size())
        return text;
    QString out = text;
    // `last` is inclusive, hence the + 1, and is held within the text. In "mail password abc" the
    // secret spans 14 to 16, so three characters are replaced. The eight stars do not reveal its
    // length.
    out.replace(secret.first, std::min(secret.last, int(text.size()) - 1) - secret.first + 1,
                QStringLiteral("********"));
    return out;
}

QString maskedCalls(const QString& text)
{
    static const QLatin1String name("mail.password");
    // Most lines hold no '.' at all, which every call needs.
    if (!text.contains(QLatin1Char('.')))
        return text;
    int from = text.indexOf(name, 0, Qt::CaseInsensitive);
    if (from < 0)
        return text;
    QString out = text;
    while (from >= 0) {
        int i = from + int(name.size());
        while (i < out.size() && (out[i] == QLatin1Char(' ') || out[i] == QLatin1Char('\t')))
            ++i;
        // The name without a bracket is no call; the search goes on behind it.
        if (i >= out.size() || out[i] != QLatin1Char('(')) {
            from = out.indexOf(name, i, Qt::CaseInsensitive);
            continue;
        }
        const int open = i++;
        // To the bracket that closes the call, past quoted texts and inner brackets.
        int depth = 1;
        QChar quote;
        // A bracket inside quotes does not count, so mail.password("a)b") becomes
        // mail.password(********). If the call is never closed, i reaches the end and the whole
        // rest is masked.
        for (; i < out.size(); ++i) {
            const QChar c = out[i];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                quote = c;
            } else if (c == QLatin1Char('(')) {
                ++depth;
            } else if (c == QLatin1Char(')') && --depth == 0) {
                break;
            }
        }
        int next = i;
        if (i > open + 1) {
            static const QString stars = QStringLiteral("********");
            out.replace(open + 1, i - open - 1, stars);
            // Replacing changes the length, so the search resumes after the stars and not at the
            // old i. An empty call is left as it is.
            next = open + 1 + int(stars.size());
        }
        from = out.indexOf(name, next, Qt::CaseInsensitive);
    }
    return out;
}

} // namespace secrets

QString SecretMasker::mask(const QString& line)
{
    const int index = line_++;
    const size_t before = head_.size();
    std::vector<kelvor::Token> tokens;
    const bool continued = tokenizer_.split(line, index, tokens).continued;
    for (kelvor::Token& t : tokens) {
        // The cap also keeps the pointer array below, which has headTokens places, from being
        // overrun.
        if (head_.size() >= size_t(secrets::headTokens))
            break;
        head_.push_back(std::move(t));
    }
    QString result = line;
    // Only a line that brought tokens to the head can hold the secret.
    if (head_.size() > before) {
        const kelvor::Token* head[secrets::headTokens];
        for (size_t i = 0; i < head_.size(); ++i)
            head[i] = &head_[i];
        const int secret = secrets::secretIndex(head, int(head_.size()));
        // Token positions count within their own line, so the secret may be cut out only if it
        // came with this one.
        if (secret >= int(before) && head_[size_t(secret)].line == index)
            result = secrets::masked(line, head_[size_t(secret)]);
    }
    // The command ends here, and the next line must start with an empty head and number 0.
    if (!continued)
        reset();
    return secrets::maskedCalls(result);
}

void SecretMasker::reset()
{
    head_.clear();
    line_ = 0;
}

bool InputStackStateCalculator::safeInterruptAllowed() const
{
    const KernelBase* kernel = KernelBase::global_;
    // With no kernel there is nothing to forbid an interrupt, so the answer is true.
    return !kernel || kernel->safeInterruptAllowed();
}

QString InputStackStateCalculator::stateCommand(QStringList* files) const
{
    return stack_ ? stack_->getCurrentStateCommand(files) : QString();
}

} // namespace kelvorxd

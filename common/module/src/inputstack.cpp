// The input stack: reading, popping, unwinding after errors, echo with masking.
#include "module/src/inputstack.h"

#include "module/src/inputitem.h"
#include "module/src/kernelbase.h"
#include "module/src/tokenizer.h"

#include <QtCore/QDir>

namespace kelvorxd {

InputStack::InputStack(Terminal* term) : term_(term) {}

InputStack::~InputStack()
{
    try {
        popAll(true);
    } catch (...) {
        // A receiver of the pop notice failed; the items go regardless.
        items_.clear();
    }
}

kelvor::InputLine InputStack::getInput(const kelvor::InputContext& context)
{
    while (kelvor::IInputItem* item = current()) {
        kelvor::InputLine line;
        if (item->getLine(context, &line)) {
            if (!line.interactive_ && !item->echoSuppressed())
                echoLine(context, line);
            return line;
        }
        pop();
    }
    pending_.clear();
    return kelvor::InputLine();
}

void InputStack::echoLine(const kelvor::InputContext& context, const kelvor::InputLine& line)
{
    // Nothing is shown (echo is switched while no command is running, so a command is either
    // shown whole or not at all).
    if (!echo_ || (echoShown_ && !echoShown_())) {
        pending_.clear();
        return;
    }
    const QString masked = maskSecrets(line.text_, pending_);
    // Keep the command's earlier lines while it is continued.
    static const kelvor::Tokenizer tokenizer;
    std::vector<kelvor::Token> tokens;
    if (tokenizer.split(line.text_, 0, tokens).continued)
        pending_ += line.text_ + QLatin1Char(' ');
    else
        pending_.clear();
    echo_(context.prompt_, masked);
}

void InputStack::push(kelvor::IInputItem* item)
{
    if (!item)
        return;
    if (auto* keyboard = dynamic_cast<InputItemKeyboard*>(item); keyboard && !keyboard->input())
        keyboard->setInput(textInput_);
    items_.emplace_back(item);
    pending_.clear();
    pushSignal_(item->type(), item->name(), true);
}

void InputStack::pop()
{
    if (items_.empty())
        return;
    std::unique_ptr<kelvor::IInputItem> item = std::move(items_.back());
    items_.pop_back();
    pending_.clear();
    popSignal_(item->type(), item->name());
}

void InputStack::popAll(bool notify)
{
    if (!notify) {
        items_.clear();
        pending_.clear();
        return;
    }
    while (!items_.empty())
        pop();
}

bool InputStack::popToExpectedErrorItem()
{
    while (!items_.empty() && !items_.back()->keepOnError())
        pop();
    pending_.clear();
    return items_.empty();
}

kelvor::IInputItem* InputStack::current() const
{
    return items_.empty() ? nullptr : items_.back().get();
}

void InputStack::suppressEcho()
{
    if (kelvor::IInputItem* item = current())
        item->suppressEcho();
}

QString InputStack::currentInputDirectory() const
{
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

QString InputStack::maskSecrets(const QString& line, const QString& previous)
{
    // The words of "program mail password" as a command names them: "program" may be left
    // out, and each word may be abbreviated as the command tables allow.
    static const kelvor::Tokenizer tokenizer;
    std::vector<kelvor::Token> before;
    std::vector<kelvor::Token> tokens;
    if (!previous.isEmpty())
        tokenizer.split(previous, 0, before);
    const QByteArray bytes = line.toUtf8();
    tokenizer.split(std::string_view(bytes.constData(), size_t(bytes.size())), 1, tokens);
    std::vector<const kelvor::Token*> all;
    for (const auto& t : before)
        all.push_back(&t);
    for (const auto& t : tokens)
        all.push_back(&t);
    // Abbreviations are recognised whatever the synonym switch says: masking too much is safe.
    auto abbreviates = [](const kelvor::Token* t, const char* word) {
        const QString text = QString::fromStdString(t->text);
        return !t->isGroup() && !text.isEmpty() &&
               QString::fromLatin1(word).startsWith(text, Qt::CaseInsensitive);
    };
    size_t i = 0;
    if (i < all.size() && abbreviates(all[i], "program"))
        ++i;
    if (i + 2 >= all.size())
        return line;
    if (!abbreviates(all[i], "mail") || !abbreviates(all[i + 1], "password"))
        return line;
    const kelvor::Token* secret = all[i + 2];
    if (secret->line != 1)
        return line; // the password is on an earlier line, which was masked already
    // Columns count UTF-16 units of this line.
    QString masked = line;
    masked.replace(secret->first, secret->last - secret->first + 1, QStringLiteral("********"));
    return masked;
}

bool InputStackStateCalculator::safeInterruptAllowed() const
{
    const KernelBase* kernel = KernelBase::global_;
    return !kernel || kernel->safeInterruptAllowed();
}

QString InputStackStateCalculator::stateCommand(QStringList* files) const
{
    return stack_ ? stack_->getCurrentStateCommand(files) : QString();
}

} // namespace kelvorxd

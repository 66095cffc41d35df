/*
 * Reads the words after "program mail", picks a setting or action by keyword, and passes the value
 * that follows to the mail client. The client is looked up again through mail() on each use, so
 * nothing here holds a pointer to it. Operations that can be refused answer a bool, and a false
 * becomes an exception carrying the client's error text. The scripting intrinsics share mail() and
 * sendWithNotice() with this command.
 */
#include "kernel/src/mailcommand.h"

#include "kernel/src/kernel.h"
#include "kernel/src/interfacenames.h"
#include "kernel/interface/iprogram.h"
#include "module/src/parse.h"
#include "module/src/terminal.h"
#include "shared/src/mail.h"
#include "utility/src/textstream.h"

namespace kelvorxd {

MailCommand* MailCommand::global_ = nullptr;

MailCommand::MailCommand()
{
    global_ = this;
}

MailCommand::~MailCommand()
{
    // Cleared only if it still points here, so destroying an older object doesn't unregister a
    // newer one.
    if (global_ == this)
        global_ = nullptr;
}

shared::Mail& MailCommand::mail()
{
    // dynamic_cast of a null kernel gives null, so a missing kernel, a kernel that is no IProgram
    // and an absent interface all reach the one exception below. The later cast to shared::Mail is
    // unchecked: it relies on the registered IMail being a shared::Mail.
    auto* program = dynamic_cast<kelvor::IProgram*>(Kernel::global_);
    auto* mail = program ? static_cast<shared::IMail*>(
                               program->findInterface(interfacenames::of<shared::IMail>()))
                         : nullptr;
    if (!mail)
        throw Exception("The mail client is not available.");
    return *static_cast<shared::Mail*>(mail);
}

bool MailCommand::sendWithNotice(Terminal* term)
{
    const QString notice = QStringLiteral("Sending message...\nCommunicating with SMTP server...");
    // The destructor takes the notice down after send() has finished, and also when mail() or
    // send() throws. It needs the same text that put the notice up, so it keeps its own copy.
    struct Notice {
        Terminal* term;
        QString text;
        ~Notice()
        {
            if (term)
                term->waitNotice(false, text);
        }
    } guard{term, notice};
    if (term)
        term->waitNotice(true, notice);
    return mail().send();
}

namespace {

[[noreturn]] void raise(const shared::Mail& m)
{
    throw Exception(m.error());
}

} // namespace

void MailCommand::processMailCommand(Parse& parse)
{
    uint32_t which = 0;
    if (parse.isKeyword("account,add,body,clear,domain,host,list,password,port,remove,send,subject",
                        &which) != kelvor::IParse::rcOK) {
        // Any other word ends the command: nothing changes, nothing is reported.
        while (parse.isToken())
            parse.increment();
        return;
    }
    shared::Mail& m = mail();
    constexpr std::string_view recipientKinds = "to,cc,bcc,-attach attachment";
    // Keywords count from 1 in the order of the list above: "add" is 2, "remove" is 10. A word
    // inserted into the list shifts the case numbers after it.
    switch (which) {
    case 1:
        m.setMailFrom(IString(parse.toString()));
        break;
    case 2:
    case 10: {
        const uint32_t kind = parse.toKeyword(recipientKinds);
        const IString text(parse.toString());
        bool ok = true;
        // Kind 4 is an attachment and 1 to 3 are recipient lists. "add cc x" gives which 2 and
        // kind 2, so the call is addRecipient("cc", x, true).
        if (kind == 4)
            ok = which == 2 ? m.addAttachment(text) : m.removeAttachment(text);
        else {
            const IString word(kind == 1 ? "to" : kind == 2 ? "cc" : "bcc");
            ok = which == 2 ? m.addRecipient(word, text, true) : m.removeRecipient(word, text);
        }
        if (!ok)
            raise(m);
        break;
    }
    case 3: {
        const uint32_t kind = parse.toKeyword("file,string");
        // The client takes 0 for a file name and 1 for literal text.
        if (!m.setBody(kind == 1 ? 0 : 1, IString(parse.toString())))
            raise(m);
        break;
    }
    case 4:
        m.clear();
        break;
    case 5:
        m.setDomainName(IString(parse.toString()));
        break;
    case 6:
        m.setSmtpServerAddress(IString(parse.toString()));
        break;
    case 7:
        list(parse);
        break;
    case 8:
        m.setMailPassword(IString(parse.toString()));
        break;
    case 9:
        m.setSmtpPort(static_cast<uint32_t>(parse.toInt()));
        break;
    case 11:
        if (!sendWithNotice(parseTerminal(parse)))
            raise(m);
        break;
    case 12:
        m.setSubject(IString(parse.toString()));
        break;
    default:
        break;
    }
}

void MailCommand::list(Parse& parse)
{
    // Fetched before the page is opened, so a missing client throws before any heading is printed.
    const QStringList lines = mail().print();
    kelvor::Pagination page(parse, "Mail Settings");
    parse << "Mail Settings\n";
    for (const QString& line : lines)
        parse << line << "\n";
}

bool MailCommand::listCommand(Parse& parse) const
{
    if (parse.isKeyword("ma^il") != kelvor::IParse::rcOK)
        return false;
    list(parse);
    return true;
}

} // namespace kelvorxd

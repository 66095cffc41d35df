/*
 * Gives scripts the mail client's operations as functions. Each registered object carries a code,
 * and get() switches on it, converts the arguments and calls the client. Even the functions that
 * change a setting run through get(), since they are calls and not assignments. The client itself,
 * and the wait notice around a send, come from MailCommand.
 */
#include "kernel/src/maillibrary.h"

#include "kernel/src/mailcommand.h"
#include "module/src/terminal.h"
#include "shared/src/mail.h"
#include "tavi/src/main.h"

#include <iterator>
#include <limits>

namespace kelvorxd {

namespace {

// The position in this array becomes the intrinsic's code, so the order must match FID: entry 3 is
// mail.body and idSetBody is 3. A new signature needs its enum value at the same position.
constexpr const char* mailSignatures[] = {
    "bool = mail.clear()",
    "bool = mail.send()",
    "bool = mail.recipient.add(str,str)",
    "bool = mail.body(int,str)",
    "bool = mail.subject(str)",
    "bool = mail.attachment.add(str)",
    "bool = mail.recipient.delete(str,str)",
    "bool = mail.attachment.delete(str)",
    "bool = mail.host(str)",
    "bool = mail.account(str)",
    "bool = mail.password(str)",
    "bool = mail.domain(str)",
    "bool = mail.port(int)",
    "bool = mail.from(str)",
};

} // namespace

void MailLibrary::registerAll()
{
    tavi::Main* main = tavi::Main::global_;
    // Without a scripting runtime nothing is registered and no error is raised.
    if (!main)
        return;
    for (std::uint32_t i = 0; i < std::size(mailSignatures); ++i)
        main->registerLibrary(new MailLibrary(i, IString(mailSignatures[i])), false);
}

void MailLibrary::get(const tavi::GetArgument& arg, tavi::Parameter* result)
{
    // Looked up before the switch, so every function throws when there is no client, before any
    // argument is converted.
    shared::Mail& m = MailCommand::mail();
    auto text = [&](int i) { return arg[i].toString(); };
    bool ok = true;
    switch (code()) {
    case idClear:
        m.clear();
        break;
    case idSend:
        // Terminal::global_ may be null; the send then runs without a notice.
        ok = MailCommand::sendWithNotice(Terminal::global_);
        break;
    case idRecAdd:
        ok = m.addRecipient(text(0), text(1), true);
        break;
    case idSetBody: {
        const tavi::Parameter& kind = arg[0];
        // A bool is read as it is, and any other value as an integer over the full 64-bit range,
        // where nonzero means literal text. mail.body(0,"a.txt") therefore passes 0, a file name,
        // while 1, -5 or true pass 1.
        const bool string = kind.is(tavi::ParameterType::Bool)
                                ? kind.asBool()
                                : kind.toInt(std::numeric_limits<std::int64_t>::min(),
                                             std::numeric_limits<std::int64_t>::max()) != 0;
        ok = m.setBody(string ? 1 : 0, text(1));
        break;
    }
    case idSetSubject:
        m.setSubject(text(0));
        break;
    case idAttAdd:
        ok = m.addAttachment(text(0));
        break;
    case idRecDelete:
        ok = m.removeRecipient(text(0), text(1));
        break;
    case idAttDelete:
        ok = m.removeAttachment(text(0));
        break;
    case idSetHost:
        m.setSmtpServerAddress(text(0));
        break;
    case idSetAccount:
        m.setMailAccount(text(0));
        break;
    case idSetPassword:
        m.setMailPassword(text(0));
        break;
    case idSetDomain:
        m.setDomainName(text(0));
        break;
    case idSetPort:
        m.setSmtpPort(static_cast<std::uint32_t>(static_cast<std::int32_t>(arg[0].toInt(
            std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()))));
        break;
    case idSetFrom:
        m.setMailFrom(text(0));
        break;
    default:
        break;
    }
    // Setters that report no outcome leave ok true, so only the calls that assign it can raise the
    // client's error.
    if (!ok)
        throw Exception(m.error());
    result->setBool(true);
}

void MailLibrary::set(const tavi::SetArgumentList&) {}

} // namespace kelvorxd

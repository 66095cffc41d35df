// MailCommand ("Mail"): "program mail" passes the server, account and message settings on to
// the engine's mail client and sends the message; "program mail list" and the list hook for
// the word "mail" print its settings under "Mail Settings" (the password masked). A send, an
// added or removed recipient or attachment, or a body that the client refuses raises the
// client's own error. It never claims a line by itself.
#pragma once

#include "module/src/command.h"

namespace shared {
class Mail;
}

namespace kelvorxd {

class MailCommand : public Command {
public:
    MailCommand();
    ~MailCommand() override;

    static MailCommand* global_;

    IString getName() const override { return IString("Mail"); }
    bool listCommand(Parse& parse) const override;

    // The words after "program mail".
    void processMailCommand(Parse& parse);
    static void list(Parse& parse);

    // The engine's mail client; Exception when the engine has none.
    static shared::Mail& mail();
    // Runs the client's send under the terminal's wait notice, taken down on every exit.
    static bool sendWithNotice(Terminal* term);
};

} // namespace kelvorxd

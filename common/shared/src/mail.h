// shared::Mail (IMail): the engine's SMTP client. It keeps the server, the account, the
// recipients by kind, the attachments, the subject and the body, and sends one message per
// send() through its transport.
//
// The transport over libcurl never sends a password in clear: the connection is TLS from the
// start on port 465, otherwise it must switch to TLS with STARTTLS before anything else is
// said (a server without it gets no login and the send fails). The server's certificate is
// checked against the system's authorities, or against the file named by the setting
// "Mail/CertificateAuthorities" when that is set. The password is held only in memory; print()
// shows it masked and nothing logs it.
//
// Tests replace the transport (setTransport), so that nothing leaves the process unless a test
// points the real transport at a server of its own on the loopback interface.
#pragma once

#include "shared/interface/imail.h"

#include <QtCore/QStringList>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace shared {

class Mail : public IMail {
public:
    // What one send hands the transport.
    struct Envelope {
        std::string host;
        uint32_t port = 0;
        std::string domain; // the name the client greets the server with
        std::string login;  // empty: no login
        std::string password;
        std::string from;                    // the sender's address
        std::vector<std::string> recipients; // to, cc and bcc
        std::string message;                 // the whole message, headers and MIME body
    };
    // Sends an envelope; false with the reason in *error.
    using Transport = std::function<bool(const Envelope&, std::string* error)>;

    Mail();
    virtual ~Mail();
    Mail(const Mail&) = delete;
    Mail& operator=(const Mail&) = delete;

    // Kept for the kernel's start-up order; libcurl is loaded only by the first send.
    void initialize();

    void setSubject(const IString& subject) override;
    bool setBody(uint32_t kind, const IString& text) override;
    bool addRecipient(const IString& kind, const IString& address, bool unique) override;
    bool addAttachment(const IString& path) override;
    bool removeRecipient(const IString& kind, const IString& address) override;
    bool removeAttachment(const IString& path) override;
    bool send() override;
    void clear() override;
    void clearAll() override;
    IString error() const override { return error_; }
    IString getSmtpServerAddress() const override { return host_; }
    uint32_t getSmtpPort() const override { return port_; }
    void setSmtpServerAddress(const IString& address) override { host_ = address; }
    void setSmtpPort(uint32_t port) override { port_ = port; }
    IString getDomainName() const override { return domain_; }
    void setDomainName(const IString& name) override { domain_ = name; }
    IString getMailAccount() const override { return account_; }
    IString getMailFrom() const override { return from_; }
    void setMailAccount(const IString& account) override { account_ = account; }
    void setMailFrom(const IString& from) override { from_ = from; }
    IString getMailPassword() const override { return password_; }
    void setMailPassword(const IString& password) override { password_ = password; }

    // The settings, one line each; the password only as asterisks.
    QStringList print() const;

    // The message send() would hand the transport (date and boundary made afresh).
    std::string composeMessage() const;

    // The transport of every Mail from now on; an empty one restores the real transport.
    static void setTransport(Transport transport);
    // The real transport (libcurl, loaded on the first call; an error names it when missing).
    static bool sendOverSmtp(const Envelope& envelope, std::string* error);

    static constexpr uint32_t defaultPort = 25;

private:
    bool fail(std::string message);

    IString host_;
    uint32_t port_ = defaultPort;
    IString domain_;
    IString account_;
    IString from_;
    IString password_;
    std::map<std::string, std::vector<IString>> recipients_; // "to", "cc", "bcc"
    std::vector<IString> attachments_;
    IString subject_;
    IString body_;
    IString error_;
};

} // namespace shared

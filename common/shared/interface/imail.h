// IMail: the engine's mail client as the program's options dialog, the mail command and the
// mail intrinsics see it. Texts cross as UTF-8. The operations that answer bool answer false
// on failure, with the reason in error(). Recipient kinds are "to", "cc" and "bcc"; body kind
// 0 names a file whose text is the body, 1 gives the body's text itself; addRecipient with
// `unique` adds an address that the kind already holds only once.
#pragma once

#include "base/src/istring.h"

#include <cstdint>

namespace shared {

class IMail {
public:
    virtual void setSubject(const IString& subject) = 0;
    virtual bool setBody(uint32_t kind, const IString& text) = 0;
    virtual bool addRecipient(const IString& kind, const IString& address, bool unique) = 0;
    virtual bool addAttachment(const IString& path) = 0;
    virtual bool removeRecipient(const IString& kind, const IString& address) = 0;
    virtual bool removeAttachment(const IString& path) = 0;
    virtual bool send() = 0;
    // Forgets the message (recipients, attachments, subject, body).
    virtual void clear() = 0;
    // Forgets the message and the server and account settings.
    virtual void clearAll() = 0;
    virtual IString error() const = 0;
    virtual IString getSmtpServerAddress() const = 0;
    virtual uint32_t getSmtpPort() const = 0;
    virtual void setSmtpServerAddress(const IString& address) = 0;
    virtual void setSmtpPort(uint32_t port) = 0;
    virtual IString getDomainName() const = 0;
    virtual void setDomainName(const IString& name) = 0;
    // The login of the SMTP account.
    virtual IString getMailAccount() const = 0;
    // The sender's address.
    virtual IString getMailFrom() const = 0;
    virtual void setMailAccount(const IString& account) = 0;
    virtual void setMailFrom(const IString& from) = 0;
    virtual IString getMailPassword() const = 0;
    virtual void setMailPassword(const IString& password) = 0;

protected:
    ~IMail() = default;
};

} // namespace shared

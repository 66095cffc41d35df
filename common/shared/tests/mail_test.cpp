// The mail client behind its transport seam: what a send hands the transport, the refusals
// that keep header and command injection out, and the masked password.
#include "shared/src/mail.h"

#include "shared/tests/testsettings.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class MailTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The lambda captures this while the hook is static, so TearDown has to replace it before
        // the fixture's members are destroyed.
        shared::Mail::setTransport([this](const shared::Mail::Envelope& e, std::string* error) {
            sent_.push_back(e);
            *error = answer_;
            return answer_.empty();
        });
        mail_.setSmtpServerAddress("smtp.example.invalid");
        mail_.setMailFrom("me@example.invalid");
    }
    void TearDown() override { shared::Mail::setTransport({}); }

    // Declared ahead of mail_, so it is constructed first and destroyed last.
    shared::test::SettingsRedirect redirect_;
    shared::Mail mail_;
    std::vector<shared::Mail::Envelope> sent_;
    std::string answer_;
};

TEST_F(MailTest, SendHandsTheTransportOneEnvelope)
{
    mail_.setSmtpPort(587);
    mail_.setDomainName("client.example.invalid");
    mail_.setMailAccount("login");
    mail_.setMailPassword("pw");
    ASSERT_TRUE(mail_.addRecipient("to", "a@example.invalid", true));
    // The kind is matched without regard to case, and a repeated address reports success without
    // adding a second entry.
    ASSERT_TRUE(mail_.addRecipient("TO", "a@example.invalid", true)); // once only
    ASSERT_TRUE(mail_.addRecipient("cc", "b@example.invalid", true));
    ASSERT_TRUE(mail_.addRecipient("bcc", "c@example.invalid", true));
    // CR and LF each turn into one space, hence the two spaces after Run in the expected subject.
    mail_.setSubject("Run\r\nBcc: evil@example.invalid");
    ASSERT_TRUE(mail_.setBody(1, "body text"));
    ASSERT_TRUE(mail_.send()) << mail_.error();
    ASSERT_EQ(sent_.size(), 1u);
    // This refers into sent_, and the next send() pushes another element, which may move the
    // storage, so the checks through e come first.
    const shared::Mail::Envelope& e = sent_[0];
    EXPECT_EQ(e.host, "smtp.example.invalid");
    EXPECT_EQ(e.port, 587u);
    EXPECT_EQ(e.domain, "client.example.invalid");
    EXPECT_EQ(e.login, "login");
    EXPECT_EQ(e.password, "pw");
    EXPECT_EQ(e.from, "me@example.invalid");
    EXPECT_EQ(e.recipients, (std::vector<std::string>{"a@example.invalid", "b@example.invalid",
                                                      "c@example.invalid"}));
    // The bcc recipient is in the envelope only; the subject stays one header line.
    EXPECT_NE(e.message.find("To: a@example.invalid\r\n"), std::string::npos);
    EXPECT_NE(e.message.find("Cc: b@example.invalid\r\n"), std::string::npos);
    EXPECT_EQ(e.message.find("c@example.invalid"), std::string::npos);
    EXPECT_NE(e.message.find("Subject: Run  Bcc: evil@example.invalid\r\n"), std::string::npos);
    EXPECT_EQ(e.message.find("\r\nBcc:"), std::string::npos);
    // The 9 bytes of text give 12 Base64 characters without padding, short enough not to be split
    // by a line break.
    EXPECT_NE(e.message.find(QByteArray("body text").toBase64().toStdString()), std::string::npos);

    // A refused send keeps the transport's reason.
    answer_ = "Mail not sent: RCPT failed: 550.";
    EXPECT_FALSE(mail_.send());
    EXPECT_EQ(mail_.error(), "Mail not sent: RCPT failed: 550.");
}

TEST_F(MailTest, RefusalsChangeNothing)
{
    struct Case {
        const char* kind;
        const char* address;
        const char* error;
    };
    const Case cases[] = {
        {"to", "", "\"\" is not a mail address."},
        {"to", "a@b\r\nRCPT TO:<x@y>", "\"a@b  RCPT TO:<x@y>\" is not a mail address."},
        {"to", "two words@b", "\"two words@b\" is not a mail address."},
        {"to", "<a@b>", "\"<a@b>\" is not a mail address."},
        {"to", "no-at-sign", "\"no-at-sign\" is not a mail address."},
        {"xx", "a@b", "Unknown recipient kind \"xx\": to, cc or bcc."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_FALSE(mail_.addRecipient(c.kind, c.address, true));
        EXPECT_EQ(mail_.error(), c.error);
    }
    // This error also proves that none of the refused addresses above was added.
    EXPECT_FALSE(mail_.send());
    EXPECT_EQ(mail_.error(), "The message has no recipient.");
    EXPECT_TRUE(sent_.empty());

    // With a valid recipient in place, only the sender address can be the reason for the next
    // refusals.
    ASSERT_TRUE(mail_.addRecipient("to", "a@b", true));
    for (const char* from : {"", "me@b\r\nX: y"}) {
        mail_.setMailFrom(from);
        EXPECT_FALSE(mail_.send());
    }
    EXPECT_TRUE(sent_.empty());
    EXPECT_FALSE(mail_.setBody(0, "/nonexistent/body.txt"));
    EXPECT_FALSE(mail_.addAttachment("/nonexistent/file"));
    EXPECT_FALSE(mail_.removeAttachment("/nonexistent/file"));
    // Removal needs the kind and the address to match: a@b was added under "to", so "cc" finds
    // nothing.
    EXPECT_FALSE(mail_.removeRecipient("cc", "a@b"));
    EXPECT_TRUE(mail_.removeRecipient("to", "a@b"));
}

TEST_F(MailTest, TheRealTransportRefusesWhatWouldChangeItsUrl)
{
    shared::Mail::Envelope e;
    e.port = 25;
    e.from = "a@b";
    e.recipients = {"c@d"};
    std::string error;
    for (const char* host : {"", "host/path", "user@host", "file:///etc/passwd", "a b"}) {
        e.host = host;
        EXPECT_FALSE(shared::Mail::sendOverSmtp(e, &error)) << host;
        EXPECT_NE(error.find("is not an SMTP server name"), std::string::npos) << error;
    }
    e.host = "localhost";
    // Zero, the first value above 65535, and the largest 32-bit value. Cut to 16 bits the last
    // would become 65535, a valid port, so the check must see the full width.
    for (const uint32_t port : {0u, 65536u, 4294967295u}) {
        e.port = port;
        EXPECT_FALSE(shared::Mail::sendOverSmtp(e, &error));
        EXPECT_EQ(error, "The SMTP port " + std::to_string(port) + " is not a port.");
    }
}

TEST_F(MailTest, BodyFileAttachmentsAndTheMaskedPassword)
{
    QTemporaryDir dir;
    const QString body = dir.filePath("body.txt");
    QFile f(body);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("from the file");
    f.close();
    ASSERT_TRUE(mail_.setBody(0, body.toStdString()));
    ASSERT_TRUE(mail_.addAttachment(body.toStdString()));
    ASSERT_TRUE(mail_.addRecipient("to", "a@b", true));
    mail_.setMailPassword("hunter2");
    const QStringList lines = mail_.print();
    EXPECT_TRUE(lines.contains("Password      : ********"));
    // Joining the lines checks the whole printout, not just the password line.
    EXPECT_FALSE(lines.join('\n').contains("hunter2"));
    EXPECT_TRUE(lines.contains("Body          : 13 characters"));
    ASSERT_TRUE(mail_.send());
    const std::string& m = sent_.at(0).message;
    EXPECT_NE(m.find("Content-Type: multipart/mixed;"), std::string::npos);
    EXPECT_NE(m.find("filename=\"body.txt\""), std::string::npos);
    // The password travels in the envelope's own field and must not reach the message text.
    EXPECT_EQ(m.find("hunter2"), std::string::npos);
    mail_.clearAll();
    EXPECT_EQ(mail_.getMailPassword(), "");
    EXPECT_EQ(mail_.getSmtpPort(), shared::Mail::defaultPort);
    EXPECT_TRUE(mail_.print().contains("Password      : (none)"));
}

} // namespace

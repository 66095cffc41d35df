// The mail command against a loopback SMTP server of the test's own (STARTTLS, AUTH, a refused
// recipient, a server without TLS), the password kept out of every record of input, and the
// encrypt command's size limit and log-only message. Nothing leaves 127.0.0.1.
#include "zazevavir/tests/fakeprogram.h"

#include "module/src/inputrecord.h"
#include "shared/src/settings.h"
#include "zazevavir/src/ruvavuvar.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <memory>

#ifndef KELVOR_SMTP_STUB
#error "the test needs the SMTP stub script"
#endif

namespace {

using kelvor::InputLine;
using zazevavir::RuvavuVAR;

ENGINETEST_SETTINGS_ENVIRONMENT();

using enginetest::Destroy;

// The output with the wait notices in their place.
class NoticeOutput : public enginetest::FakeOutput {
public:
    // Notices go into the same list as the output lines, so a test can check their order by index.
    // Line breaks become '|', which keeps each notice to one entry.
    void waitNotice(bool on, const QString& text) override
    {
        seen << QStringLiteral("notice %1 %2")
                    .arg(on ? "on" : "off", QString(text).replace('\n', '|'));
    }
};

QString readAll(const QString& path)
{
    // A file that cannot be opened reads as an empty string. The stub relies on this: a missing
    // port file gives port 0 and a missing log gives no lines.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The stub server for one test, stopped (its input closed, then killed) when the test ends.
class SmtpStub {
public:
    // Starts the script with the temporary folder as its argument and waits until the script has
    // written its port there. If that fails the port stays 0, so a test has to check port() before
    // it uses the stub.
    explicit SmtpStub(bool tls)
    {
        // The script's error output goes to the test's own, so a failure to start can be seen in
        // the test log.
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList args{QStringLiteral(KELVOR_SMTP_STUB), dir_.path()};
        if (!tls)
            args << QStringLiteral("--no-tls");
        // The system's Python, which has the system's aiosmtpd (scripts/setup).
        const QString python = QFile::exists("/usr/bin/python3")
                                   ? QStringLiteral("/usr/bin/python3")
                                   : QStringLiteral("python3");
        process_.start(python, args);
        QElapsedTimer clock;
        clock.start();
        // Polls every 20 ms for at most 20 seconds, and gives up early when the process has ended,
        // so a script that fails at once does not cost the full wait.
        while (!QFile::exists(dir_.filePath("port")) && clock.elapsed() < 20000 &&
               process_.state() != QProcess::NotRunning)
            QThread::msleep(20);
        port_ = readAll(dir_.filePath("port")).toInt();
    }
    // Closing the input is the stub's signal to end. It gets 5 seconds for that, then it is killed
    // and waited for, so the process is not left running when its folder goes.
    ~SmtpStub()
    {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(2000);
        }
    }
    SmtpStub(const SmtpStub&) = delete;
    SmtpStub& operator=(const SmtpStub&) = delete;

    int port() const { return port_; }
    QString certificate() const { return dir_.filePath("cert.pem"); }
    QStringList log() const
    {
        // Splitting at line breaks leaves an empty part after the last one. Skipping empty parts
        // lets the tests compare the list with exactly the lines they expect.
        return readAll(dir_.filePath("log")).split('\n', Qt::SkipEmptyParts);
    }

private:
    // Declared before process_ and therefore destroyed after it: the folder with the port, log and
    // certificate files outlives the process that writes them.
    QTemporaryDir dir_;
    QProcess process_;
    int port_ = 0;
};

class MailEncryptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        previous_ = QDir::currentPath();
        // The commands name files such as console.log or state.sav without a path, so the
        // temporary folder has to be the current one before the engine runs any command.
        QDir::setCurrent(dir_.path());
        engine_.reset(new RuvavuVAR());
        // initialize() returns false on success. What it printed is dropped afterwards, so that a
        // test finds only the output of its own commands.
        ASSERT_FALSE(engine_->initialize(&input_, &output_))
            << output_.seen.join('\n').toStdString();
        output_.seen.clear();
    }
    void TearDown() override
    {
        // The engine was given pointers to input_ and output_, so it is ended here, while both
        // still exist, and before the current folder changes back.
        engine_.reset();
        QDir::setCurrent(previous_);
    }
    // Hands over each command as a piece of its own, with a line number that goes on rising across
    // calls. TheRecordMasksEveryLineOfAPiece passes several lines in one call instead.
    void type(const QStringList& commands)
    {
        for (const QString& text : commands)
            engine_->processCommands(
                QList<InputLine>{InputLine(text, "Keyboard", ++n_, true, true)}, QString(), false);
    }
    // Picks out the lines that begin with three asterisks and a space. The masked password is also
    // made of asterisks but does not stand at the start of a line, so it is not taken for an
    // error.
    QStringList errors() const { return output_.seen.filter(QRegularExpression("^\\*\\*\\* ")); }
    // The lines of a message to `to` from the account.
    QStringList message(int port, const QString& to) const
    {
        // These lines only fill in the message. The send is left to the tests, so that they can
        // clear the output first or send the same message twice.
        return {"program mail host 127.0.0.1",
                QStringLiteral("program mail port %1").arg(port),
                "program mail account sender@example.invalid",
                "[mail.account('login')]",
                "program mail password pw",
                "program mail add to " + to,
                "program mail subject \"Hello there\"",
                "program mail body string \"Body text\""};
    }

    QTemporaryDir dir_;
    QString previous_;
    enginetest::FakeInput input_;
    NoticeOutput output_;
    std::unique_ptr<RuvavuVAR, Destroy> engine_;
    uint32_t n_ = 0;
};

TEST_F(MailEncryptTest, SendDeliversAfterStartTlsAndAuth)
{
    SmtpStub stub(true);
    ASSERT_GT(stub.port(), 0);
    // Makes the stub's own certificate an accepted authority. It must be stored before the send,
    // as the client needs it to verify the server when TLS starts.
    shared::Settings("Mail").storeString("CertificateAuthorities",
                                         stub.certificate().toStdString());
    type(message(stub.port(), "rcpt@example.invalid"));
    type({"program mail send"});
    EXPECT_TRUE(errors().isEmpty()) << errors().join('\n').toStdString();
    // The whole log is compared, so there is one login and one message and nothing else. The first
    // line carries tls=yes, which shows that the login came after the switch to TLS.
    EXPECT_EQ(stub.log(),
              QStringList({"auth PLAIN tls=yes ok",
                           "message from=sender@example.invalid to=rcpt@example.invalid tls=yes "
                           "auth=yes subject=Hello there body=Body text"}))
        << stub.log().join('\n').toStdString();
    const QStringList notices = output_.seen.filter("notice ");
    EXPECT_EQ(notices,
              QStringList({"notice on Sending message...|Communicating with SMTP server...",
                           "notice off Sending message...|Communicating with SMTP server..."}));
}

TEST_F(MailEncryptTest, RefusedRecipientRaisesTheClientErrorAfterTheNotice)
{
    SmtpStub stub(true);
    ASSERT_GT(stub.port(), 0);
    shared::Settings("Mail").storeString("CertificateAuthorities",
                                         stub.certificate().toStdString());
    type(message(stub.port(), "refused@example.invalid"));
    // The command and the intrinsic must fail alike. The message is typed once, before the loop,
    // so the second round also shows that a refused send leaves the message in place to be sent
    // again.
    for (const QString& send :
         {QStringLiteral("program mail send"), QStringLiteral("[mail.send()]")}) {
        SCOPED_TRACE(send.toStdString());
        output_.seen.clear();
        type({send});
        ASSERT_GE(output_.seen.size(), 3) << output_.seen.join('\n').toStdString();
        // The order is the point: notice on, notice off, then the error. The wait notice must be
        // taken down before the error is raised, or it would stay up after a failed send.
        EXPECT_TRUE(output_.seen[0].startsWith("notice on"));
        EXPECT_TRUE(output_.seen[1].startsWith("notice off"));
        EXPECT_TRUE(output_.seen[2].startsWith("*** Mail not sent: RCPT failed: 550"))
            << output_.seen[2].toStdString();
    }
    EXPECT_EQ(stub.log().filter("message").size(), 0);
}

TEST_F(MailEncryptTest, ServerWithoutStartTlsGetsNoPassword)
{
    // Started without TLS. The client has to stop before the login, so the stub's log stays empty:
    // neither an auth line nor a message line.
    SmtpStub stub(false);
    ASSERT_GT(stub.port(), 0);
    type(message(stub.port(), "rcpt@example.invalid"));
    type({"program mail send"});
    ASSERT_EQ(errors().size(), 1);
    EXPECT_TRUE(errors()[0].contains("the server offers no TLS (STARTTLS), so nothing was sent"))
        << errors()[0].toStdString();
    EXPECT_TRUE(stub.log().isEmpty()) << stub.log().join('\n').toStdString();
}

TEST_F(MailEncryptTest, AWordThatIsNoMailKeywordChangesNothing)
{
    type({"program mail host h.example.invalid", "program mail list"});
    // The complete output of the first pair of commands is kept and compared with that of the
    // second. Equality shows both that the unknown word printed nothing, not even an error, and
    // that the listed mail settings are unchanged.
    const QStringList before = output_.seen;
    output_.seen.clear();
    type({"program mail frobnicate everything here", "program mail list"});
    EXPECT_EQ(output_.seen, before);
}

TEST_F(MailEncryptTest, ThePasswordStaysOutOfEveryRecord)
{
    // The log is opened before the password is typed, so the line passes through it. Both list
    // commands and the saved model follow, and the log is switched off before the test reads the
    // file.
    type({"program log-file console.log", "program log on", "program mail password secret",
          "program mail list", "list mail", "model save state.sav", "program log off"});
    EXPECT_TRUE(errors().isEmpty()) << errors().join('\n').toStdString();
    EXPECT_FALSE(output_.seen.join('\n').contains("secret"));
    // The listing shows that a password is set, as eight asterisks, the same mask that replaces it
    // in the record of input.
    EXPECT_TRUE(output_.seen.contains("Password      : ********"));
    const QString log = readAll(dir_.filePath("console.log"));
    EXPECT_FALSE(log.contains("secret")) << log.toStdString();
    QStringList record;
    for (const InputLine& line : engine_->record().lines())
        record << line.text_;
    EXPECT_TRUE(record.contains("program mail password ********"));
    EXPECT_FALSE(record.join('\n').contains("secret"));
    QFile save(dir_.filePath("state.sav"));
    ASSERT_TRUE(save.open(QIODevice::ReadOnly));
    const QByteArray bytes = save.readAll();
    EXPECT_FALSE(bytes.contains("secret"));
    EXPECT_FALSE(QString::fromUtf8(bytes).contains("secret"));
}

// The intrinsic's password, typed inline, in a bracket or run from a file, is masked in the echo,
// the console log and the record of input.
TEST_F(MailEncryptTest, TheIntrinsicsPasswordStaysOutOfTheRecordsOfInput)
{
    QFile file(dir_.filePath("pw.dat"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The three ways in use secret1, secret2 and secret3. They share the beginning "secret", so
    // one search finds a leak from any of them.
    file.write("@mail.password('secret3')\n");
    file.close();
    // Echo is switched on before the call, because the lines of the called file have to reach the
    // output for their masking to be checked.
    type({"program log-file console.log", "program log on", "@mail.password('secret1')",
          "[mail.password(\"secret2\")]", "program echo on", "program call pw.dat",
          "program log off"});
    EXPECT_TRUE(errors().isEmpty()) << errors().join('\n').toStdString();
    EXPECT_FALSE(output_.seen.join('\n').contains("secret"));
    const QString log = readAll(dir_.filePath("console.log"));
    EXPECT_TRUE(output_.seen.join('\n').contains(">@mail.password(********)"))
        << output_.seen.join('\n').toStdString();
    EXPECT_FALSE(log.contains("secret")) << log.toStdString();
    QStringList record;
    for (const InputLine& line : engine_->record().lines())
        record << line.text_;
    EXPECT_TRUE(record.contains("[mail.password(********)]")) << record.join('\n').toStdString();
    EXPECT_FALSE(record.join('\n').contains("secret"));
}

// Lines handed over in one piece, as the program's editor runs a selection: each line stands in
// the record masked, in a definition's body and in a continued command alike, and a command
// that one piece leaves open takes nothing of the next.
TEST_F(MailEncryptTest, TheRecordMasksEveryLineOfAPiece)
{
    // One piece of input and what the record must hold for it: the same number of lines, with
    // nothing but the passwords replaced.
    struct Case {
        QStringList lines;
        QStringList recorded;
    };
    // The rows share one engine and their order counts: the open definition and the open
    // continuation must each be followed by a piece of its own, to show that nothing carries over.
    // In the second row the keyword is on a continued line, "pass" stands for the full word, and
    // the comment after s5 is kept.
    const Case cases[] = {
        {{"define withsecrets", "  command", "    program mail password s1", "  endcommand",
          "  mail.password('s2')", "end", "program mail password s3"},
         {"define withsecrets", "  command", "    program mail password ********",
          "  endcommand", "  mail.password(********)", "end", "program mail password ********"}},
        {{"program mail &", "  password s4", "mail pass s5 ; comment"},
         {"program mail &", "  password ********", "mail pass ******** ; comment"}},
        // An open definition, then a piece that is none.
        {{"define open", "  mail.password('s6')"}, {"define open", "  mail.password(********)"}},
        {{"mail password s7", "[mail.password('s8')]"},
         {"mail password ********", "[mail.password(********)]"}},
        // An open continuation, then a piece of its own.
        {{"program &"}, {"program &"}},
        {{"mail password s9"}, {"mail password ********"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.join(" | ").toStdString());
        // The record grows across the rows, so its size is noted first and only the lines added
        // after it are compared.
        const int before = engine_->record().lines().size();
        QList<InputLine> lines;
        // The fourth argument is true just for the first line, as the list is still empty when it
        // is evaluated. That marks where a piece begins; type() passes true each time since its
        // pieces have one line.
        for (const QString& text : c.lines)
            lines << InputLine(text, "Editor", ++n_, lines.isEmpty(), false);
        engine_->processCommands(lines, QString(), false);
        QStringList recorded;
        for (const InputLine& line : engine_->record().lines().mid(before))
            recorded << line.text_;
        EXPECT_EQ(recorded, c.recorded);
    }
}

TEST_F(MailEncryptTest, EncryptSizeLimitAndLogOnlyMessage)
{
    struct Case {
        qint64 size;
        const char* error; // empty: encrypted
    };
    // The limit is inclusive: 10240000 bytes are encrypted and one byte more is refused.
    const Case cases[] = {{10240000, ""}, {10240001, "*** File big.dat is too large to encrypt."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // The first case leaves an encrypted file behind. It has to go, or the check that the
        // refused case created none would find the old one.
        QFile::remove(dir_.filePath("big.edat"));
        QFile f(dir_.filePath("big.dat"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(int(c.size), ';'));
        // Closed before the command runs, so that the file has its full size on disk when the
        // limit is checked.
        f.close();
        output_.seen.clear();
        type({"program encrypt big.dat"});
        if (*c.error) {
            ASSERT_EQ(errors().size(), 1);
            EXPECT_TRUE(errors()[0].startsWith(c.error)) << errors()[0].toStdString();
            EXPECT_FALSE(QFile::exists(dir_.filePath("big.edat")));
        } else {
            EXPECT_TRUE(errors().isEmpty()) << errors().join('\n').toStdString();
            EXPECT_GT(QFileInfo(dir_.filePath("big.edat")).size(), c.size);
        }
    }
    // Echo off, log on: the message goes to the log only.
    QFile small(dir_.filePath("small.dat"));
    ASSERT_TRUE(small.open(QIODevice::WriteOnly));
    small.write("model new\n");
    small.close();
    output_.seen.clear();
    // Echo goes off just before the command and on again after it, so its message can reach the
    // log alone. The log is switched off before it is read.
    type({"program log-file enc.log", "program log on", "program echo off",
          "program encrypt small.dat", "program echo on", "program log off"});
    // The command is given a bare file name, but the message names the full path in the temporary
    // folder.
    const QString message = "Created encrypted data file " + dir_.filePath("small.edat") + ".";
    EXPECT_FALSE(output_.seen.join('\n').contains("Created encrypted"))
        << output_.seen.join('\n').toStdString();
    EXPECT_TRUE(readAll(dir_.filePath("enc.log")).contains("--- " + message))
        << readAll(dir_.filePath("enc.log")).toStdString() << message.toStdString();
}

} // namespace

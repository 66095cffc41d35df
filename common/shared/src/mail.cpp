/*
 * Collects the parts of a mail, builds a MIME message from them and sends it through a replaceable
 * transport or, by default, over SMTP with a libcurl loaded at run time. The setters check
 * recipients and attachments as they are added; send() checks the whole again, copies it into an
 * envelope and passes that on. Failures inside the class end in fail(), which stores the text and
 * returns false, while the SMTP path hands its text back to send() through a pointer. The loaded
 * library and the custom transport are shared by the whole process, the latter under a mutex.
 */
#include "shared/src/mail.h"

#include "base/src/istring.h"
#include "shared/src/settings.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtCore/QUuid>

#include <curl/curl.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace shared {

namespace {

// libcurl, loaded on the first send over SMTP rather than with the engine: it brings its TLS,
// Kerberos, LDAP and SSH libraries, which only mail needs.
struct Curl {
    CURL* (*easyInit)() = nullptr;
    // Must stay variadic like the library's function, so the compiler converts no argument:
    // numeric options have to be passed as long, hence the L suffixes and casts in sendOverSmtp.
    CURLcode (*easySetopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easyPerform)(CURL*) = nullptr;
    void (*easyCleanup)(CURL*) = nullptr;
    const char* (*easyStrerror)(CURLcode) = nullptr;
    curl_slist* (*slistAppend)(curl_slist*, const char*) = nullptr;
    void (*slistFreeAll)(curl_slist*) = nullptr;
    std::string error; // why it could not be loaded; empty when loaded
};

constexpr const char* curlLibrary = "libcurl.so.4";

// Looks up one function and gives it the pointer type of the variable passed in. The compiler
// cannot check that type against the library, so each declaration in Curl must match curl.h.
template <typename F>
bool curlSymbol(void* handle, const char* name, F& into)
{
    into = reinterpret_cast<F>(dlsym(handle, name));
    return into != nullptr;
}

const Curl& curl()
{
    // The initializer of a function-local static runs once, even when several threads send first
    // at the same moment. A failure is kept as well: later sends report the same error without
    // another attempt.
    static const Curl loaded = [] {
        Curl c;
        // RTLD_NOW makes unresolved symbols fail here rather than in the middle of a send;
        // RTLD_LOCAL keeps the library's symbols out of the lookup for libraries loaded later.
        void* handle = dlopen(curlLibrary, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            // dlerror() forgets its message once read and may return null, so it is called once
            // and the result kept.
            const char* why = dlerror();
            c.error = std::string("the SMTP library ") + curlLibrary + " cannot be loaded" +
                      (why ? std::string(" (") + why + ")" : std::string());
            return c;
        }
        using GlobalInit = CURLcode (*)(long);
        GlobalInit globalInit = nullptr;
        if (!curlSymbol(handle, "curl_global_init", globalInit) ||
            !curlSymbol(handle, "curl_easy_init", c.easyInit) ||
            !curlSymbol(handle, "curl_easy_setopt", c.easySetopt) ||
            !curlSymbol(handle, "curl_easy_perform", c.easyPerform) ||
            !curlSymbol(handle, "curl_easy_cleanup", c.easyCleanup) ||
            !curlSymbol(handle, "curl_easy_strerror", c.easyStrerror) ||
            !curlSymbol(handle, "curl_slist_append", c.slistAppend) ||
            !curlSymbol(handle, "curl_slist_free_all", c.slistFreeAll)) {
            c.error = std::string("the SMTP library ") + curlLibrary + " lacks a function it needs";
            return c;
        }
        // The global set-up must come before any easy handle is created. Doing it inside the
        // static's initializer gives that order and a single call from here.
        if (globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            c.error = std::string("the SMTP library ") + curlLibrary + " cannot be set up";
        // Never unloaded: its set-up holds for the rest of the process.
        return c;
    }();
    return loaded;
}

std::mutex transportMutex;
// Returns the shared slot without locking: callers hold transportMutex while they read or replace
// it. An empty function means SMTP.
Mail::Transport& customTransport()
{
    static Mail::Transport transport;
    return transport;
}

// These are the keys of recipients_, and their order is the order in which send() lists the
// envelope's recipients.
const char* const kinds[] = {"to", "cc", "bcc"};

// Compares exactly, so callers pass the kind through lower() first: "Cc" is known only as "cc".
bool knownKind(const std::string& kind)
{
    return std::find_if(std::begin(kinds), std::end(kinds),
                        [&](const char* k) { return kind == k; }) != std::end(kinds);
}

std::string lower(const std::string& s)
{
    std::string out = s;
    // The parameter is unsigned char because std::tolower is undefined for negative values other
    // than EOF, which bytes above 127 would be where char is signed.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

// An address as it may stand in a header and an SMTP command: one "@", no blanks, no control
// characters and none of the characters that end an address in either.
bool validAddress(const std::string& a)
{
    if (a.empty() || std::count(a.begin(), a.end(), '@') != 1 || a.front() == '@' ||
        a.back() == '@')
        return false;
    // With unsigned char, bytes of UTF-8 sequences (128 and up) pass; as signed values they would
    // fall below the blank and be refused.
    return std::none_of(a.begin(), a.end(), [](unsigned char c) {
        return c <= ' ' || c == 127 || c == '<' || c == '>' || c == ',' || c == ';' || c == '"';
    });
}

// A header value on one line: line ends and other control characters become blanks.
std::string oneLine(const std::string& s)
{
    std::string out = s;
    for (char& c : out) {
        if (static_cast<unsigned char>(c) < ' ' || c == 127)
            c = ' ';
    }
    return out;
}

// A header text: plain when ASCII, else an encoded word of UTF-8.
std::string headerText(const std::string& s)
{
    // Control characters go first, since encoding would otherwise carry them along unseen. For
    // example "é" is the bytes C3 A9 and gives "=?UTF-8?B?w6k=?=".
    const std::string line = oneLine(s);
    if (isAscii(line))
        return line;
    return "=?UTF-8?B?" + QByteArray::fromStdString(line).toBase64().toStdString() + "?=";
}

// Base64 in lines of 76 characters.
std::string base64Lines(const QByteArray& bytes)
{
    const QByteArray b = bytes.toBase64();
    std::string out;
    // The last line takes what is left: 60 bytes make 80 characters, written as lines of 76 and 4.
    // Every line ends in CRLF, so a boundary can follow directly; empty input gives no line at
    // all.
    for (int i = 0; i < b.size(); i += 76) {
        out.append(b.constData() + i, size_t(std::min(76, int(b.size() - i))));
        out += "\r\n";
    }
    return out;
}

std::string join(const std::vector<IString>& list)
{
    std::string out;
    for (const IString& s : list) {
        if (!out.empty())
            out += ", ";
        out += s;
    }
    return out;
}

// Progress of one upload. The text is borrowed and must outlive the transfer; at is the offset of
// the next byte to hand over.
struct Upload {
    const std::string* text;
    size_t at = 0;
};

// Called by libcurl again and again until it returns 0, which marks the end of the message. With
// 10000 bytes and room for 4096, the calls return 4096, 4096, 1808 and 0.
size_t readUpload(char* buffer, size_t size, size_t count, void* user)
{
    auto* upload = static_cast<Upload*>(user);
    const size_t left = upload->text->size() - upload->at;
    const size_t n = std::min(left, size * count);
    std::memcpy(buffer, upload->text->data() + upload->at, n);
    upload->at += n;
    return n;
}

// The host as it stands in a URL: a name or IPv4 address, or an IPv6 address in brackets.
// Anything that would change the URL's meaning is refused.
bool urlHost(const std::string& host, std::string* out)
{
    if (host.empty())
        return false;
    // A colon cannot occur in a name or an IPv4 address, so it selects the bracketed form: "::1"
    // becomes "[::1]". On refusal *out is left untouched.
    const bool v6 = host.find(':') != std::string::npos;
    for (const unsigned char c : host) {
        const bool ok = std::isalnum(c) || c == '.' || c == '-' || c == '_' || (v6 && c == ':');
        if (!ok)
            return false;
    }
    *out = v6 ? "[" + host + "]" : host;
    return true;
}

} // namespace

Mail::Mail() = default;

Mail::~Mail()
{
    // The password does not outlive the object in its memory.
    std::fill(password_.begin(), password_.end(), '\0');
}

void Mail::initialize()
{
    // Nothing to do now: the real transport loads and sets up libcurl on its first send.
}

// Lets callers write "return fail(...)". A later successful setter does not clear the text, so it
// is meaningful only after a call that returned false.
bool Mail::fail(std::string message)
{
    error_ = IString(std::move(message));
    return false;
}

void Mail::setSubject(const IString& subject)
{
    subject_ = subject;
}

bool Mail::setBody(uint32_t kind, const IString& text)
{
    // Kind 0 takes text as the path of a file to read now; any other value takes it as the body
    // itself. If the file cannot be opened, the previous body stays.
    if (kind != 0) {
        body_ = text;
        return true;
    }
    QFile file(QString::fromStdString(text));
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
        return fail("Unable to read the body file \"" + text + "\".");
    body_ = IString(file.readAll().toStdString());
    return true;
}

bool Mail::addRecipient(const IString& kind, const IString& address, bool unique)
{
    const std::string k = lower(kind);
    if (!knownKind(k))
        return fail("Unknown recipient kind \"" + oneLine(kind) + "\": to, cc or bcc.");
    if (!validAddress(address))
        return fail("\"" + oneLine(address) + "\" is not a mail address.");
    // Reached only with a known kind, because operator[] creates the list when it is missing and
    // would otherwise add keys that nothing reads.
    std::vector<IString>& list = recipients_[k];
    // With unique set, an address already in this list counts as success and is not added again.
    // Other kinds are not searched, so the same address may still stand in both to and cc.
    if (unique && std::find(list.begin(), list.end(), address) != list.end())
        return true;
    list.push_back(address);
    return true;
}

bool Mail::removeRecipient(const IString& kind, const IString& address)
{
    const std::string k = lower(kind);
    if (!knownKind(k))
        return fail("Unknown recipient kind \"" + oneLine(kind) + "\": to, cc or bcc.");
    std::vector<IString>& list = recipients_[k];
    // Removes the first match only; an address added twice without unique remains once.
    const auto it = std::find(list.begin(), list.end(), address);
    if (it == list.end())
        return fail("\"" + oneLine(address) + "\" is not a recipient (" + k + ").");
    list.erase(it);
    return true;
}

bool Mail::addAttachment(const IString& path)
{
    const QFileInfo info(QString::fromStdString(path));
    if (!info.isFile() || !info.isReadable())
        return fail("Unable to read the attachment \"" + path + "\".");
    // The absolute path makes different relative spellings comparable and keeps the entry valid if
    // the working folder changes. Only the path is stored: the contents are read when the message
    // is composed.
    const IString absolute(info.absoluteFilePath().toStdString());
    if (std::find(attachments_.begin(), attachments_.end(), absolute) == attachments_.end())
        attachments_.push_back(absolute);
    return true;
}

bool Mail::removeAttachment(const IString& path)
{
    // Converted as in addAttachment so that the entries match. The file need not exist any more to
    // be removed from the list.
    const IString absolute(
        QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString());
    const auto it = std::find(attachments_.begin(), attachments_.end(), absolute);
    if (it == attachments_.end())
        return fail("\"" + path + "\" is not an attachment.");
    attachments_.erase(it);
    return true;
}

// Drops the message but keeps server, account, sender and password, so the same object can send
// another mail.
void Mail::clear()
{
    recipients_.clear();
    attachments_.clear();
    subject_.clear();
    body_.clear();
    error_.clear();
}

void Mail::clearAll()
{
    clear();
    host_.clear();
    port_ = defaultPort;
    domain_.clear();
    account_.clear();
    from_.clear();
    // Overwritten before clear(), which need not touch the characters it drops.
    std::fill(password_.begin(), password_.end(), '\0');
    password_.clear();
}

QStringList Mail::print() const
{
    auto q = [](const std::string& s) { return QString::fromStdString(s); };
    auto list = [&](const char* kind) {
        // Uses find because operator[] would insert a missing kind, which a const method cannot
        // do.
        const auto it = recipients_.find(kind);
        return it == recipients_.end() ? QString() : q(join(it->second));
    };
    QStringList lines;
    // The password appears as eight asterisks whatever its length. The body's size counts UTF-16
    // units, so a character outside the basic plane counts as two.
    lines << QStringLiteral("SMTP server   : %1").arg(q(host_))
          << QStringLiteral("SMTP port     : %1").arg(port_)
          << QStringLiteral("Domain        : %1").arg(q(domain_))
          << QStringLiteral("Account       : %1").arg(q(account_))
          << QStringLiteral("From          : %1").arg(q(from_))
          << QStringLiteral("Password      : %1")
                 .arg(password_.empty() ? QStringLiteral("(none)") : QStringLiteral("********"))
          << QStringLiteral("To            : %1").arg(list("to"))
          << QStringLiteral("Cc            : %1").arg(list("cc"))
          << QStringLiteral("Bcc           : %1").arg(list("bcc"))
          << QStringLiteral("Subject       : %1").arg(q(oneLine(subject_)))
          << QStringLiteral("Body          : %1 characters").arg(q(body_).size());
    QStringList files;
    for (const IString& a : attachments_)
        files << q(a);
    lines << QStringLiteral("Attachments   : %1").arg(files.join(QStringLiteral(", ")));
    return lines;
}

// Without attachments the text part completes the message; with them it becomes the first part of
// a multipart one. Bcc recipients get no header and appear only in the envelope.
std::string Mail::composeMessage() const
{
    auto header = [&](std::string& out, const char* name, const std::string& value) {
        if (!value.empty())
            out += std::string(name) + ": " + value + "\r\n";
    };
    auto listOf = [&](const char* kind) {
        const auto it = recipients_.find(kind);
        return it == recipients_.end() ? std::string() : join(it->second);
    };
    std::string out;
    // The C locale keeps day and month names in English, as mail headers require, whatever the
    // user's language.
    header(
        out, "Date",
        QLocale::c()
            .toString(QDateTime::currentDateTime(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss t"))
            .toStdString());
    header(out, "From", oneLine(from_));
    header(out, "To", listOf("to"));
    header(out, "Cc", listOf("cc"));
    header(out, "Subject", headerText(subject_));
    out += "MIME-Version: 1.0\r\n";
    // Carries its own headers and the blank line that ends them, so it fits both after the message
    // headers and after a boundary line.
    const std::string textPart = "Content-Type: text/plain; charset=UTF-8\r\n"
                                 "Content-Transfer-Encoding: base64\r\n\r\n" +
                                 base64Lines(QByteArray::fromStdString(body_));
    if (attachments_.empty())
        return out + textPart;
    // The bodies of the parts are base64, which has no "_" and no "-", so none of their lines can
    // be mistaken for this boundary.
    const std::string boundary = "=_" + QUuid::createUuid().toString(QUuid::Id128).toStdString();
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    out += "--" + boundary + "\r\n" + textPart;
    for (const IString& path : attachments_) {
        QFile file(QString::fromStdString(path));
        QByteArray bytes;
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
        const std::string name = headerText(QFileInfo(file).fileName().toStdString());
        out += "--" + boundary + "\r\n";
        out += "Content-Type: application/octet-stream\r\n";
        out += "Content-Transfer-Encoding: base64\r\n";
        out += "Content-Disposition: attachment; filename=\"" + name + "\"\r\n\r\n";
        out += base64Lines(bytes);
    }
    // The two dashes after the boundary mark the end of the last part.
    out += "--" + boundary + "--\r\n";
    return out;
}

// Checks everything before composing, so a refused mail costs no file reading. The object's fields
// other than the error stay as they are, and calling it again sends the same mail again.
bool Mail::send()
{
    error_.clear();
    Envelope e;
    e.host = host_;
    e.port = port_;
    e.domain = domain_;
    e.login = account_;
    e.password = password_;
    e.from = from_;
    if (host_.empty())
        return fail("No SMTP server is set.");
    if (!validAddress(from_))
        return fail("The sender \"" + oneLine(from_) + "\" is not a mail address.");
    for (const char* kind : kinds) {
        if (const auto it = recipients_.find(kind); it != recipients_.end())
            e.recipients.insert(e.recipients.end(), it->second.begin(), it->second.end());
    }
    if (e.recipients.empty())
        return fail("The message has no recipient.");
    // Checked again because a file may have gone or changed its permissions since addAttachment.
    for (const IString& path : attachments_) {
        if (!QFileInfo(QString::fromStdString(path)).isReadable())
            return fail("Unable to read the attachment \"" + path + "\".");
    }
    e.message = composeMessage();
    Transport transport;
    {
        // The transport is copied under the lock and called outside it, so a slow send does not
        // block setTransport or other sends.
        const std::lock_guard<std::mutex> lock(transportMutex);
        transport = customTransport();
    }
    std::string message;
    const bool ok = transport ? transport(e, &message) : sendOverSmtp(e, &message);
    // Wipes the envelope's copy of the password before the result is examined, so both outcomes
    // pass through it.
    std::fill(e.password.begin(), e.password.end(), '\0');
    if (!ok)
        return fail(message.empty() ? std::string("The message could not be sent.") : message);
    return true;
}

// Applies to every Mail object in the process; a send that has already copied the old transport
// finishes with it. An empty function restores SMTP.
void Mail::setTransport(Transport transport)
{
    const std::lock_guard<std::mutex> lock(transportMutex);
    customTransport() = std::move(transport);
}

bool Mail::sendOverSmtp(const Envelope& e, std::string* error)
{
    std::string host;
    if (!urlHost(e.host, &host)) {
        *error = "\"" + oneLine(e.host) + "\" is not an SMTP server name.";
        return false;
    }
    if (e.port == 0 || e.port > 65535) {
        *error = "The SMTP port " + std::to_string(e.port) + " is not a port.";
        return false;
    }
    std::string domain;
    if (!e.domain.empty() && !urlHost(e.domain, &domain)) {
        *error = "\"" + oneLine(e.domain) + "\" is not a domain name.";
        return false;
    }
    // Port 465 speaks TLS from the start; any other must switch to TLS (STARTTLS) first.
    const bool implicitTls = e.port == 465;
    const std::string url = std::string(implicitTls ? "smtps://" : "smtp://") + host + ":" +
                            std::to_string(e.port) + "/" + domain;
    const Curl& lib = curl();
    if (!lib.error.empty()) {
        *error = "Mail not sent: " + lib.error + ".";
        return false;
    }
    // From here on the local handle hides the function curl(), which is why the library was
    // fetched into lib first.
    CURL* curl = lib.easyInit();
    if (!curl) {
        *error = "The SMTP client cannot be started.";
        return false;
    }
    char buffer[CURL_ERROR_SIZE] = {0};
    curl_slist* recipients = nullptr;
    // slist_append copies the string, so the temporary may go at once.
    for (const std::string& r : e.recipients)
        recipients = lib.slistAppend(recipients, ("<" + r + ">").c_str());
    const std::string from = "<" + e.from + ">";
    Upload upload{&e.message, 0};
    const Settings settings("Mail");
    const std::string authorities = settings.readString("CertificateAuthorities", "");
    lib.easySetopt(curl, CURLOPT_URL, url.c_str());
    lib.easySetopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // Demands TLS for the whole session: if the server does not offer it, the transfer fails
    // before login instead of going on in plain text.
    lib.easySetopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    lib.easySetopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 requires the certificate to name the host that was connected to.
    lib.easySetopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // Without the setting, libcurl's own default authorities apply.
    if (!authorities.empty())
        lib.easySetopt(curl, CURLOPT_CAINFO, authorities.c_str());
    if (!e.login.empty()) {
        lib.easySetopt(curl, CURLOPT_USERNAME, e.login.c_str());
        lib.easySetopt(curl, CURLOPT_PASSWORD, e.password.c_str());
    }
    lib.easySetopt(curl, CURLOPT_MAIL_FROM, from.c_str());
    // libcurl keeps only the pointer to this list, so it is freed after the transfer and not
    // before.
    lib.easySetopt(curl, CURLOPT_MAIL_RCPT, recipients);
    lib.easySetopt(curl, CURLOPT_READFUNCTION, readUpload);
    lib.easySetopt(curl, CURLOPT_READDATA, &upload);
    lib.easySetopt(curl, CURLOPT_UPLOAD, 1L);
    // Keeps libcurl from using signals for its timeouts, which would disturb a program with
    // several threads.
    lib.easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    lib.easySetopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
    // Seconds for the whole transfer, connecting included, so a large attachment over a slow line
    // can run into it.
    lib.easySetopt(curl, CURLOPT_TIMEOUT, 120L);
    lib.easySetopt(curl, CURLOPT_ERRORBUFFER, buffer);
    const CURLcode code = lib.easyPerform(curl);
    lib.slistFreeAll(recipients);
    lib.easyCleanup(curl);
    if (code == CURLE_OK)
        return true;
    // The buffer holds the detailed text, if libcurl wrote one; otherwise the general text for the
    // code is used. It is a local array, so it is still readable after the cleanup.
    std::string reason = buffer[0] ? std::string(buffer) : std::string(lib.easyStrerror(code));
    // Trailing line ends are cut because a full stop is appended below.
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r'))
        reason.pop_back();
    if (code == CURLE_USE_SSL_FAILED)
        reason = "the server offers no TLS (STARTTLS), so nothing was sent: " + reason;
    *error = "Mail not sent: " + reason + ".";
    return false;
}

} // namespace shared

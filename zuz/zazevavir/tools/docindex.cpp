// docindex: writes the manual index of the build's engine into a documentation folder. The
// engine starts in grammar mode (its documentation folder is an empty temporary one), and the
// index, with the pages it names, is written from the grammar and the intrinsics it loaded:
//     docindex3d FOLDER [PREFIX]
// PREFIX starts every page address: the way from the program's help folder to FOLDER.
// Every file is written whole or not at all; status 1 when the engine does not start or a file
// cannot be written, with the reason on standard error.
#include "kernel/interface/ikernelinput.h"
#include "kernel/interface/ikerneloutput.h"
#include "kernel/src/docmanager.h"
#include "utility/interface/itextoutput.h"
#include "zazevavir/src/ruvavuvar.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>

#include <cstdio>

namespace {

// The program side the engine needs to start: nothing typed, nothing shown but errors.
class Input : public kelvor::IKernelInput {
public:
    bool autoTestMode() const override { return true; }
    QString getProjectPath() const override { return {}; }
    std::string getDocDirectory() const override { return folder; }
    QString getHelpFileFrontPage() const override { return {}; }
    kelvor::InputLine getInput(const kelvor::InputContext&) override { return {}; }
    int getKey() override { return 27; }
    uint32_t prompt(const QString&, const QString&, const QString&, uint32_t,
                    uint32_t cancel) override
    {
        return cancel;
    }
    void poll(bool, bool) override {}
    bool hasBeenInterrupted() override { return false; }
    bool hasBeenSafeInterrupted() override { return false; }
    kelvor::IGUIInput* getIGUIInput() override { return nullptr; }

    std::string folder;
};

class Output : public kelvor::IKernelOutput, public kelvor::ITextOutput {
public:
    void information(const QString&) override {}
    void warning(const QString&, uint32_t, int, const QString&) override {}
    void error(const QString& m, int, const QString&, bool) override
    {
        std::fprintf(stderr, "docindex: %s\n", m.toLocal8Bit().constData());
    }
    void progress(int, const QString&) override {}
    void waitNotice(bool, const QString&) override {}
    void promptNotice(const QString&) override {}
    void cyclingOutput(uint32_t, const QStringList&) override {}
    kelvor::ITextOutput* getITextOutput() override { return this; }
    void interfacePlotCommand(kelvor::IParse&) override {}
    void interfaceGuiCommand(kelvor::IParse&) override {}
    void informationOn(bool) override {}
    bool isInformationOn() const override { return false; }
    void warningOn(bool) override {}
    bool isWarningOn() const override { return false; }
    void globalPaginationOn(bool) override {}
    void logEvent(const QString&) override {}
    void displayHelpFile(const QString&, const QString&, int, const QString&) override {}
    void output(const QString&) override {}
    void setLocalPaginationOn(const QString&) override {}
    void setLocalPaginationOff() override {}
    void setRecordHeader(bool) override {}
    void header(const QString&) override {}
};

bool writeFile(const QString& path, const QString& text)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        std::fprintf(stderr, "docindex: cannot make the folder of %s\n",
                     QFile::encodeName(path).constData());
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        std::fprintf(stderr, "docindex: cannot write %s: %s\n", QFile::encodeName(path).constData(),
                     file.errorString().toLocal8Bit().constData());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s FOLDER [PREFIX]\n", argv[0]);
        return 2;
    }
    const QString target = QFile::decodeName(argv[1]);
    const QString prefix = argc == 3 ? QString::fromUtf8(argv[2]) : QString();
    // The engine's settings go to a scratch folder, and its documentation folder holds no
    // index, so that it reads its grammar.
    QTemporaryDir scratch;
    if (!scratch.isValid() || !QDir().mkpath(scratch.filePath(QStringLiteral("doc")))) {
        std::fprintf(stderr, "docindex: no temporary folder\n");
        return 1;
    }
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        QSettings::setPath(format, QSettings::UserScope, scratch.filePath(QStringLiteral("user")));
        QSettings::setPath(format, QSettings::SystemScope,
                           scratch.filePath(QStringLiteral("machine")));
    }
    Input input;
    input.folder = QDir(QCoreApplication::applicationDirPath())
                       .relativeFilePath(scratch.filePath(QStringLiteral("doc")))
                       .toStdString();
    Output output;
    auto* engine = new zazevavir::RuvavuVAR();
    if (engine->initialize(&input, &output) || !kelvorxd::DocManager::global_) {
        std::fprintf(stderr, "docindex: the engine did not start\n");
        engine->destroy();
        return 1;
    }
    const kelvorxd::DocManager::ManualIndex index =
        kelvorxd::DocManager::global_->manualIndexFromGrammar(prefix);
    engine->destroy();
    const QDir folder(target);
    bool ok = true;
    for (auto it = index.pages.cbegin(); it != index.pages.cend() && ok; ++it)
        ok = writeFile(folder.filePath(it.key()), it.value());
    // The index last: a folder with an index has its pages.
    ok = ok && writeFile(folder.filePath(QStringLiteral("out_tavi.txt")), index.tavi) &&
         writeFile(folder.filePath(QStringLiteral("out_commands.txt")), index.commands);
    return ok ? 0 : 1;
}

// Kernel: the engine kernel as the program drives it through IKernel. It binds the program's
// input and output, makes the terminal, input stacks and parsers, runs the command loop over
// input items and dispatches each command to the command objects and its own keywords, keeps
// the model's reset, save and restore signals and the automatic-results state, and fans the
// model hooks out to the command objects.
//
// The engine object is KernelFull (with IProgram) made concrete by the product's RuvavuVAR;
// Kernel is never made on its own. Operations whose command families or files are not part of
// this build throw Exception saying so, rather than answering as if they had worked.
#pragma once

#include "kernel/interface/ikernel.h"

#include "base/src/extent.h"
#include "base/src/istring.h"
#include "module/src/command.h"
#include "module/src/kernelbase.h"
#include "module/src/keyword.h"
#include "utility/src/poll.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTime>

#include <array>
#include <cstdint>
#include <functional>
#include <exception>
#include <memory>
#include <string>
#include <vector>

class QDir;
class QProcess;

namespace kelvor {
class Archive2;
class IProgram;
class PluginListBase;
class ITextOutput;
} // namespace kelvor

namespace tavi {
class IDebug;
}

namespace kelvorxd {

using ITaviDebug = tavi::IDebug;

class ArchiveHeader;
class CommandList;
class InputStack;
class Parse;
class Process;
class Terminal;
class TypeRegistry;

class Kernel : public KernelBase, public kelvor::IKernel {
public:
    using ProcessCode = Command::ProcessCode;

    // One running command loop: its parser (over the loop's own input stack) and the input
    // that arrived for it while it ran, kept to run after it, with where each came from.
    struct ParseStack {
        ParseStack();
        ~ParseStack();
        ParseStack(ParseStack&&) noexcept;
        ParseStack& operator=(ParseStack&&) noexcept;

        std::unique_ptr<Parse> parse_;
        std::vector<std::unique_ptr<kelvor::IInputItem>> storedInput_;
        StringList storedInputPath_;
    };

    // Command loops run inside each other at most this deep (the outermost counts): a script's
    // command section, a callback's and the persistent commands each run one more. Each level
    // takes a few kilobytes of the thread's stack, so the limit keeps well inside it.
    static constexpr size_t maxLoopDepth = 256;
    // "program threads" takes at most this many: a count the machine cannot start would be
    // stored as the persistent setting and fail every parallel loop from then on.
    static constexpr uint32_t maxThreads = 1024;

    explicit Kernel(kelvor::IKernelInput* input = nullptr);
    ~Kernel() override;
    Kernel(const Kernel&) = delete;
    Kernel& operator=(const Kernel&) = delete;

    static Kernel* global_;

    // Kernel base operations.
    void logEvent(const QString& event) override;
    bool modelChanged() const override { return KernelBase::modelChanged(); }
    bool projectChanged() const override { return KernelBase::projectChanged(); }
    virtual void resetModel(bool quiet);
    virtual DExtent3 getExtent() const;
    // The automatic results files of a solve (the solver calls these): idle while the interval
    // is off. The clock mode counts the time from each init to the checks after it (a
    // monotonic clock); a check writes at most one file, recorded once it is written.
    void resultsIntervalInit() override;
    void checkResultsInterval() override;
    // The automatic model saves of "program automatic-model-save" (the solver calls these):
    // the switch, interval and folder are read when a run starts, and the run is idle while
    // the switch is off or the interval 0. The time that counts is cycling time (a monotonic
    // clock, read once a step), from the last automatic save or, before the first, from the
    // switch going on or the model's reset; a step at which the interval has passed saves.
    void autoModelSaveInit() override;
    void checkAutoModelSave() override;
    // Counts the interval afresh (the switch went on, the model was reset).
    void restartAutoModelSave();

    // Factories.
    // A parser over the stack (which it then owns).
    virtual Parse* createParseObject(InputStack* stack);
    kelvor::IParse* createStackAndParse(const QString& text) override;
    // A terminal over the output, text output and text input; a null one takes the kernel's
    // output, that output's text output, and the kernel's own text input.
    virtual Terminal* createTerminal(kelvor::IKernelOutput* output, kelvor::ITextOutput* text,
                                     kelvor::ITextInput* input);
    // A new input stack on the kernel's terminal (the argument is not consulted).
    virtual InputStack* createInputStack(Terminal* term);
    // A parser over the stack whose push and pop notices are re-emitted as pushInputItem and
    // popInputItem (so the kernel must outlive the stack).
    Parse* createParse(InputStack* stack);

    // IKernel.
    kelvor::IKernelBase* getIKernelBase() override { return this; }
    bool initialize(kelvor::IKernelInput* input, kelvor::IKernelOutput* output) override;
    // Forgets the program's output and input interfaces, also in the terminal; true.
    bool disconnectFromInterface() override;
    // Runs the lines of fromCommandLineArguments (when there is one) as one list; false.
    bool commandLineArguments(const QStringList& arguments) override;
    // Nothing to do before the arguments; false.
    bool preCommandLineArguments(QStringList* arguments) override;
    // One command line per argument that names something: "quit" as it is; "-test" NAME as
    // "-test start 'NAME'" and "program quit" ("-test" last ends the list); a data file or
    // script (b3dat, b2dat, j2dat, j3dat, dat, edat, py, tvs) as "program call 'FILE'"; a save
    // file (b3sav, b2sav, sav, j2sav, j3sav) as "model restore 'FILE'"; anything else names
    // nothing. Suffixes are compared in lower case. A name holding a single quote or a
    // backslash is quoted so that it reads back unchanged. The lines come from "Command Line",
    // numbered from 1.
    QList<kelvor::InputLine> fromCommandLineArguments(const QStringList& arguments) override;
    QString processCommands(kelvor::IInputItem* item, const QString& inputPath, bool recursive,
                            bool suppress) override;
    QString processCommands(const QList<kelvor::InputLine>& lines, const QString& inputPath,
                            bool recursive) override;
    QString processCommand(const kelvor::InputLine& line, const QString& inputPath,
                           bool recursive) override;
    bool getAutoTestMode() const override;
    StringList getTestDirectories() const override { return KernelBase::getTestDirectories(); }
    kelvor::IKernelOutput* getIKernelOutput() const override { return output_; }
    void addCommandDocumentation(const QString& name, const QStringList& lines) override;
    // Reads the grammar text `name` of the resource group "kernel" as above (a name that is
    // not stored gives no lines, which read nothing).
    void addCommandDocumentation(const QString& name);
    // Start-up: the manual index from the program's documentation folder ("out_commands.txt",
    // then "out_tavi.txt"); the database is in manual mode exactly when one of them gives a
    // line. A missing or empty file loads nothing.
    void addKernelDocumentation();
    void addSphinxCommands(const QStringList& lines) override;
    void addSphinxTavi(const QStringList& lines) override;
    QString outputCommandsForModel() override;
    QString outputTaviForModel() override;
    int testValidCommand(const QString& command, QString* message) override;
    int testValidCommandText(const QString& text, QString* message, QList<int>* lines) override;
    QPair<QString, QString> expandCommandKeyword(const QString& text, QString& expanded,
                                                 int position) override;
    QStringList getCommandInformation(const QString& text, int position, bool full) override;
    QString getSaveFileName() const override { return saveFileName_; }
    void saveProject(kelvor::Archive2& archive) const override;
    bool restoreProject(kelvor::Archive2& archive, uint64_t label) override;
    void remapProject(kelvor::Archive2& archive) override;
    bool readSaveFileInfo(shared::Stream& stream, kelvor::IInputRecord::FileDataSet* files,
                          StringList* lines) override;
    void compressFileList(const QStringList& files) override;
    void decompressFileList(const QStringList& files) override;
    bool fileIsCompressed(const QString& file) override;
    void startProcessingFile(const QString& file, const QString& type) override;
    void stopProcessingFile(const QString& file, const QString& type) override;
    std::vector<ResultsDesc> getResultsState() const override;
    bool getResultsIntervalOn() const override { return resultsIntervalOn_; }
    uint64_t getResultsIntervalClock() const override { return resultsIntervalClock_; }
    // The name of the process of the interval's process-time mode, empty without one.
    QString getResultsIntervalProcess() const override;
    uint64_t getResultsIntervalStep() const override { return resultsIntervalStep_; }
    double getResultsIntervalTime() const override { return resultsIntervalTime_; }
    QString getResultsIntervalPrefix() const override { return resultsIntervalPrefix_; }
    uint32_t getResultsIntervalIndex() const override { return resultsIntervalIndex_; }
    // Emits tagInEditor (the program's editor shows that position).
    virtual void askToTagInEditor(const QString& source, long long line, long long columnStart,
                                  long long columnEnd);
    QStringList getAllTypeKeywords() const override;

    // The dispatch of one complete command: the command objects, then (outside automatic-test
    // mode) the program keywords without "program", then the top keywords.
    virtual ProcessCode processCommand(Parse& parse);
    // Called after every dispatched command.
    virtual void postProcessCommand() {}
    // The kernel's own keyword families; true (pcOK for programCommand) when they took the
    // line. Each first offers the line to the command objects' operation of the same name, in
    // the list's order.
    virtual bool setCommand(Parse& parse);
    // The fallback list words (information, version, memory, directory, principal, plugins).
    virtual bool listCommand(Parse& parse);
    // The "program" keywords (the word "program" read already, or left out).
    virtual ProcessCode programCommand(Parse& parse);
    // Whether programCommand refuses the line at its first word, having made one failed keyword
    // check: a plain first word that selects a top keyword and no program word. Then the top
    // keyword (from 1) it selects, else 0.
    int programRefusesFirstWord(const Parse& parse) const;
    // The "model" keywords, and "data" (which has no keywords of the kernel's own).
    virtual bool modelCommand(Parse& parse);
    // Offers the words after "model" to the command objects' modelCommand in turn, passing over
    // those whose model keywords cannot select the next word; true when one took them. When
    // all refused it and the word stands where they read it, `answers` (when given) is where
    // the kernel keeps its own tables' answers for the word (-1 while not asked), else null.
    bool offerModelCommand(Parse& parse, std::array<int, 2>** answers = nullptr);
    // The top keyword (from 1) a first word selects when the program words refuse it, else 0.
    static int programRefusal(const std::string& word);
    // The command objects' listings, else "information" (or nothing) writes the model
    // information; false for another word.
    virtual bool modelListCommand(Parse& parse);
    // The program-list words (version, memory, directory, plugins, information, principal),
    // else the fallback of listCommand.
    virtual bool programListCommand(Parse& parse);
    virtual bool dataCommand(Parse& parse);
    // The hidden legacy words at the top level, after the top keywords: "-new", "-save",
    // "-restore", "-set" (the rest of the line offered to setCommand while it takes a part of
    // it), "-title" / "-heading", "-calm". True when one of them was the word.
    virtual bool oldCommands(Parse& parse);
    // The job title: the text that follows, else asked for with the present title to edit.
    void jobTitleCommand(Parse& parse);
    // Rows of the "program" table that take more than a line of their own.
    void directoryCommand(Parse& parse);
    void pauseCommand(Parse& parse);
    void logCommand(Parse& parse);
    void logFileCommand(Parse& parse);
    void threadsCommand(Parse& parse);
    void autoModelSaveCommand(Parse& parse);
    // "system": copy, delete (a "*" in the file name matches in the folder and every folder
    // below it), or an outside program run with its words as program and arguments (no shell).
    void systemCommand(Parse& parse);
    // "remote": sends the lists of lines given to the kernel to a command interpreter; raises
    // an error, changing nothing, when that does not start.
    void remoteCommand(Parse& parse);
    // "encrypt": a data file written as an encrypted one ("x.dat" gives "x.edat" in the current
    // directory) that "call" runs; the hidden "-secure" marks it for engines configured for
    // secure input only.
    void encryptCommand(Parse& parse);

    // Input from data files and recorded input, and new models.
    // "call": one or more data files ("call a call b" reads b first), optionally a pause.
    virtual void callCommand(Parse& parse);
    // One file with its options: "line N" or "label L", a platform word, "suppress".
    virtual void callKeyword(Parse& parse);
    // Resets the model (and with `project` the project) unless the check declines, records the
    // command that recreates the input being read, and runs the persistent commands.
    virtual void executeNew(bool project, bool force, InputStack& stack);
    virtual void projectNewCommand(Parse& parse);
    // "playback": a new model, then the lines of a recorded file.
    virtual void playbackCommand(Parse& parse);
    // "undo [n]": the model as if the last n typed commands had not run, by replaying the
    // input record without them.
    virtual void undoCommand(Parse& parse);
    // The playback that was started: a new model, then its lines read from the stack.
    void replayRecorded(InputStack& stack);

    // "model new [force]": executeNew of the model.
    virtual void modelNewCommand(Parse& parse);
    // "model save" and "model restore" (kernelsave.cpp).
    virtual void saveCommand(Parse& parse);
    virtual void restoreCommand(Parse& parse);
    // "model configure": processes, "plugins", "-secure-input", "cluster" and the command
    // objects' words, repeated while one of them takes a word; a word left is the parser's
    // bad-token error.
    virtual void configureKeyword(Parse& parse);
    // "project": execute, list, new, restore, save, save-plugins. Saving and restoring ask
    // the program, which calls back for the kernel record; its failure text is raised.
    virtual void projectCommand(Parse& parse);

    // "program load": a plug-in list named by its kind less the dimension ("module"), else
    // the command objects. A list's load is recorded for the project (loadCommands_) and a
    // failure is a warning of level 5; true when a list or a command object took the line.
    virtual bool loadCommand(Parse& parse);
    // Loads a file ("automatic": every plug-in file of the list in "directory") into the
    // list; a load that gives nothing raises the list's message.
    virtual void loadPluginCommand(Parse& parse, kelvor::PluginListBase* list);
    // The table of loaded plug-ins (only those loaded by command, unless "-all").
    virtual void printPlugins(Parse& parse) const;
    // A file name as the parser reads it back as one token: in double quotes, or escaped when
    // it holds one.
    static QString quotedPath(const QString& path);
    // The word "program load" takes for a plug-in list: its kind less the build's dimension
    // ("module3d" is "module").
    static QString loadKind(const IString& prefix);
    // The reports of "program list", "list" and "model list", each followed by the command
    // objects' parts. The model information is a page of sections ("General" first, then the
    // others by name, the column 7 to 20 wide); the project information a heading, the last
    // project and the objects' lines.
    virtual void listModelInformation(Terminal& term) const;
    virtual void listProgramInformation(Terminal& term) const;
    virtual void listProjectInformation(Terminal& term) const;
    virtual void printVersion(Terminal& term) const;
    // Days, hours, minutes and seconds of a time in milliseconds, each only when not 0.
    static std::string processingTimeText(uint64_t ms);
    // "memory" and "directory" of the list tables.
    void listMemory(Parse& parse) const;
    void listDirectories(Parse& parse) const;
    // "principal": three principal values and the directions of at least two of them; prints
    // the tensor and its decomposition.
    void listPrincipalCommand(Parse& parse) const;
    const QStringList& loadCommands() const { return loadCommands_; }

    // The developer test commands: "-test" (top level and after "program", kerneltest.cpp),
    // "-moo" and "-mdp" (after "program", kernelmoo.cpp and kernelmdp.cpp).
    virtual void test(Parse& parse);
    virtual void moo(Parse& parse);
    virtual void mdp(Parse& parse);

    // Persistent commands: the state that outlives a model reset, as command lines, replayed in
    // a loop of their own (source "Persistent Commands", lines numbered from 1); then the model
    // counts as unchanged. Nothing runs during playback, or when there is no line.
    virtual void processPersistantCommands();
    // The lines of the command objects, in the list's order.
    QList<kelvor::InputLine> persistantCommand() const;
    // Empty when the model is configured for C++ plug-ins, else why they cannot be used.
    virtual QString checkIntrinsicPlugin() const;

    void resetProject(bool notify) override;
    void cleanModel(bool all) override;
    void calmModel() override;
    void filterModel(const IRange& range) override;
    ObjectSignal* getResetSignal() override { return &reset_; }
    ObjectSignal* getSaveSignal() override { return &save_; }
    ObjectSignal* getRestoredSignal() override { return &restored_; }
    // Model save files (kernelsave.cpp; docs/kernel-blocks.md). The stream-level writer and
    // reader: the header, the input record and the "Kernel" object.
    void save(shared::Stream& stream, bool readOnly, bool text) override;
    StringList restore(shared::Stream& stream, shared::Stream* record) override;
    // The file-level save: asks before writing (Normal), checks the disk space, writes a
    // temporary file beside the target that replaces it only when complete, and announces the
    // file (not when Hidden). The file-level restore reads the file and announces it.
    virtual void save(Terminal& term, const std::string& name, SaveNotice notice, bool readOnly,
                      bool text, bool compress);
    virtual void restore(Terminal& term, const std::string& name, SaveNotice notice);
    // The kernel's block (the settings, the command and module lists, the processing time and
    // the results-interval state); remap runs the command list's and the module list's.
    virtual void save(kelvor::Archive2& archive) const;
    virtual bool restore(kelvor::Archive2& archive, uint64_t label);
    virtual void remap(kelvor::Archive2& archive);
    // The bytes a save (results) file written now will take in `dir`, or all bits set when the
    // user chose to skip it; measured only when free space (plus `add`, the size of the file it
    // replaces) does not exceed the process's memory; Abort raises the shortage message.
    virtual uint64_t checkDiskSpace(const QDir& dir, bool text, const uint64_t& add, bool results,
                                    Terminal& term);
    virtual uint64_t getSaveFileSize(bool text) const;
    virtual uint64_t getResultsFileSize(bool text) const;

    // Results files (kernelresults.cpp; docs/kernel-blocks.md). The stream-level writer and
    // reader: the always read-only "RESULTS" header and the "Kernel" object with the lists
    // whose results switch is on; no input record.
    virtual void resultExport(shared::Stream& stream, bool text);
    virtual StringList resultImport(shared::Stream& stream, shared::Stream* out);
    // The file-level export (asks before overwriting, once, when typed; checks the disk space;
    // writes a temporary file that replaces the target only when complete; compresses on
    // request) and import (expands a compressed file into a temporary folder first).
    // True when the file was written (not when the user declined or skipped it).
    virtual bool resultExport(Terminal& term, const std::string& name, bool text, bool compress);
    virtual void resultImport(Terminal& term, const std::string& name);
    // "model results": export, import, list, interval, prefix, index, warn, map, clear-map.
    virtual void resultsCommand(Parse& parse);
    // The listing of what goes into results files and of the automatic results files.
    virtual void resultList(Terminal& term) const;
    // "model results interval": active, clock, step or a process with its time interval.
    virtual void resultsIntervalCommand(Parse& parse);
    virtual void resultsIntervalInfo(Terminal& term) const;
    // The next automatic results file: prefix (or the engine's name), the index in at least
    // four digits, ".result".
    virtual QString resultsFileName() const;
    bool getQuon() const { return quon_; }
    bool getInCycle() const override { return KernelBase::getInCycle(); }
    // The module list's report, built on a worker thread; an error there is logged and the
    // entries written so far are returned.
    kelvor::StateInfoOutput getModelStateInformation() override;
    // The 13 program settings rows: value and description, keyed by the command word.
    kelvor::StateInfoOutput getProgramStateInformation() override;
    // Asks the program to show the help front page (the application folder's, else the
    // built manual's contents page).
    void onHelp();
    // The scripting debugger's hook: nothing to do.
    void debug(ITaviDebug*) {}
    // True for save-file formats this engine reads: format 2 on.
    virtual bool checkRestoreVersion(uint32_t format, uint32_t update) const;

    // The loop over the innermost parser's input, with the catches of fatal errors: empty
    // when the input is exhausted, else the text of the error that ended it.
    virtual QString commandLoop(Parse& parse);
    // The loop without them: true when the input is exhausted or the loop was told to stop,
    // false when a command failed and reading goes on.
    virtual bool commandLoopNoCatch(Parse& parse);
    // The model's own reset, below the signals and flags of resetModel.
    virtual void resetModelImplementation(bool quiet);

    // The position of the command the innermost loop is running, as appended to its errors:
    // "\n    While processing line N of source S."; empty when no loop runs.
    QString buildWhileFrom() const;
    // The parser of the innermost running command loop; null when no command runs.
    Parse* innermostParse() const { return parse_.empty() ? nullptr : parse_.back().parse_.get(); }
    Terminal* getTerminal() const { return term_; }
    void allowPolling(bool on) { allowPolling_ = on; }
    bool pollingAllowed() const { return allowPolling_; }

protected:
    // The header of a model save written now (the creation time now; tests fix it).
    virtual ArchiveHeader saveFileHeader(bool text, bool readOnly) const;
    // The save file's state lines ("StateInfo" of its header) from the model-state and
    // program-settings reports now: "Model State", a "name: value" line per entry ("name"
    // alone for an empty value), "Program Settings", a line per setting (tests fix them).
    virtual QStringList stateInfoLines();
    // The header of a results file written now (read-only always).
    virtual ArchiveHeader resultsFileHeader(bool text) const;
    // Milliseconds of a monotonic clock (the results interval's clock mode).
    static int64_t monotonicMs();
    // Saves the model state as an automatic model save of the current step, into the
    // automatic-save folder under a name no file has; an information line names it. A failure
    // is a warning, once per run; interrupts pass on.
    void autoModelSave();
    // The start of a model save or results file: handles cleared, the header written in byte
    // packing; the body's mode is for the caller to set.
    static void saveModelHeader(kelvor::Archive2& archive, const ArchiveHeader& header);
    // Reads the header of a model save or results file (kind "SAVE" or "RESULTS") into `header`
    // and checks its body layout; any failure is notASaveFileError, before the model is touched.
    void restoreModelHeader(kelvor::Archive2& archive, const char* kind,
                            ArchiveHeader& header) const;
    // Refuses a file another engine wrote (the other dimension): "<file> is a save file of
    // <engine>; this program is <engine>." (`stream` names the file).
    void checkModelEngine(const char* kind, const ArchiveHeader& header,
                          const shared::Stream& stream) const;
    // Reads a model save or results file whole before the model is touched: the header
    // (restoreModelHeader), every item to the end, which checks the structure of every block
    // and the integrity check of format 1.1, then the engine (checkModelEngine). A file that
    // fails the reading is refused with "The file "<name>" is damaged: <reason>."; the stream
    // is then put back where it was. A stream that cannot be positioned is not read first.
    void verifyModelFile(shared::Stream& stream, const char* kind) const;
    // Reads the "Kernel" block in the header's mode, runs `afterRead` (if any), then the remap
    // pass; the mapped flag is set again on success (the caller's catch sets it on failure).
    void restoreModelBody(kelvor::Archive2& archive, const ArchiveHeader& header,
                          const std::function<void()>& afterRead = {});
    // The free space of the file system holding `folder` and the process's memory, in bytes
    // (the disk-space check's measures; virtual so that tests can stand for them).
    virtual uint64_t freeDiskSpace(const QString& folder) const;
    virtual uint64_t processMemory() const;
    // Whether start-up must leave `folder` as the current folder (the system's check: not
    // writable). Virtual so that tests can stand for a protected folder.
    virtual bool isDirectoryProtected(const QString& folder, const QString& registry) const;
    // Reports an exception of initialize to the program as an error line; true.
    bool reportInitializeError(const std::exception* e);
    // After a failed command: unwinds the input as it asks; true when the error is to go on
    // to the caller.
    bool processException(Parse& parse, const std::exception& e, const QString& message);
    // The loop ends by quit: emits "abort" once; in a nested loop raises QuitException so
    // that the loops around it end too.
    void endByQuit(Parse& parse);
    [[noreturn]] void notAvailable(const char* what) const;
    // "-test start" (or a bare "-test" with the stored settings): the test script built and
    // queued; "-test report".
    void testStart(Parse& parse, bool bare);
    void testReport(Parse& parse);
    // Plain text on the terminal (the program's text output).
    void writeText(const QString& text);
    // An error that ended a command, through the terminal.
    void reportError(const QString& message, int line, const QString& source, bool expected);
    // The prompt of input requests.
    virtual QString promptText() const;

    kelvor::IKernelOutput* output_ = nullptr;
    Terminal* term_ = nullptr; // owned
    bool quon_ = false;
    bool quitting_ = false; // "abort" was emitted by a quit; no further command runs
    bool allowPolling_ = true;
    QString saveFileName_;
    ObjectSignal reset_;
    ObjectSignal save_;
    ObjectSignal restored_;
    std::vector<ParseStack> parse_;
    // The parser (with its stack) of the last command loop that ended clean, for the next loop
    // to take: a typed command would otherwise build and destroy both.
    std::unique_ptr<Parse> spareParse_;
    // The poll check of every command this kernel runs: registering a Poll per line costs two
    // locked registry updates and a full interrupt check, which the command loop has just made.
    kelvor::Poll commandPoll_;
    // The command loops' poll check; each loop starts with a full check, as a new Poll would.
    kelvor::Poll loopPoll_;
    // The dispatch's answers per distinct word: the command objects to offer the word to, the
    // top and model tables' entries, the program words' refusal of a top keyword.
    struct WordIndexes;
    std::unique_ptr<WordIndexes> wordIndexes_;
    kelvor::keyword::WordMemo<int> topWords_;
    kelvor::keyword::WordMemo<int> modelWords_;
    kelvor::keyword::WordMemo<int> modelWordsClean_;
    // Per first word: whether the program words refuse it, and the top keyword it selects.
    struct FirstWord {
        int top = 0; // programRefusal's answer
    };
    mutable kelvor::keyword::WordMemo<FirstWord> programRefusals_;
    std::unique_ptr<Parse> takeSpareParse();
    void keepSpareParse(std::unique_ptr<Parse>& parse) noexcept;
    bool resultsIntervalOn_ = false;
    Process* resultsIntervalProcess_ = nullptr;
    double resultsIntervalTime_ = 0.0;
    uint64_t resultsIntervalStep_ = 0;
    uint32_t resultsIntervalIndex_ = 1;
    QString resultsIntervalPrefix_;
    uint64_t resultsIntervalClock_ = 3600;
    int64_t resultsIntervalBaseClock_ = 0; // monotonicMs() at the start of the measurement
    int64_t resultsIntervalLastClock_ = 0; // monotonicMs() at the last check
    double resultsIntervalBaseTime_ = 0.0;
    uint64_t resultsIntervalBaseStep_ = 0;
    uint64_t resultsIntervalLast_ = 0;
    uint64_t resultsIntervalAccumulatedTime_ = 0;
    bool resultsAskToOverwrite_ = true;
    QMap<double, QString> resultsRecordings_;
    // The automatic model save's clock, in nanoseconds of a monotonic clock: the current run
    // counts from autoSaveBase_ (-1 outside a counting run) to autoSaveLast_, earlier runs
    // left autoSaveAccumulated_. autoSaveIntervalNs_ is 0 in a run that saves nothing.
    int64_t autoSaveIntervalNs_ = 0;
    int64_t autoSaveBase_ = -1;
    int64_t autoSaveLast_ = 0;
    int64_t autoSaveAccumulated_ = 0;
    QString autoSaveFolder_;
    bool autoSaveWarned_ = false; // a failed automatic save was reported in this run
    QStringList loadCommands_;
    bool remoteConnection_ = false;
    std::unique_ptr<QProcess> remoteProcess_;
    // A nested command loop records its lines too (the persistent commands of a new model);
    // otherwise only the outermost loop does, as nested loops run on behalf of a recorded line.
    bool recordNested_ = false;

private:
    void resetResultsInterval();
    void resultsExportKeyword(Parse& parse);
    void resultsImportKeyword(Parse& parse);
    void resultsMapKeyword(Parse& parse);

    std::unique_ptr<CommandList> commandList_;
    std::unique_ptr<TypeRegistry> typeRegistry_;
};

} // namespace kelvorxd

// kelvor::Archive2, the labelled archive through which model saves, results files, projects
// and memory buffers are written and read back. The core (labels, values, arrays and object
// blocks on a shared::Stream) is archive.cpp, over the byte codec of archivecodec.h/.cpp; the
// drivers here save, restore and remap one object and move objects nested deeper than 512
// levels onto continuation threads.
//
// Everything in an archive is a labelled item: a label, then one value, an array or an object
// block. The byte layout (Text and Binary modes, Original and BytePack formats) is described
// in docs/formats.md. Every error of the core is an Exception; a corrupt or truncated archive
// gives one too, with the byte position where reading failed.
#pragma once

#include "shared/src/archivelabel.h"

#include "base/src/baseexception.h"
#include "base/src/extent.h"
#include "base/src/istring.h"
#include "base/src/orientation.h"
#include "base/src/symtensor.h"
#include "base/src/vect.h"

#include <fmt/format.h>

#include <QtCore/QString>

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <typeinfo>
#include <utility>
#include <vector>

class QSize;

namespace shared {
class Stream;
// Names the calling thread (the system keeps at most 15 bytes).
void setThreadName(const std::string& name);
// Hands one line of diagnostics to the debug console.
void outputToDebugConsole(const std::string& text);
} // namespace shared

namespace kelvor {

namespace archive {
template <typename T>
struct TraitsFor;
}

class Archive2 {
public:
    // State is scoped because Target also has a Save.
    enum class State { No = 0, Save = 1, Restore = 2, Remap = 3 };
    enum Mode { Binary = 0, Text = 1 };
    enum Target { Save = 0, Results = 1, Buffer = 2, Project = 3, MPIGather = 4 };
    // The layout of Binary mode: fixed-width fields, or variable-length integers.
    enum FileFormat { Original = 0, BytePack = 1 };
    // Text-mode layout of an array: elements on one line, one per line, or chosen by the core.
    enum ArrayFormat { Inline = 0, Newline = 1, Auto = 2 };
    // Item type codes; scoped because the names QString and Double would hide the types.
    enum class Type : uint8_t {
        None = 0,
        Bool = 1,
        Int8 = 2,
        Int16 = 3,
        Int32 = 4,
        Int64 = 5,
        UInt8 = 6,
        UInt16 = 7,
        UInt32 = 9,
        UInt64 = 10,
        Float = 11,
        QString = 12,
        Object = 13,
        Double = 14,
        DVect2 = 15,
        DVect3 = 16,
        IVect2 = 17,
        IVect3 = 18,
        UVect2 = 19,
        UVect3 = 20,
        Array = 21,
        OptionalObject = 22,
        SymTensor = 23,
        Mat = 24,
        WString = 25,
        Variant = 26,
        Quat2 = 27,
        Quat3 = 28,
        QVariant = 29,
        DExtent2 = 30,
        DExtent3 = 31,
        CAxes2D = 32,
        CAxes3D = 33,
        Orientation2 = 34,
        Orientation3 = 35,
        Axes2D = 36,
        Axes3D = 37,
        DAVect2 = 38,
        SString = 39,
        Property = 40,
        Memory = 41,
    };
    // The name of a type code as it appears in Text mode ("Double"); "" for a code not in use.
    static const char* typeName(Type type);

    // The deepest nesting level that runs on the calling thread.
    static constexpr uint32_t nestDepthLimit_ = 512;
    // Reserved label codes: start_ is handed to an object's restore before the labels of its
    // block, finish_ ends every block. They are the packings of "344444444444o" and
    // "444444444444o"; saving a label with either code is refused.
    static constexpr uint64_t start_ = 0xFFFFFFFFFFFFFFFEull;
    static constexpr uint64_t finish_ = 0xFFFFFFFFFFFFFFFFull;

    Archive2(shared::Stream& stream, State state, Mode mode, Target target);
    Archive2(const Archive2&) = delete;
    Archive2& operator=(const Archive2&) = delete;
    // Writes what is still buffered when cleanup() was not called and no exception is passing.
    ~Archive2();

    // Lifecycle: construct, optionally setSaveFormat/setRestoreFormat, init(), the items,
    // cleanup(). On save, init() writes the archive's preamble (signature, format version,
    // check values); on restore it reads and checks it and throws Exception when the stream
    // holds no archive this program can read. cleanup() writes out the buffered bytes (save) or
    // hands unread look-ahead back to the stream (restore). A remap pass after a restore:
    // cleanup(), setState(State::Remap), setTarget(nullptr), init(), remap, cleanup().
    bool init();
    void cleanup();

    State state() const;
    void setState(State state);
    // Switching the mode while saving is recorded in the stream, so a reader follows it even
    // when it does not switch itself; setMode while restoring sets the mode that the bytes to
    // come are read in until the stream says otherwise.
    Mode mode() const;
    void setMode(Mode mode);
    Target target() const { return target_; }
    void setTarget(Target target) { target_ = target; }
    // Replaces the stream (null detaches the archive, as a remap pass does).
    void setTarget(shared::Stream* stream);
    shared::Stream* stream() const;
    void setSaveFormat(FileFormat format);
    FileFormat saveFormat() const;
    // The binary layout of a restore. The preamble read by init() sets it too.
    void setRestoreFormat(FileFormat format);
    FileFormat restoreFormat() const;
    // The flag that saves record; every archive of this system is 64-bit, so it changes nothing
    // in the layout.
    void setSixtyFour(bool sixtyFour);
    bool sixtyFour() const;

    bool reportSkippedLabels() const { return reportSkippedLabels_; }
    void setReportSkippedLabels(bool report) { reportSkippedLabels_ = report; }
    uint32_t nestDepth() const { return nestDepth_; }
    uint32_t thread() const { return thread_; }
    void setThread(uint32_t thread) { thread_ = thread; }
    bool remapWarning() const { return remapWarning_; }
    void setRemapWarning(bool warn) { remapWarning_ = warn; }
    bool restoreWStringAs32() const { return restoreWStringAs32_; }
    void setRestoreWStringAs32(bool as32) { restoreWStringAs32_ = as32; }
    // True while any archive runs a remap pass (between init() and cleanup() in State::Remap).
    static bool isRemapArchiveActive() { return remapArchiveActive_.load() != 0; }
    // The number of object blocks and arrays open at this point (0 between top-level items).
    uint32_t openBlocks() const;
    // Bytes of the stream written or read so far (the preamble included).
    uint64_t position() const;
    // Whether a read has found the bytes after the preamble corrupt, truncated or failing their
    // integrity check (not merely holding no archive).
    bool readFailed() const;
    // After the items the caller wanted (a header, say), between top-level items: reads the
    // rest of the stream as plain bytes, at the speed of its CRC, and answers whether it ends
    // with an integrity check that matches the whole archive as its writer left it (the writer
    // writes nothing a reader refuses). False for an archive of format 1.0 or any other ending;
    // reading the stream again item by item then gives the reason. Nothing more is read from
    // this archive; cleanup() after true checks nothing more.
    bool restMatchesIntegrity();

    // Labels. saveLabel writes the label (a null label writes nothing). restoreLabel reads the
    // next label of the open block and returns its code, or finish_ at the block's end; it
    // throws when neither follows.
    bool saveLabel(const Label& label);
    uint64_t restoreLabel();

    // Object blocks. stopObjectSave(true) marks a block whose save was left by an exception;
    // reading such a block throws. The stop functions never throw (an error they meet is
    // raised by the next operation or by cleanup()).
    void startObjectSave(const std::type_info& type);
    void stopObjectSave(bool abnormal) noexcept;
    void startObjectRestore();
    void stopObjectRestore() noexcept;
    // Reads over the next item, whatever it holds: a value, an array or an object block.
    bool skipValue();

    // Arrays: startArraySave(count, element type, format), then for each element addDivider(),
    // the value (or an object block without a label), addCount(); then stopArray(). Reading:
    // startArrayRestore() (it returns the count that was written, a hint only), then
    // checkArray() is true while an element follows and consumes the array's end.
    void startArraySave(uint64_t count, Type elementType, ArrayFormat format);
    void stopArray() noexcept;
    void addDivider() {}
    void addCount() {}
    uint64_t startArrayRestore();
    bool checkArray();
    // A whole array of plain numbers, the same bytes as startArraySave(count, T's type code,
    // Auto), a value for each and stopArray(), written in one pass in Binary mode. Reading one
    // replaces values with the elements; elements of another type convert as restore<T> does.
    // T is double, int32_t, uint32_t, int64_t or uint64_t.
    template <typename T>
    void saveNumbers(const T* values, uint64_t count);
    template <typename T>
    void restoreNumbers(std::vector<T>& values);

    // Values; archive::saveBaseType and restoreBaseType are built on these. A restore reads
    // the next value and converts it to the asked-for kind: integers of any width convert
    // when the value fits, integers and Float convert to double, text types to text; any other
    // stored type, or a value out of range, throws Exception.
    // A label and its value in one call (a null label: the value alone): the same checks and
    // bytes as saveLabel, then saveDouble, saveInt or saveUInt.
    void saveLabelled(const Label& label, double value);
    void saveLabelled(const Label& label, Type type, int64_t value);
    void saveLabelled(const Label& label, Type type, uint64_t value);
    void saveLabelled(const Label& label, bool value);
    void saveLabelled(const Label& label, const QString& value);
    void saveBool(bool value);
    void saveInt(Type type, int64_t value);    // Int8, Int16, Int32, Int64
    void saveUInt(Type type, uint64_t value);  // UInt8, UInt16, UInt32, UInt64
    void saveFloat(float value);
    void saveDouble(double value);
    void saveBytes(Type type, const char* data, size_t size); // QString, WString, SString, Memory
    void saveTuple(Type type, const double* values, unsigned count);
    void saveTuple(Type type, const int64_t* values, unsigned count);  // IVect2, IVect3
    void saveTuple(Type type, const uint64_t* values, unsigned count); // UVect2, UVect3
    bool restoreBool();
    int64_t restoreInt(int64_t min, int64_t max);
    uint64_t restoreUInt(uint64_t max);
    double restoreDouble();
    std::string restoreBytes();
    // The stored value must have this type and count components.
    void restoreTuple(Type type, double* values, unsigned count);
    void restoreTuple(Type type, int64_t* values, unsigned count);
    void restoreTuple(Type type, uint64_t* values, unsigned count);
    // A value of this type with minCount to maxCount components; returns how many it had.
    unsigned restoreTuple(Type type, double* values, unsigned minCount, unsigned maxCount);

    // Warnings gathered during restore and remap, read back when the passes are over.
    void warning(const std::string& text);
    // Formats a {fmt} pattern ("{}" placeholders) with the arguments, then adds the text.
    template <typename... Args>
    void warning(const std::string& format, Args&&... args)
    {
        warning(std::string(fmt::vformat(format, fmt::make_format_args(args...))));
    }
    StringList warnings() const;

    // Drivers. Object contract: save(Archive2&) const; restore(Archive2&, uint64_t label)
    // returning true when it read the label's value (called with start_, each label, finish_);
    // remap(Archive2&).
    template <typename T>
    void saveObj(const Label& label, const T& t)
    {
        saveObjFunc(label, [&t](Archive2& a) { t.save(a); }, typeid(t));
    }
    template <typename F>
    void saveObjFunc(const Label& label, F f, const std::type_info& type);
    template <typename T>
    bool restoreObj(T& t)
    {
        return restoreObjFunc([&t](Archive2& a, uint64_t label) { return t.restore(a, label); });
    }
    template <typename F>
    bool restoreObjFunc(F f);
    template <typename T>
    void remapObj(T& t);

    // A labelled value: label (when it has a text), divider, the value through its traits,
    // count. Objects go through saveObj instead.
    template <typename T>
    void save(const Label& label, const T& value);
    // Reads one value (or container) into value through its traits.
    template <typename T>
    bool restore(T& value);

    // Scope guards used by the drivers and the traits.
    class IncNestDepth {
    public:
        explicit IncNestDepth(Archive2& a) : a_(a) { ++a_.nestDepth_; }
        ~IncNestDepth() { --a_.nestDepth_; }
        IncNestDepth(const IncNestDepth&) = delete;
        IncNestDepth& operator=(const IncNestDepth&) = delete;

    private:
        Archive2& a_;
    };
    class ResetNestDepth {
    public:
        explicit ResetNestDepth(Archive2& a) : a_(a), savedDepth_(a.nestDepth_) { a_.nestDepth_ = 0; }
        ~ResetNestDepth() { a_.nestDepth_ = savedDepth_; }
        ResetNestDepth(const ResetNestDepth&) = delete;
        ResetNestDepth& operator=(const ResetNestDepth&) = delete;

    private:
        Archive2& a_;
        uint32_t savedDepth_;
    };
    class ObjectSave {
    public:
        ObjectSave(Archive2& a, const std::type_info& type)
            : a_(a), uncaughtExceptionCount_(std::uncaught_exceptions())
        {
            a_.startObjectSave(type);
        }
        ~ObjectSave() { a_.stopObjectSave(std::uncaught_exceptions() != uncaughtExceptionCount_); }
        ObjectSave(const ObjectSave&) = delete;
        ObjectSave& operator=(const ObjectSave&) = delete;

    private:
        Archive2& a_;
        int uncaughtExceptionCount_;
    };
    class ObjectRestore {
    public:
        explicit ObjectRestore(Archive2& a) : a_(a) { a_.startObjectRestore(); }
        ~ObjectRestore() { a_.stopObjectRestore(); }
        ObjectRestore(const ObjectRestore&) = delete;
        ObjectRestore& operator=(const ObjectRestore&) = delete;

    private:
        Archive2& a_;
    };
    class ArraySave {
    public:
        ArraySave(Archive2& a, uint64_t count, Type elementType, ArrayFormat format) : a_(a)
        {
            a_.startArraySave(count, elementType, format);
        }
        ~ArraySave() { a_.stopArray(); }
        ArraySave(const ArraySave&) = delete;
        ArraySave& operator=(const ArraySave&) = delete;

    private:
        Archive2& a_;
    };

    // The deep paths of the drivers: the object is handed to a continuation thread.
    template <typename F>
    void saveObjFuncStack(const Label& label, F& f, const std::type_info& type);
    template <typename F>
    bool restoreObjFuncStack(F& f);
    template <typename T>
    void remapObjStack(T& t);

private:
    struct Private;
    void reportSkipped(uint64_t label);

    std::unique_ptr<Private> p_;
    Target target_;
    bool reportSkippedLabels_ = false;
    uint32_t nestDepth_ = 0;
    uint32_t thread_ = 0;
    bool remapWarning_ = false;
    bool restoreWStringAs32_ = false;
    static std::atomic<int> remapArchiveActive_;
};

namespace archive_utility {

// Runs task(context) on a continuation thread and returns once it has returned; task must
// not throw. The threads are kept between calls (a few of them, idle until the next call), so
// that a deep model does not start a thread and fault in a fresh stack at every 512 levels.
void runOnStackThread(void (*task)(void*), void* context);

// A continuation: one driver call on an archive, run on a continuation thread while the caller
// waits. An error that leaves the call is recorded and raised again in the caller by rethrow():
// an Exception (or a type derived from it, such as QuitException) and an exception that is
// not a std::exception keep their type; any other std::exception becomes an Exception with
// its what() text.
class StackThread {
public:
    StackThread() = default;
    StackThread(const StackThread&) = delete;
    StackThread& operator=(const StackThread&) = delete;
    void rethrow()
    {
        if (!failed_)
            return;
        if (error_)
            std::rethrow_exception(error_);
        throw Exception(IString(exception_));
    }

    std::string exception_;

protected:
    // Runs the body on a continuation thread once the derived class has set every field, and
    // returns when it has returned.
    template <typename Body>
    void start(Body body)
    {
        struct Call {
            StackThread* self;
            Body* body;
        } call{this, &body};
        runOnStackThread(
            [](void* context) {
                Call& c = *static_cast<Call*>(context);
                try {
                    (*c.body)();
                } catch (const Exception& e) {
                    c.self->record(e.what(), std::current_exception());
                } catch (const std::exception& e) {
                    c.self->record(e.what(), nullptr);
                } catch (...) {
                    c.self->record("", std::current_exception());
                }
            },
            &call);
    }

private:
    void record(const char* text, std::exception_ptr error)
    {
        failed_ = true;
        exception_ = text;
        error_ = std::move(error);
    }

    bool failed_ = false;
    std::exception_ptr error_;
};

template <typename F>
class StackThreadSave : public StackThread {
public:
    StackThreadSave(Archive2& a, const Label& label, F& t, const std::type_info& ti)
        : a_(a), label_(label), t_(t), ti_(ti)
    {
    }
    void begin() { start([this] { run(); }); }
    void run()
    {
        shared::setThreadName("SaveStack");
        a_.saveObjFunc(label_, t_, ti_);
    }

private:
    Archive2& a_;
    Label label_;
    F t_;
    const std::type_info& ti_;
};

template <typename F>
class StackThreadRestore : public StackThread {
public:
    StackThreadRestore(Archive2& a, F& t) : a_(a), t_(t) {}
    void begin() { start([this] { run(); }); }
    void run()
    {
        shared::setThreadName("RestoreStack");
        ret_ = a_.restoreObjFunc(t_);
    }
    bool ret() const { return ret_; }

private:
    Archive2& a_;
    F t_;
    bool ret_ = false;
};

template <typename T>
class StackThreadRemap : public StackThread {
public:
    StackThreadRemap(Archive2& a, T& t) : a_(a), t_(t) {}
    void begin() { start([this] { run(); }); }
    void run()
    {
        shared::setThreadName("RemapStack");
        a_.remapObj(t_);
    }

private:
    Archive2& a_;
    T& t_;
};

} // namespace archive_utility

template <typename F>
void Archive2::saveObjFunc(const Label& label, F f, const std::type_info& type)
{
    IncNestDepth depth(*this);
    if (nestDepth_ > nestDepthLimit_) {
        saveObjFuncStack(label, f, type);
        return;
    }
    if (label.string_)
        saveLabel(label);
    // What ObjectSave does, without its two looks at the thread's count of passing exceptions.
    startObjectSave(type);
    try {
        f(*this);
    } catch (...) {
        stopObjectSave(true);
        throw;
    }
    stopObjectSave(false);
}

template <typename F>
void Archive2::saveObjFuncStack(const Label& label, F& f, const std::type_info& type)
{
    ResetNestDepth reset(*this);
    archive_utility::StackThreadSave<F> continuation(*this, label, f, type);
    continuation.begin();
    continuation.rethrow();
}

template <typename F>
bool Archive2::restoreObjFunc(F f)
{
    IncNestDepth depth(*this);
    if (nestDepth_ > nestDepthLimit_)
        return restoreObjFuncStack(f);
    ObjectRestore block(*this);
    f(*this, start_);
    for (;;) {
        const uint64_t label = restoreLabel();
        const bool handled = f(*this, label);
        if (label == finish_)
            break;
        if (!handled) {
            if (reportSkippedLabels_)
                reportSkipped(label);
            skipValue();
        }
    }
    return true;
}

template <typename F>
bool Archive2::restoreObjFuncStack(F& f)
{
    ResetNestDepth reset(*this);
    archive_utility::StackThreadRestore<F> continuation(*this, f);
    continuation.begin();
    continuation.rethrow();
    return continuation.ret();
}

template <typename T>
void Archive2::remapObj(T& t)
{
    IncNestDepth depth(*this);
    if (nestDepth_ > nestDepthLimit_) {
        remapObjStack(t);
        return;
    }
    t.remap(*this);
}

template <typename T>
void Archive2::remapObjStack(T& t)
{
    ResetNestDepth reset(*this);
    archive_utility::StackThreadRemap<T> continuation(*this, t);
    continuation.begin();
    continuation.rethrow();
}

// Single values: their bytes are the core's. Each restore returns true once the value is read
// and throws Exception when the next item is no value of a convertible type.
namespace archive {

void saveBaseType(Archive2& a, bool value);
void saveBaseType(Archive2& a, char value);
void saveBaseType(Archive2& a, signed char value);
void saveBaseType(Archive2& a, unsigned char value);
void saveBaseType(Archive2& a, short value);
void saveBaseType(Archive2& a, unsigned short value);
void saveBaseType(Archive2& a, int value);
void saveBaseType(Archive2& a, unsigned int value);
void saveBaseType(Archive2& a, long value);
void saveBaseType(Archive2& a, unsigned long value);
void saveBaseType(Archive2& a, long long value);
void saveBaseType(Archive2& a, unsigned long long value);
void saveBaseType(Archive2& a, float value);
void saveBaseType(Archive2& a, double value);
void saveBaseType(Archive2& a, const QString& value);
void saveBaseType(Archive2& a, const std::string& value);
void saveBaseType(Archive2& a, const char* value);
void saveBaseType(Archive2& a, const QSize& value);
void saveBaseType(Archive2& a, const DVect2& value);
void saveBaseType(Archive2& a, const DVect3& value);
void saveBaseType(Archive2& a, const IVect2& value);
void saveBaseType(Archive2& a, const IVect3& value);
void saveBaseType(Archive2& a, const UVect2& value);
void saveBaseType(Archive2& a, const UVect3& value);
void saveBaseType(Archive2& a, const DAVect2& value);
void saveBaseType(Archive2& a, const SymTensor& value);
void saveBaseType(Archive2& a, const DExtent2& value);
void saveBaseType(Archive2& a, const DExtent3& value);
// An orientation defined by its normal is written as the normal, one defined by its dip (and
// dip direction) as those angles, so it reads back defined the same way.
void saveBaseType(Archive2& a, const Orientation2& value);
void saveBaseType(Archive2& a, const Orientation3& value);

bool restoreBaseType(Archive2& a, bool& value);
bool restoreBaseType(Archive2& a, char& value);
bool restoreBaseType(Archive2& a, signed char& value);
bool restoreBaseType(Archive2& a, unsigned char& value);
bool restoreBaseType(Archive2& a, short& value);
bool restoreBaseType(Archive2& a, unsigned short& value);
bool restoreBaseType(Archive2& a, int& value);
bool restoreBaseType(Archive2& a, unsigned int& value);
bool restoreBaseType(Archive2& a, long& value);
bool restoreBaseType(Archive2& a, unsigned long& value);
bool restoreBaseType(Archive2& a, long long& value);
bool restoreBaseType(Archive2& a, unsigned long long& value);
bool restoreBaseType(Archive2& a, float& value);
bool restoreBaseType(Archive2& a, double& value);
bool restoreBaseType(Archive2& a, QString& value);
bool restoreBaseType(Archive2& a, std::string& value);
bool restoreBaseType(Archive2& a, QSize& value);
bool restoreBaseType(Archive2& a, DVect2& value);
bool restoreBaseType(Archive2& a, DVect3& value);
bool restoreBaseType(Archive2& a, IVect2& value);
bool restoreBaseType(Archive2& a, IVect3& value);
bool restoreBaseType(Archive2& a, UVect2& value);
bool restoreBaseType(Archive2& a, UVect3& value);
bool restoreBaseType(Archive2& a, DAVect2& value);
bool restoreBaseType(Archive2& a, SymTensor& value);
bool restoreBaseType(Archive2& a, DExtent2& value);
bool restoreBaseType(Archive2& a, DExtent3& value);
bool restoreBaseType(Archive2& a, Orientation2& value);
bool restoreBaseType(Archive2& a, Orientation3& value);

// The type code under which saveBaseType writes a T.
template <typename T>
constexpr Archive2::Type baseTypeCode()
{
    using Type = Archive2::Type;
    if constexpr (std::is_same_v<T, bool>)
        return Type::Bool;
    else if constexpr (std::is_same_v<T, float>)
        return Type::Float;
    else if constexpr (std::is_same_v<T, double>)
        return Type::Double;
    else if constexpr (std::is_same_v<T, ::QString> || std::is_same_v<T, std::string>)
        return Type::QString;
    else if constexpr (std::is_same_v<T, QSize> || std::is_same_v<T, IVect2>)
        return Type::IVect2;
    else if constexpr (std::is_same_v<T, DVect2>)
        return Type::DVect2;
    else if constexpr (std::is_same_v<T, DVect3> || std::is_same_v<T, DAVect3>)
        return Type::DVect3;
    else if constexpr (std::is_same_v<T, IVect3>)
        return Type::IVect3;
    else if constexpr (std::is_same_v<T, UVect2>)
        return Type::UVect2;
    else if constexpr (std::is_same_v<T, UVect3>)
        return Type::UVect3;
    else if constexpr (std::is_same_v<T, DAVect2>)
        return Type::DAVect2;
    else if constexpr (std::is_same_v<T, SymTensor>)
        return Type::SymTensor;
    else if constexpr (std::is_same_v<T, DExtent2>)
        return Type::DExtent2;
    else if constexpr (std::is_same_v<T, DExtent3>)
        return Type::DExtent3;
    else if constexpr (std::is_same_v<T, Orientation2>)
        return Type::Orientation2;
    else if constexpr (std::is_same_v<T, Orientation3>)
        return Type::Orientation3;
    else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>)
        return sizeof(T) == 1 ? Type::Int8
                              : sizeof(T) == 2 ? Type::Int16 : sizeof(T) == 4 ? Type::Int32 : Type::Int64;
    else if constexpr (std::is_integral_v<T>)
        return sizeof(T) == 1 ? Type::UInt8
                              : sizeof(T) == 2 ? Type::UInt16
                                               : sizeof(T) == 4 ? Type::UInt32 : Type::UInt64;
    else
        return Type::None;
}

// How a single value is archived.
template <typename T>
struct TraitsBaseType {
    static constexpr bool isContainer = false;
    static void save(Archive2& a, const T& value) { saveBaseType(a, value); }
    static bool restore(Archive2& a, T& value) { return restoreBaseType(a, value); }
    static void remap(Archive2&, T&) {}
    static constexpr Archive2::Type type() { return baseTypeCode<T>(); }
};

// The traits of a type: single values by default; archivetraits.h adds the containers.
template <typename T>
struct TraitsFor {
    using type = TraitsBaseType<T>;
};

} // namespace archive

namespace archive_utility {
// The integer types that saveBaseType writes under their own width and sign.
template <typename T>
inline constexpr bool plainInteger =
    std::is_same_v<T, signed char> || std::is_same_v<T, unsigned char> ||
    std::is_same_v<T, short> || std::is_same_v<T, unsigned short> || std::is_same_v<T, int> ||
    std::is_same_v<T, unsigned int> || std::is_same_v<T, long> ||
    std::is_same_v<T, unsigned long> || std::is_same_v<T, long long> ||
    std::is_same_v<T, unsigned long long>;
} // namespace archive_utility

template <typename T>
void Archive2::save(const Label& label, const T& value)
{
    if constexpr (std::is_same_v<T, double> || std::is_same_v<T, bool> ||
                  std::is_same_v<T, QString>) {
        saveLabelled(label, value);
    } else if constexpr (archive_utility::plainInteger<T>) {
        if constexpr (std::is_signed_v<T>)
            saveLabelled(label, archive::baseTypeCode<T>(), int64_t(value));
        else
            saveLabelled(label, archive::baseTypeCode<T>(), uint64_t(value));
    } else {
        if (label.string_)
            saveLabel(label);
        addDivider();
        archive::TraitsFor<T>::type::save(*this, value);
        addCount();
    }
}

template <typename T>
bool Archive2::restore(T& value)
{
    return archive::TraitsFor<T>::type::restore(*this, value);
}

} // namespace kelvor

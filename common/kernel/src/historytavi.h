// The history kinds of the engine: HistoryTavi (keyword "tavi"), whose value is the result of
// a script function called through a callback, and HistoryGlobal (keyword "model"), a global
// model value (only the time step), and HistoryProcess (keyword: the process's name), one of a
// process's solve quantities. Their prototypes join the history list at start-up.
#pragma once

#include "module/src/tavicallback.h"
#include "pluglists/include/history.h"

namespace kelvorxd {

class HistoryTavi : public History {
public:
    static constexpr TType type_ = 1283546082;

    // A history without function: the callback has no symbol and its global flag is set.
    explicit HistoryTavi(const QString& name = QString());
    HistoryTavi(const HistoryTavi&) = delete;
    HistoryTavi& operator=(const HistoryTavi&) = delete;
    ~HistoryTavi() override = default;

    TType getType() const override { return type_; }
    std::uint32_t getOwningProcess() const override { return 0; }

    History* clone(const QString& name) const override { return new HistoryTavi(name); }
    // The function's result as a double; a result that does not convert raises Exception
    // naming the function and the history.
    double getCurrentValue() const override;
    QString getKeyword() const override { return QStringLiteral("tavi"); }
    // A function (global, a leading '@' allowed), then the callback's "interval" and
    // "argument" modifiers.
    History* parseRest(Parse& parse) const override;
    // The callback's text ("f", "f(1,2)"; nothing without a function), then " (TAVI)".
    QString generateLabel() const override;

    // The base labels, then "Callback": the callback with its arguments and settings. The
    // function is found again by name when the archive is remapped, after the symbols were
    // restored.
    void save(kelvor::Archive2& a) const override;
    bool restore(kelvor::Archive2& a, std::uint64_t label) override;
    void remap(kelvor::Archive2& a) override;

    const TaviCallback& callback() const { return callback_; }

private:
    TaviCallback callback_;
};

class HistoryGlobal : public History {
public:
    static constexpr TType type_ = 1283546026;
    enum : std::uint32_t { None = 0, Timestep = 1 };

    explicit HistoryGlobal(const QString& name = QString()) : History(name) {}

    TType getType() const override { return type_; }

    std::uint32_t valueType() const { return valueType_; }

    History* clone(const QString& name) const override { return new HistoryGlobal(name); }
    // The time step of the global model values for a time-step history, else 0.
    double getCurrentValue() const override;
    QString getKeyword() const override { return QStringLiteral("model"); }
    // "timestep" (or "dt"): a time-step history; any other word: null (not of this kind).
    History* parseRest(Parse& parse) const override;
    QString generateLabel() const override;

    void save(kelvor::Archive2& a) const override;
    bool restore(kelvor::Archive2& a, std::uint64_t label) override;

private:
    std::uint32_t valueType_ = None;
};

// The value of one of a process's solve quantities ("mechanical ratio"): the words are the
// process's limit keywords (getLimitKeywords, those a module supplies), matched when the
// history is made. A quantity no module supplies any more samples 0.
class HistoryProcess : public History {
public:
    static constexpr TType type_ = 1283546097;

    // The process is found by name when sampling, so a history outlives no process.
    HistoryProcess(const QString& process, const QString& name = QString())
        : History(name), process_(process)
    {
    }

    TType getType() const override { return type_; }
    std::uint32_t getOwningProcess() const override;

    const QString& quantity() const { return quantity_; }

    History* clone(const QString& name) const override
    {
        return new HistoryProcess(process_, name);
    }
    double getCurrentValue() const override;
    QString getKeyword() const override { return process_; }
    // One of the process's limit keywords; null for any other word.
    History* parseRest(Parse& parse) const override;
    // "<process> <quantity>", or "<process> Error" before a quantity is set.
    QString generateLabel() const override;

    void save(kelvor::Archive2& a) const override;
    bool restore(kelvor::Archive2& a, std::uint64_t label) override;

private:
    QString process_;
    QString quantity_;
};

} // namespace kelvorxd

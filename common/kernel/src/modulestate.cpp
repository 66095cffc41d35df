// The model-state report of the module list: the model values, the modules' entries, the
// histories, tables, processes and public script symbols, each entry a key path with its value,
// description and actions.
#include "kernel/src/modulelist.h"
#include "kernel/src/kernelaccess.h"

#include "base/src/basetostring.h"
#include "base/src/formatcore.h"
#include "module/src/domain.h"
#include "module/src/globals.h"
#include "module/src/kernelsettings.h"
#include "module/src/process.h"
#include "module/src/random.h"
#include "pluglists/include/history.h"
#include "pluglists/include/table.h"
#include "plugshape/include/udtypelist.h"
#include "tavi/src/globalruntime.h"
#include "tavi/src/main.h"
#include "tavi/src/symbol.h"

#include <mutex>
#include <vector>

namespace kelvorxd {

namespace {

using kernelaccess::onOff;

// Ends in a slash, so a caller appends just a page name: modelValues adds commands.html, and
// processes builds one of its page names from the process's own name.
const QString Pm = QStringLiteral("help common/kernel/doc/manual/model/commands/");
const QString Cm = QStringLiteral("console model list information");

// The order inside the list matters: the value comes first, the description second and the actions
// after them. Because the entry is assigned through its key, a second put under the same key
// replaces the first, so the order of the calls in modelStateInformation decides which entry
// survives.
void put(ModelStateMap& info, const QString& key, QStringList value)
{
    info[key] = std::move(value);
}

// Takes a single double. The gravity vector in modelValues passes the same arguments to toQString
// itself, so change both together to keep the numbers alike.
QString general(double value)
{
    return toQString(value, 0, 'g', -1, ' ');
}

// The L in %L1 asks Qt for the digit grouping of the default locale, so 12345 reads 12,345 in an
// English one.
QString count(uint64_t n)
{
    return QStringLiteral("%L1").arg(n);
}

QString range(const QString& low, const QString& high)
{
    return low + QStringLiteral(" - ") + high;
}

QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The two halves are independent: without a Globals instance the time step, cycles, gravity and
// mode switches are left out, and without a Domain the extent and condition are. The "model" row
// needs neither and is written in any case.
void modelValues(ModelStateMap& info)
{
    put(info, QStringLiteral("model"),
        {QStringLiteral(" "), QStringLiteral("Model command values"),
         QStringLiteral("help common/kernel/doc/manual/model/model.html")});
    const Globals* g = Globals::instance();
    if (g) {
        put(info, QStringLiteral("model timestep"),
            {general(g->getTimestep()), QStringLiteral("Global timestep"), Cm,
             Pm + QStringLiteral("commands.html")});
        put(info, QStringLiteral("model total-cycles"),
            {count(g->getTotalCycles()), QStringLiteral("Total number of cycles"), Cm,
             Pm + QStringLiteral("commands.html")});
        put(info, QStringLiteral("model gravity"),
            {toQString(g->getGravity(), 0, 'g', -1, ' '), QStringLiteral("Gravity"), Cm});
        put(info, QStringLiteral("model deterministic"),
            {onOff(g->getDeterministic()), QStringLiteral("Deterministic mode"), Cm});
        put(info, QStringLiteral("model large-strain"),
            {onOff(g->getLargeStrain()), QStringLiteral("Large strain mode"), Cm});
        put(info, QStringLiteral("model precision"),
            {toQString(unsigned(g->getPrecision()), 0, ' '), QStringLiteral("Output precision"),
             Cm});
    }
    if (const Domain* d = Domain::instance()) {
        const DExtent e = d->getDomainExtent();
        const DVect low = e.lowerBound();
        const DVect high = e.upperBound();
        QString extent;
        QString condition;
        const char* axes[] = {"x", "y", "z"};
        // Bounded by the dimension of the build, so a 2D build never reads the "z" in axes. The
        // extent text ends in a blank after its last pair, while the conditions get a blank before
        // all but the first, so conditions a and b give "a b".
        for (unsigned i = 0; i < unsigned(KELVOR_DIM); ++i) {
            extent +=
                QStringLiteral("(%1,%2) ")
                    .arg(toQString(low[i], -1, 'g', -1, ' '), toQString(high[i], -1, 'g', -1, ' '));
            if (i)
                condition += QLatin1Char(' ');
            condition += d->getCondition(QString::fromLatin1(axes[i]));
        }
        const QString plot = QStringLiteral("workspace plot item create domain");
        put(info, QStringLiteral("model domain extent"),
            {extent, QStringLiteral("Domain extent"), Cm, plot});
        put(info, QStringLiteral("model domain condition"),
            {condition, QStringLiteral("Domain boundary condition"), Cm, plot});
    }
}

// Runs after the modules, unlike modelValues. A random seed, update interval or title written here
// therefore replaces a module's entry under the same key, whereas a module can replace what
// modelValues wrote.
void moreModelValues(ModelStateMap& info)
{
    if (const Random* r = Random::global_)
        put(info, QStringLiteral("model random"),
            {toQString(int(r->getSeed()), 0, ' '), QStringLiteral("Random seed"), Cm});
    if (const Settings* s = Settings::instance()) {
        put(info, QStringLiteral("model update-interval"),
            {toQString(unsigned(s->getUpdateInterval()), 0, ' '),
             QStringLiteral("Plot cycling update interval"), Cm});
        put(info, QStringLiteral("model title"),
            {s->getJobTitle(), QStringLiteral("Job title"), Cm});
    }
}

// Works in two passes. The first writes four rows for each history and collects its name and label
// under its keyword; the second turns the groups into one row per keyword and joins their plot
// arguments for the total. A missing or empty list adds nothing, not even a total of zero or the
// interval.
void histories(ModelStateMap& info)
{
    const HistoryList* list = HistoryList::global_;
    if (!list || list->size() == 0)
        return;
    const QString Ch = QStringLiteral("console history list series ");
    const QString Ph =
        QStringLiteral("workspace plot item create chart-history active on history ");
    const QString Hh = QStringLiteral(
        "help common/kernel/doc/manual/history_manual/history_commands/history_commands.html");
    // The histories by keyword (compared without regard to case), in the keywords' order.
    std::map<QString, std::vector<std::pair<QString, QString>>, kelvor::QStringCILess2> groups;
    std::vector<QString> groupKeys; // each group's keyword as its first history gives it
    uint64_t total = 0;
    for (const History& h : list->container()) {
        const QString n(h.getName());
        const QString k = h.getKeyword();
        const QString l = h.getLabel();
        // try_emplace leaves an existing group alone and the map ignores case, so Force and force
        // share one group, whose row shows the spelling met first. The rows of a single history
        // keep that history's own spelling.
        auto [it, added] = groups.try_emplace(k);
        it->second.emplace_back(n, l);
        ++total;
        const QString hc = Ch + quoted(n);
        // For a history named 1 with the label Force, the command ends in: active on history "1"
        // alias "1: Force".
        const QString hp =
            Ph + quoted(n) + QStringLiteral(" alias ") + quoted(n + QStringLiteral(": ") + l);
        const QString key = QStringLiteral("history ") + k + QLatin1Char(' ') + n;
        const auto [first, last] = h.getStepRange();
        const auto [low, high] = h.getValueRange();
        put(info, key, {l, QStringLiteral("History"), hc, hp});
        put(info, key + QStringLiteral(" step"),
            {range(toQString(uint64_t(first), 0, ' '), toQString(uint64_t(last), 0, ' ')),
             QStringLiteral("Minimum/maximum step"), hc, hp});
        put(info, key + QStringLiteral(" current"),
            {general(h.getCurrentValue()), QStringLiteral("Current value"), hc, hp});
        put(info, key + QStringLiteral(" value"),
            {range(general(low), general(high)), QStringLiteral("Minimum/maximum Value"), hc, hp});
    }
    // Stops at "on", unlike Ph, because each piece added to gs brings its own " history " in
    // front. That lets the pieces of many histories follow one another in a single plot command.
    const QString create = QStringLiteral("workspace plot item create chart-history active on");
    QString all;
    // Groups come in keyword order and their members in list order, so the plot command for the
    // total names the histories group by group, not in plain list order.
    for (const auto& [keyword, members] : groups) {
        QString gs;
        for (const auto& [n, l] : members)
            gs += QStringLiteral(" history ") + quoted(n) + QStringLiteral(" alias ") +
                  quoted(n + QStringLiteral(": ") + l);
        all += gs;
        put(info, QStringLiteral("history ") + keyword,
            {count(members.size()), QStringLiteral("Number of %1 histories").arg(keyword),
             QStringLiteral("console history list"), create + gs, Hh});
    }
    // Has to follow both loops, since total is complete after the first and all after the second.
    put(info, QStringLiteral("history"),
        {count(total), QStringLiteral("Total number of histories"),
         QStringLiteral("console history list"), create + all,
         QStringLiteral("help common/kernel/doc/manual/history_manual/history.html")});
    put(info, QStringLiteral("history interval"),
        {toQString(unsigned(list->getNStep()), 0, ' '), QStringLiteral("Update interval"),
         QStringLiteral("console history list"), create + all});
}

// A single pass is enough here, as tables have no groups: at gathers the plot arguments of each
// table for the summary row, which therefore comes last. A missing or empty list leaves no row at
// all.
void tables(ModelStateMap& info)
{
    const TableList* list = TableList::global_;
    if (!list || list->size() == 0)
        return;
    const QString Pt = QStringLiteral("workspace plot item create chart-table active on");
    const QString Ht =
        QStringLiteral("help common/kernel/doc/manual/table_manual/table_commands/commands.html");
    QString at;
    uint64_t number = 0;
    for (const Table& t : *list) {
        const QString n(t.getName());
        const QString l = t.getLabel();
        const int64_t m = int64_t(t.getSize());
        // Starts with a blank so that it can follow Pt or the piece of another table directly.
        // Table 1 labelled Load gives: table "1" name "Load".
        const QString ts =
            QStringLiteral(" table ") + quoted(n) + QStringLiteral(" name ") + quoted(l);
        at += ts;
        ++number;
        const QString tc = QStringLiteral("console table %1 list").arg(quoted(n));
        const QString key = QStringLiteral("table ") + n;
        put(info, key, {l, QStringLiteral("Table"), tc, Pt + ts});
        put(info, key + QStringLiteral(" size"),
            {QStringLiteral("%L1").arg(m), QStringLiteral("Table size"), tc, Pt + ts});
        // A table without points has no extent to show. It keeps its label row and a size row of 0
        // but gets no x or y row.
        if (m != 0) {
            const DExtent2 e = t.getTableExtent();
            put(info, key + QStringLiteral(" x"),
                {range(general(e.lowerBound().x()), general(e.upperBound().x())),
                 QStringLiteral("Minimum/maximum x value"), tc, Pt + ts, Ht});
            put(info, key + QStringLiteral(" y"),
                {range(general(e.lowerBound().y()), general(e.upperBound().y())),
                 QStringLiteral("Minimum/maximum y value"), tc, Pt + ts, Ht});
        }
    }
    put(info, QStringLiteral("table"),
        {count(number), QStringLiteral("Total number of tables"),
         QStringLiteral("console table list"), Pt + at, Ht});
}

// One entry per non-empty user-defined list; "|#|" keeps "data scalar" one word of the key.
template <typename List>
void userData(ModelStateMap& info, const char* kind)
{
    // List picks the global list and kind supplies the word for it in the key, commands and help
    // page. Nothing checks that the two agree, so the caller must pair them. With scalar, the key
    // is data|#|scalar, the console command is data scalar list and the plot item is data-scalar.
    const List* list = List::global_;
    if (!list || list->size() == 0)
        return;
    const QString k = QString::fromLatin1(kind);
    put(info, QStringLiteral("data|#|") + k,
        {count(list->size()), QStringLiteral("Total number of user defined %1s").arg(k),
         QStringLiteral("console data %1 list").arg(k),
         QStringLiteral("workspace plot item create data-%1 active on").arg(k),
         QStringLiteral("help common/kernel/doc/manual/data/commands/cmd_data.%1.create.html")
             .arg(k)});
}

// Writes three rows per process under the "model" prefix, beside the general model values. A
// process named thermal gives model thermal configure, model thermal active and model thermal
// energy.
void processes(ModelStateMap& info)
{
    const ProcessList* list = ProcessList::instance();
    if (!list)
        return;
    for (const Process* p : list->allProcesses(false)) {
        // A process skipped here leaves no rows, rather than rows saying that it is not
        // configured.
        if (!p->configured())
            continue;
        const QString n = p->getName();
        const QString key = QStringLiteral("model ") + n;
        put(info, key + QStringLiteral(" configure"),
            {onOff(p->getConfigured()), QStringLiteral("Configured process"), Cm,
             Pm + QStringLiteral("cmd_model.configure.html")});
        put(info, key + QStringLiteral(" active"),
            {onOff(p->isActive()), QStringLiteral("Active process"), Cm,
             Pm + QStringLiteral("cmd_model.") + n + QStringLiteral(".html")});
        put(info, key + QStringLiteral(" energy"),
            {onOff(p->energyOn()), QStringLiteral("Energy active"), Cm,
             Pm + QStringLiteral("cmd_model.energy.html")});
    }
}

// Needs both the Main object and its global runtime. If either is absent, or there are no public
// symbols, the report has no "tavi" row.
void symbols(ModelStateMap& info)
{
    const tavi::Main* main = tavi::Main::global_;
    if (!main || !main->globalRuntime())
        return;
    const auto all = main->globalRuntime()->allPublicSymbols();
    if (all.empty())
        return;
    const QString Cv = QStringLiteral("console tavi list symbols");
    const QString Hv =
        QStringLiteral("help common/docproject/source/manual/scripting/tavi_scripting/tavi.html");
    const QString Ho =
        QStringLiteral("help common/kernel/doc/manual/tavi/commands/cmd_tavi.operator.html");
    const QString Hf =
        QStringLiteral("help common/kernel/doc/manual/tavi/commands/cmd_tavi.define.html");
    put(info, QStringLiteral("tavi"),
        {count(all.size()),
         QStringLiteral("Number of TAVI global functions, operators and symbols"), Cv, Hv});
    uint64_t operators = 0, functions = 0, others = 0;
    // Each symbol takes exactly one of the three branches, so the counters add up to the
    // all.size() shown in the "tavi" row.
    for (const auto& [name, symbol] : all) {
        const QString n(symbol->getName());
        const QString v(symbol->getValue()->getString());
        // Shown for operators and functions alone, after the value text: two arguments give (O(2))
        // for an operator and (F(2)) for a function. Other symbols show the name reported by their
        // value in that place.
        const uint32_t k = symbol->getNumArguments();
        // Asked before getIsFunction, so a symbol that answers yes to both is listed and counted
        // as an operator.
        if (symbol->getIsOperator()) {
            ++operators;
            put(info, QStringLiteral("tavi operator ") + n,
                {v + QStringLiteral(" (") + QStringLiteral("O(%1)").arg(k) + QLatin1Char(')'),
                 QStringLiteral("TAVI operator"), Cv, Ho});
        } else if (symbol->getIsFunction()) {
            ++functions;
            put(info, QStringLiteral("tavi function ") + n,
                {v + QStringLiteral(" (") + QStringLiteral("F(%1)").arg(k) + QLatin1Char(')'),
                 QStringLiteral("TAVI function"), Cv, Hf});
        } else {
            ++others;
            put(info, QStringLiteral("tavi symbol ") + n,
                {v + QStringLiteral(" (") + QString(symbol->getValue()->getName()) +
                     QLatin1Char(')'),
                 QStringLiteral("TAVI symbol"), Cv, Hv});
        }
    }
    // These summary rows appear just for the kinds that occur: with functions but no operators,
    // there is no operator row reading 0.
    if (operators)
        put(info, QStringLiteral("tavi operator"),
            {count(operators), QStringLiteral("TAVI operators"), Cv, Ho});
    if (functions)
        put(info, QStringLiteral("tavi function"),
            {count(functions), QStringLiteral("TAVI functions"), Cv, Hf});
    if (others)
        put(info, QStringLiteral("tavi symbol"),
            {count(others), QStringLiteral("TAVI symbols"), Cv, Hv});
}

} // namespace

// The lock is held until the return, so the modules fill in their parts while it is taken. It is a
// mutable member, which is what lets this const method lock it.
void ModuleList::modelStateInformation(ModelStateMap& info) const
{
    std::lock_guard<SpinLock> lock(locker_);
    // Drops whatever the caller's map still holds, so rows for histories, tables or symbols
    // deleted since an earlier report do not linger.
    info.clear();
    modelValues(info);
    for (const auto& [name, entry] : *this)
        entry.object_->modelStateInformation(info);
    moreModelValues(info);
    histories(info);
    tables(info);
    userData<UDScalarList>(info, "scalar");
    userData<UDVectorList>(info, "vector");
    userData<UDTensorList>(info, "tensor");
    processes(info);
    symbols(info);
}

} // namespace kelvorxd

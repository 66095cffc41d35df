/*
 * Parses one factor-of-safety command and runs the search it describes. modelCommand matches the
 * command word and passes the rest of the line to fosCommand, which resets the shared search
 * object, applies each clause as it is read, and solves once no clause matches. Words that match
 * no search keyword are tried as names of registered model elements, whose include and exclude
 * clauses processElementProperties reads. printLast takes the result and its tolerance from
 * Globals, so it needs no search object.
 */
#include "kernel/src/commandfos.h"

#include "kernel/src/factorofsafety.h"
#include "module/src/fosregistry.h"
#include "module/src/globals.h"
#include "module/src/kernelbase.h"
#include "module/src/parse.h"

#include "base/src/baseexception.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace kelvorxd {

namespace {

using kelvor::IParse;

// The words after "model" and "list" that select the command.
constexpr std::string_view fosModelWords = "fos factor-of-safety";

// The table as the command has always spelled it; the parser ignores the trailing blanks.
constexpr std::string_view fosKeywords =
    "associated,bracket,filename,characteristic-steps,perturbation,ratio     ,ratio-average   ,"
    "ratio-maximum       ,ratio-local ,resolution  ,step-limit,list            ,"
    "convergence         ,bracket-limit";

constexpr double bracketLimitMinimum = 0.00000011920928955078125; // 2^-23

} // namespace

bool CommandFOS::modelCommand(Parse& parse)
{
    if (parse.isKeyword(fosModelWords) != IParse::rcOK)
        return false;
    fosCommand(parse);
    return true;
}

std::string_view CommandFOS::modelKeywords() const
{
    return fosModelWords;
}

bool CommandFOS::listCommand(Parse& parse) const
{
    if (parse.isKeyword(fosModelWords) != IParse::rcOK)
        return false;
    printLast(parse);
    return true;
}

void CommandFOS::printLast(Parse& parse)
{
    const Globals* globals = Globals::instance();
    const double tol = globals ? globals->factorOfSafetyTol() : 0.0;
    if (tol == 0.0) {
        parse << "Factor of Safety Not Valid\n";
        return;
    }
    // The decimals follow the tolerance's power of ten: for 0.005 the logarithm is about -2.3 and
    // its floor -3, so three decimals are printed. A tolerance of 1 or more gives zero or less
    // here, which the maximum raises to 0. A zero tolerance has no finite logarithm and has
    // already returned.
    const int decimals = std::max(0, int(-std::floor(std::log10(std::abs(tol)))));
    parse << "Last Factor of Safety Calculated: "
          << QString::number(globals->factorOfSafety(), 'f', decimals) << "\n";
}

void CommandFOS::fosCommand(Parse& parse)
{
    const KernelBase* kernel = KernelBase::instance();
    if (kernel && !kernel->newAllowed())
        throw Exception("You cannot SOLVE FOS a model from this input source, because you "
                        "cannot RESTORE a model (Probably a TAVI command/end_command).");
    FactorOfSafety* fos = FactorOfSafety::global_;
    if (!fos)
        throw Exception("The factor-of-safety search is not part of this engine.");
    // Both calls come before any clause is read; made later, they could undo what the line has
    // just set.
    FactorOfSafetyModelElement::includeAllRegistered();
    fos->initialize();
    QStringList names;
    for (const FactorOfSafetyModelElement* e : FactorOfSafetyModelElement::getAllRegistered(true))
        names << e->name();
    // The names become a keyword table built at run time. The parser's index counts from 1, so a
    // match on the first name gives 1 and is looked up again as entry 0 of names.
    const std::string elements = names.join(QLatin1Char(',')).toStdString();
    for (;;) {
        uint32_t index = 0;
        if (parse.isKeyword(fosKeywords, &index) == IParse::rcOK) {
            switch (index) {
            case 1:
                fos->setAssociated(true);
                break;
            case 2: {
                const double stable = parse.toDouble(nullptr, 0.0, 32.0);
                const double unstable = parse.toDouble(nullptr, 0.0, 32.0);
                fos->setBracket(stable, unstable);
                break;
            }
            case 3:
                fos->setFilenamePrefix(parse.toString());
                break;
            case 4:
                fos->setCharacteristicSteps(parse.toUInt(nullptr, 100));
                break;
            case 5:
                fos->setPerturbationFactor(parse.toDouble());
                break;
            case 6:
                fos->setRatio(parse.toDouble(nullptr, 0.0, 1.0));
                break;
            case 7:
                fos->setAverageRatio(parse.toDouble(nullptr, 0.0, 1.0));
                break;
            case 8:
                fos->setMaximumRatio(parse.toDouble(nullptr, 0.0, 1.0));
                break;
            case 9:
                fos->setLocalRatio(parse.toDouble(nullptr, 0.0, 1.0));
                break;
            case 10:
                fos->setResolution(parse.toDouble(nullptr, 0.0, DBL_MAX));
                break;
            case 11:
                fos->setCharacteristicStepLimit(parse.toUInt(nullptr, 100));
                break;
            case 12:
                // Prints and leaves at once, without a solve; clauses earlier on the line have
                // already been applied to the search object.
                printLast(parse);
                return;
            case 13:
                fos->setConvergence(parse.toDouble(nullptr, 0.0, DBL_MAX));
                break;
            case 14:
                fos->setBracketLimit(parse.toDouble(nullptr, bracketLimitMinimum, DBL_MAX));
                break;
            default:
                break;
            }
            continue;
        }
        uint32_t element = 0;
        // Search keywords are tried first, so an element that shares its name with one of them is
        // not reached here.
        if (!elements.empty() && parse.isKeyword(elements, &element) == IParse::rcOK) {
            processElementProperties(
                FactorOfSafetyModelElement::findRegistered(names.value(int(element) - 1)), parse);
            continue;
        }
        // A word left over matched neither table, so it is reported before the model is reset.
        if (parse.isToken())
            parse.checkError(IParse::rcBad);
        fos->resetModel();
        if (!parse.getStack())
            throw Exception("The factor-of-safety search needs an input stack.");
        fos->solve(*parse.getStack());
        return;
    }
}

void CommandFOS::processElementProperties(FactorOfSafetyModelElement* element, Parse& parse)
{
    uint32_t index = 0;
    while (parse.isKeyword("include,exclude", &index) == IParse::rcOK) {
        // The property is read even when the element is null, so that the parser moves past it to
        // the next clause.
        const QString property = parse.toString();
        if (!element)
            continue;
        if (index == 1)
            element->include(property);
        else
            element->exclude(property);
    }
}

} // namespace kelvorxd

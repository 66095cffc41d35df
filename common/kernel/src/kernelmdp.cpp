// "program -mdp mult": an accumulator multiplied by a few factors, sent as one information
// message.
#include "kernel/src/experiments.h"
#include "kernel/src/kernel.h"

#include "module/src/parse.h"
#include "module/src/terminal.h"

namespace kelvorxd {

QString experiment::multiplyText()
{
    // The starting value is written first, with the same 15 decimals as the products, so that the
    // lines can be compared digit by digit.
    const double value = 17868386700.0;
    QString text = "Orig : " + QString::number(value, 'e', 15) + "\n";
    const std::pair<double, const char*> factors[] = {
        {0.0, "mult 0 : "}, {1.0, "mult 1 : "}, {-1.0, "mult -1 : "}, {0.1, "mult 0.1 : "},
        {-0.1, "mult -0.1 : "}};
    for (const auto& [factor, label] : factors) {
        // A fresh accumulator for each factor keeps the products independent of each other.
        kelvor::AccOnly acc(value);
        acc.multiply(factor);
        text += label + QString::number(acc.toDouble(), 'e', 15) + "\n";
    }
    return text;
}

void Kernel::mdp(Parse& parse)
{
    if (parse.isKeyword("mult") != kelvor::IParse::rcOK)
        return;
    // Without a terminal the text is not even computed. It is passed as an argument, not as the
    // format.
    if (Terminal* term = getTerminal())
        term->information("%1", experiment::multiplyText());
}

} // namespace kelvorxd

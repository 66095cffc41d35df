#include "kernel/src/randomcommand.h"

#include "module/src/parse.h"
#include "module/src/random.h"

namespace kelvorxd {

bool RandomCommand::modelCommand(Parse& parse)
{
    if (parse.isKeyword("rand^om") != kelvor::IParse::rcOK)
        return false;
    // A word that is not an integer in range is not taken; the seed is then 0 and the word is
    // left to the parser.
    int seed = 0;
    if (parse.isInt(&seed) != kelvor::IParse::rcOK)
        seed = 0;
    if (Random* random = Random::global_)
        random->setSeed(seed);
    return true;
}

QList<kelvor::InputLine> RandomCommand::persistantCommand()
{
    const Random* random = Random::global_;
    if (!random)
        return {};
    kelvor::InputLine line(QStringLiteral("model random %1").arg(random->getSeed()),
                           QStringLiteral("Persistant Command"), 1, false, false);
    line.newAllowed_ = true;
    line.safeInterruptAllowed_ = true;
    return {line};
}

} // namespace kelvorxd

#include "kernel/src/randomcommand.h"

#include "module/src/parse.h"
#include "module/src/random.h"

namespace kelvorxd {

bool RandomCommand::modelCommand(Parse& parse)
{
    if (parse.isKeyword(modelKeywords()) != kelvor::IParse::rcOK)
        return false;
    // No seed is 0; a word that is not an integer in range is the parser's error, and the seed
    // stays as it was.
    const int seed = parse.isToken() ? parse.toInt() : 0;
    parse.requireEnd();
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

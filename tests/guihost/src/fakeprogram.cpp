// The test host's engine.
#include "guihost/src/fakeprogram.h"

#include "base/src/baseexception.h"
#include "module/src/parse.h"

#include <typeinfo>

namespace kelvorxd::test {

IParse* FakeKernel::createStackAndParse(const QString& text)
{
    parsed_ << text;
    // The fake keeps no pointer to the new parser, so its release falls to the caller.
    return new kelvorxd::Parse(
        InputLine(text, QStringLiteral("Command Line"), 1, false, false));
}

FakeProgram::FakeProgram()
{
    // Cast before the pointer becomes void*, since findInterface returns it untyped and only the
    // IKernel address converts back properly.
    interfaces_.insert(QString::fromLatin1(typeid(IKernel).name()),
                       static_cast<IKernel*>(&kernel_));
}

void FakeProgram::registerInterface(const QString& name, void* object, bool check)
{
    // Without check, a duplicate name silently replaces the earlier object, even the kernel.
    if (check && interfaces_.contains(name))
        throw Exception(IString("Interface name \"%1\" is already registered.")
                            .arg(name.toStdString()));
    interfaces_.insert(name, object);
}

} // namespace kelvorxd::test

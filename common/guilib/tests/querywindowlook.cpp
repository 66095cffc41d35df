// The query window of a user-defined tensor with groups and extras, after a scalar was shown
// first, so that its back button is on (xvfb-run -a tests/querywindow_look3d shot.png): the
// engine's own lists behind the fake program. A look, not a test.
#include "guilib/src/informationboxhistory.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/typeentryud.h"
#include "guilib/src/typemanager.h"

#include "guihost/src/fakeprogram.h"

#include "guiengine/src/guiprogram.h"
#include "module/src/grouplist.h"
#include "module/src/noticemanager.h"
#include "plugshape/include/udtypelist.h"
#include "shared/tests/testsettings.h"
#include "tavi/src/parameter.h"

#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>

#include <typeinfo>

using namespace kelvorxd;

int main(int argc, char** argv)
{
    // Built before the application and destroyed after it, so the redirection is in place for the
    // application's whole life.
    shared::test::SettingsRedirect settings;
    KelvorApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("query.png");
    NoticeManager notices;
    test::FakeProgram program;
    UDScalarList scalars("scalar");
    UDTensorList tensors("tensor");
    // The cast picks the interface's own base pointer, matching the type whose name is the key.
    program.registerInterface(QString::fromLatin1(typeid(IUDScalarList).name()),
                              static_cast<IUDScalarList*>(&scalars), false);
    program.registerInterface(QString::fromLatin1(typeid(IUDTensorList).name()),
                              static_cast<IUDTensorList*>(&tensors), false);
    if (GuiProgram::global_)
        GuiProgram::global_->setProgram(&program);

    // The 3 here and the 7 of the tensor are the numbers by which the PickObjects below name these
    // objects.
    auto* s = new UDScalar;
    s->value() = 4.25;
    scalars.push_back(s, 3);
    auto* t = new UDTensor;
    DVect p(0.0);
    p[0] = 1.5;
    p[1] = -2.0;
    t->position(p);
    // Six different components, so that a swapped pair would show in the picture.
    t->value() = SymTensor(-3e6, -1e6, -2e6, 4e5, 0.0, 1e5);
    const kelvor::ISlotID rock(nullptr, GroupList::namedSlot_, IString("rock"));
    const kelvor::ISlotID zone(nullptr, GroupList::namedSlot_, IString("zone"));
    t->addGroup(kelvor::IGroupID(rock, IString("granite")));
    t->addGroup(kelvor::IGroupID(zone, IString("north")));
    t->setExtra(0, tavi::Parameter(12.5));
    t->setExtra(1, tavi::Parameter("sampled"));
    tensors.push_back(t, 7);

    TypeManager manager;
    manager.registerEntry(new TypeEntryUDScalar);
    manager.registerEntry(new TypeEntryUDVector);
    manager.registerEntry(new TypeEntryUDTensor);
    InformationBox* box = manager.createInformationBox(nullptr);
    manager.fillInformationBox(box, PickObject{3, TypeEntryUDScalar::type(), 0, QVariant()});
    manager.fillInformationBox(box, PickObject{7, TypeEntryUDTensor::type(), 0, QVariant()});
    box->show();
    // A shown window is laid out and painted by queued events, which may queue further ones;
    // several rounds let them run before the window is grabbed.
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    const bool saved = box->grab().toImage().save(out);
    delete box;
    // program lives in this function and is destroyed before app, so the global must let go of it
    // first; the box that was filled from it is already deleted by then.
    if (GuiProgram::global_)
        GuiProgram::global_->setProgram(nullptr);
    // The exit code tells a calling script whether the image was written.
    return saved ? 0 : 1;
}

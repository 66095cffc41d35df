// The names of the engine's interface registry. A service is registered under the run-time
// type name of its interface class (typeid(I).name(), such as "N6kelvor7IKernelE"), so that
// the program and the module plug-ins find it by the interface alone; the project range list
// is the one entry with a plain name.
//
// registrationOrder lists every name this engine registers during start-up, in the order of
// registration: the module command object registers the first four while it is built, the
// kernel the others once the factor-of-safety object exists. KernelFull::registerInterfaces
// registers those of its services that this build has; the geometry module registers the last
// when the kernel loads it (start-up step 13).
#pragma once

#ifndef KELVOR_DIM
#error "interfacenames.h is compiled per dimension"
#endif

#include <QtCore/QString>

#include <cstddef>
#include <typeinfo>

namespace kelvorxd::interfacenames {

// The name under which the service of interface I is registered.
template <typename I> QString of()
{
    return QString::fromLatin1(typeid(I).name());
}

inline constexpr char rangeListProject[] = "RangeListProject";

#if KELVOR_DIM == 3
#define KELVOR_DIM_NS "N8kelvor3d"
#else
#define KELVOR_DIM_NS "N8kelvor2d"
#endif

struct Entry {
    const char* name;
    const char* service; // the object registered under the name
};

inline constexpr Entry registrationOrder[] = {
    {KELVOR_DIM_NS "8IGlobalsE", "the globals (module command object)"},
    {KELVOR_DIM_NS "7IDomainE", "the domain (module command object)"},
    {KELVOR_DIM_NS "12IProcessListE", "the process list (module command object)"},
    {KELVOR_DIM_NS "13ITaviCallListE", "the scripting call list (module command object)"},
    {"N6kelvor12IInputRecordE", "the input record"},
    {KELVOR_DIM_NS "14ICommandModuleE", "the module command object"},
    {"N4tavi5IMainE", "the scripting runtime"},
    {"N6kelvor10IGroupListE", "the group list"},
    {KELVOR_DIM_NS "12IHistoryListE", "the history list"},
    {"N6kelvor6IIdentE", "the identity"},
    {"N6kelvor7IKernelE", "the kernel"},
    {KELVOR_DIM_NS "10ILabelListE", "the label list"},
    {"N6shared5IMailE", "the mail object"},
    {"N6kelvor14INoticeManagerE", "the notice manager"},
    {KELVOR_DIM_NS "18IParticleTraceListE", "the particle-trace list"},
    {"N6kelvor7IRandomE", "the random-number generator"},
    {KELVOR_DIM_NS "10IRangeListE", "the named-range list"},
    {rangeListProject, "the project range list (as its range-list interface)"},
    {KELVOR_DIM_NS "21IRangeElementRegistryE", "the range-element registry"},
    {"N6kelvor9ISettingsE", "the settings"},
    {"N6kelvor10ITableListE", "the table list"},
    {KELVOR_DIM_NS "13IUDScalarListE", "the user-defined scalar list"},
    {KELVOR_DIM_NS "13IUDVectorListE", "the user-defined vector list"},
    {KELVOR_DIM_NS "13IUDTensorListE", "the user-defined tensor list"},
    {KELVOR_DIM_NS "15IFactorOfSafetyE", "the factor-of-safety object"},
    {"N6kelvor10IModelListE", "the constitutive-model list"},
    {KELVOR_DIM_NS "9IGeometryE", "the geometry module (its plug-in)"},
};

#undef KELVOR_DIM_NS

inline constexpr std::size_t registrationCount =
    sizeof(registrationOrder) / sizeof(registrationOrder[0]);

} // namespace kelvorxd::interfacenames

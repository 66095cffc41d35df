// The dynamic loader: library file names for plug-ins and the engine, and creation of the object
// that such a library exports. Libraries are opened with dlopen and never unloaded.
#pragma once

#include <QFileInfo>
#include <QString>

#include <cstdint>

namespace dynamic {

// What createInstance hands back: the object the library made, the library's version and the
// file that was opened.
struct LibInfo {
    void* object_ = nullptr;
    std::uint32_t version_ = 0;
    QString file_;
};

// Entry points a loadable library exports with C linkage. createInstance returns the new
// object as a pointer to the class the caller expects (for module plug-ins, the module base),
// converted to void*, or null when it cannot make one.
using GetNameFunc = const char* (*)();
using GetVersionFunc = int (*)();
using CreateInstanceFunc = void* (*)();

// The library file name for a plug-in or the engine, by one rule:
//   pattern empty                                 "lib" + name + vvv + ".so"
//   pattern names a file (has a '/' or ends in ".so", any case)   the pattern, unchanged
//   any other pattern (a stem such as a module name)   "lib" + pattern + name + vvv + ".so"
// vvv is the version in decimal, zero-padded to at least three digits (9 gives "009").
// A plug-in list passes (module name, kind, major version): ("zone", "module3d", 9) gives
// "libzonemodule3d009.so". The engine library is named "lib" + engine key + ".so"
// ("libaxkh7b379.so", "libzorv2d900.so"); the program passes that file name as the pattern.
QString expandPattern(const QString& pattern, const QString& name, std::uint32_t version);

// Opens the library, checks it and has it create its object.
// - A file name without '/' is looked for in libraryDirectory() (the folder of the engine and
//   its plug-ins) and, when it is not there, as dlopen searches (LD_LIBRARY_PATH, the system).
// - The library must export getName, getMajorVersion, getMinorVersion and createInstance.
// - When `name` is not empty, getName() must equal it (case-sensitive): a plug-in of another
//   kind or dimension is refused. getMajorVersion() must equal `major`, getMinorVersion() must
//   be at least `minor`.
// - `key` is accepted for callers that hold one and is not checked.
// The result carries the object, the library's minor version and the absolute path of the file
// that was opened. Any failure (no file, dlopen error, missing entry point, wrong kind or
// version, createInstance throwing or returning null) throws Exception with the reason. The
// library stays loaded in every case.
LibInfo createInstance(const QFileInfo& file, const QString& name, std::uint32_t major,
                       std::uint32_t minor, const QString& key);

// Opens the library as createInstance does (the same search, never unloaded) and answers the
// address of the exported C function `symbol`. No file, a dlopen error or a missing symbol
// throws Exception with the reason.
void* findFunction(const QFileInfo& file, const char* symbol);

// The folder holding the loader library; plug-ins and the engine sit there.
QString libraryDirectory();

} // namespace dynamic

// MailLibrary: the "mail." intrinsics over the engine's mail client: the server, account and
// message settings, clearing and sending. Every one answers true; one whose client operation
// fails raises the client's error. None can be assigned to.
#pragma once

#include "module/src/librarymodule.h"

#include <cstdint>

namespace kelvorxd {

class MailLibrary : public LibraryModule {
public:
    enum FID : std::uint32_t {
        idClear = 0,
        idSend = 1,
        idRecAdd = 2,
        idSetBody = 3,
        idSetSubject = 4,
        idAttAdd = 5,
        idRecDelete = 6,
        idAttDelete = 7,
        idSetHost = 8,
        idSetAccount = 9,
        idSetPassword = 10,
        idSetDomain = 11,
        idSetPort = 12,
        idSetFrom = 13,
    };

    MailLibrary(std::uint32_t code, const IString& signature) : LibraryModule(code, signature) {}

    static void registerAll();

    void get(const tavi::GetArgument& arg, tavi::Parameter* result) override;
    void set(const tavi::SetArgumentList& arg) override;
};

} // namespace kelvorxd

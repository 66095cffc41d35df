// The main function of a grouped test executable: the GoogleTest sources of several tests of
// one folder linked into one program. Each test is one member; "--kelvor_member=NAME" runs only
// the tests defined in that member's sources, so each member keeps its own ctest entry and its
// own process. Without it every test of the program runs. The program runs in a temporary
// folder of its own (tempfolder.h).
#pragma once

#include <cstddef>

namespace kelvor::test {

struct GroupMember {
    const char* name;
    // The member's sources, absolute paths separated by '\n'.
    const char* sources;
};

int runGroup(int argc, char** argv, const GroupMember* members, std::size_t count);

} // namespace kelvor::test

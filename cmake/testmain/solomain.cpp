// The main function of a test that has an executable of its own: GoogleTest's, in a
// temporary folder of its own (tempfolder.h).
#include "tempfolder.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (!kelvor::test::useOwnTemporaryFolder()) {
        return 1;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

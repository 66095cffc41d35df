// tavi_run: runs tavi script files (the test-script format of testsupport.h) and prints
// their output and failures. Exit status 1 when any item failed.
#include "tavi/lang/tests/testsupport.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: tavi_run SCRIPT...\n");
        return 2;
    }
    int failed = 0;
    for (int i = 1; i < argc; ++i) {
        tavi::test::reset();
        std::string output;
        const std::vector<std::string> failures =
            tavi::test::runScript(QString::fromLocal8Bit(argv[i]), &output);
        std::fputs(output.c_str(), stdout);
        for (const std::string& f : failures)
            std::printf("FAILED %s\n", f.c_str());
        failed += int(failures.size());
    }
    return failed ? 1 : 0;
}

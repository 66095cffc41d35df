// The engine library's exported entry points, unmangled: the code name, the major and minor
// versions, and the engine object as its program interface (an IProgram*, as void*; null when
// it cannot be made); and the switch `bEnableValidation` (true at load), while false grammar
// texts handed in as string lists are ignored. Nothing else of the library is visible.
#pragma once

extern "C" {
const char* getName();
int getMajorVersion();
int getMinorVersion();
void* createInstance();
extern bool bEnableValidation;
}

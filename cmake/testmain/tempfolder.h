// A test program's own temporary folder: the program and every process it starts make their
// temporary files and folders in it (TMPDIR, which QDir::tempPath and std::filesystem read),
// and it must be empty when the program ends. Whatever a test leaves there fails the run with
// its names, and the folder is removed either way, so a leaking test never fills the system's
// temporary folder.
#pragma once

namespace kelvor::test {

// Makes the folder and points TMPDIR at it, unless TMPDIR already names the folder of a test
// program that started this one (a death test's child, a child a test runs): that program then
// checks it. Call first in main(). Returns false, with a message, when the folder cannot be
// made.
bool useOwnTemporaryFolder();

} // namespace kelvor::test

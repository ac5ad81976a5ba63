// The program object a window test runs on: made over the build's program folder (the schemes and the
// engine the program ships), with its settings read from the test's home. Header only; include it as
// "../support/ShippedProgram.h".
#pragma once

#include "Options.h"
#include "Settings.h"

namespace testsupport {

// Deletes the current program object and makes a fresh one the current program; false when its settings
// could not be read. A test with an engine loaded hands the program the session afterwards.
inline bool NewShippedProgram()
{
    delete theprogram;
    FolderSources sources;
    sources.programfolder = qEnvironmentVariable("QUORIN_PROGRAM_DIR");
    theprogram = new prgclass(sources);
    return ReadSettings();
}

} // namespace testsupport

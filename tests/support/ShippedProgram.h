// The program object a window test runs on: made over the build's program folder (the schemes and the
// engine the program ships), with its settings read from the test's home. Header only; include it as
// "../support/ShippedProgram.h".
#pragma once

#include "Options.h"
#include "Settings.h"

namespace testsupport {

// Deletes the current program object and makes a fresh one the current program; false when its settings
// could not be read. A test with an engine loaded hands the program the session afterwards. `temproot`:
// where the private temporary folder goes (empty: the system's place).
inline bool NewShippedProgram(const QString& temproot = QString())
{
    delete theprogram;
    FolderSources sources;
    sources.programfolder = qEnvironmentVariable("QUORIN_PROGRAM_DIR");
    sources.temproot = temproot;
    theprogram = new prgclass(sources);
    return ReadSettings();
}

} // namespace testsupport

# The build's whole-file-read check against small trees: a whole-file read outside the bounded reader is
# named and fails the check, in either program's sources and in the shared layer; the reader itself,
# comments, the validator engine's stand-in and the tests' own fixtures pass.
# Run as: cmake -DCHECK=<CheckWholeFileReads.cmake> -DWORK=<scratch dir> -P CheckWholeFileReadsTest.cmake
set(_readall "QFile f(p); f.open(QIODevice::ReadOnly); auto b = f.readAll();")
set(_stream "std::ifstream in(p); std::string s((std::istreambuf_iterator<char>(in)), {});")
set(_fread "while (std::fread(buf, 1, sizeof buf, file) > 0) {}")
set(_settings "QSettings sci(path, QSettings::IniFormat);")
set(_textstream "QTextStream in(&f); QString all = in.readAll();")
set(_comment "// a comment may say readAll() or QSettings")
set(_bounded "auto r = platform::readWholeFile(p, platform::kMaxListFileBytes);")

# case name | file (relative) | content variable | expected to fail
set(_cases
  "readAll in the companion|companion/a.cpp|_readall|1"
  "stream buffer in the main window|mainwindow/b.cpp|_stream|1"
  "fread loop in the core|core/c.cpp|_fread|1"
  "QSettings on our own file|companion/d.cpp|_settings|1"
  "QTextStream in the shared layer|platform/e.cpp|_textstream|1"
  "readAll in the edit component|platform/edit/f.cpp|_readall|1"
  "the bounded reader itself|platform/RegularFile.cpp|_readall|0"
  "a comment|companion/g.cpp|_comment|0"
  "the engine stand-in|engine/h.cpp|_readall|0"
  "a test's fixture|tests/i.cpp|_readall|0"
  "through the reader|companion/j.cpp|_bounded|0")

include(${CMAKE_CURRENT_LIST_DIR}/../support/SourceCheckCases.cmake)
run_source_check_cases()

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

set(_failures "")
foreach(case ${_cases})
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 name)
  list(GET parts 1 rel)
  list(GET parts 2 var)
  list(GET parts 3 expectFail)
  set(root ${WORK}/tree)
  file(REMOVE_RECURSE ${root})
  file(WRITE ${root}/${rel} "${${var}}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${root} -P ${CHECK}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expectFail)
    if(rc EQUAL 0)
      string(APPEND _failures "${name}: passed, should fail\n")
    elseif(NOT err MATCHES "${rel}")
      string(APPEND _failures "${name}: failed without naming ${rel}\n")
    endif()
  elseif(NOT rc EQUAL 0)
    string(APPEND _failures "${name}: failed, should pass: ${err}\n")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK}/tree)
if(_failures)
  message(FATAL_ERROR "${_failures}")
endif()

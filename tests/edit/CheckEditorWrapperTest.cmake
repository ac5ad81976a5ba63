# The build's editor-wrapper check against small trees: each source that reaches Scintilla outside the
# edit component is named and fails the check; the same lines inside the edit component and its tests,
# and sources that only use the wrapper, pass.
# Run as: cmake -DCHECK=<CheckEditorWrapper.cmake> -DWORK=<scratch dir> -P CheckEditorWrapperTest.cmake
set(_include "#include <Qsci/qsciscintilla.h>")
set(_send "view->SendScintilla(2008, 0)")
set(_message "long n = SCI_GETLENGTH;")
set(_inner "#include \"EditWidget.h\"")
set(_wrapper "#include \"EditView.h\"\nvoid f(platform::EditView& v) { v.setCaretOffset(0); }")

# case name | file (relative) | content variable | expected to fail
set(_cases
  "include in the companion|companion/a.cpp|_include|1"
  "message send in the main window|mainwindow/b.h|_send|1"
  "message constant in a test|tests/companion/c.cpp|_message|1"
  "inner widget header in the core|core/d.cpp|_inner|1"
  "inside the edit component|platform/edit/e.cpp|_send|0"
  "the edit component's tests|tests/edit/f.cpp|_include|0"
  "wrapper only|companion/g.cpp|_wrapper|0")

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

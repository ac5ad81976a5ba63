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

include(${CMAKE_CURRENT_LIST_DIR}/../support/SourceCheckCases.cmake)
run_source_check_cases()

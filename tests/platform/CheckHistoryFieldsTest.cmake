# The build's history-field check against small trees: a combo box made editable or given a completer
# anywhere but in the one helper is named and fails the check; setEditable(false) and the helper pass.
# Run as: cmake -DCHECK=<CheckHistoryFields.cmake> -DWORK=<scratch dir> -P CheckHistoryFieldsTest.cmake
set(_editable "box->setEditable(true);")
set(_variable "box->setEditable(kind == 2);")
set(_completer "box->completer()->setCaseSensitivity(Qt::CaseSensitive);\nauto* c = new QCompleter(list);")
set(_setter "edit->setCompleter(c);")
set(_plain "box->setEditable(false);\nplatform::makeHistoryCombo(other);")

# case name | file (relative) | content variable | expected to fail
set(_cases
  "editable combo in mirex2|companion/a.cpp|_editable|1"
  "editable by a condition in the platform|platform/b.cpp|_variable|1"
  "own completer in the main window|mainwindow/c.cpp|_completer|1"
  "completer set in the core|core/d.h|_setter|1"
  "the helper itself|platform/HistoryCombo.cpp|_editable|0"
  "read-only combo and the helper's use|companion/e.cpp|_plain|0")

include(${CMAKE_CURRENT_LIST_DIR}/../support/SourceCheckCases.cmake)
run_source_check_cases()

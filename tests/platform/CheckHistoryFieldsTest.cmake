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

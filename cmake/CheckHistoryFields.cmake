# Fails the build when a source makes a combo box editable, or gives a field a completer, anywhere but in
# platform/HistoryCombo.cpp. An editable combo box of Qt completes what is typed from its list ahead of
# the caret, and Return then took the entry in place of the typed text (a find for "Web" searched
# "Website"); platform::makeHistoryCombo makes every such field of both programs without that.
# Run as: cmake -DSOURCE_DIR=<root> -P CheckHistoryFields.cmake
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR not given")
endif()
set(_files)
foreach(dir platform foundation core mainwindow companion engine)
  file(GLOB_RECURSE _found ${SOURCE_DIR}/${dir}/*.cpp ${SOURCE_DIR}/${dir}/*.h)
  list(APPEND _files ${_found})
endforeach()
list(FILTER _files EXCLUDE REGEX "^${SOURCE_DIR}/platform/HistoryCombo\\.(cpp|h)$")
set(_text "")
foreach(f ${_files})
  file(STRINGS ${f} _hits REGEX "setEditable\\(|QCompleter|setCompleter")
  # setEditable(false) is harmless; anything else (true, a variable) makes an editable box.
  list(FILTER _hits EXCLUDE REGEX "setEditable\\(false\\)")
  if(_hits)
    file(RELATIVE_PATH _rel ${SOURCE_DIR} ${f})
    string(APPEND _text "  ${_rel}\n")
  endif()
endforeach()
if(_text)
  message(FATAL_ERROR "An editable combo box or a completer outside platform/HistoryCombo.cpp "
                      "(use platform::makeHistoryCombo):\n${_text}")
endif()

# Fails the build when a source outside the edit component reaches Scintilla itself: includes a
# QScintilla header, names a QScintilla class or sends Scintilla messages. Both programs go through
# platform/edit (EditView, EditDocument), where the character offsets the programs speak become the
# editor's byte positions in one place. The edit component's own tests and benchmarks (tests/edit,
# bench/edit, bench/print, bench/search, and mirex2's search benchmark) look inside it and measure it
# against the bare widget.
# Run as: cmake -DSOURCE_DIR=<root> [-DSTAMP=<file>] -P CheckEditorWrapper.cmake
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR not given")
endif()
set(_dirs platform foundation core mainwindow companion engine quorin tests bench)
set(_files)
foreach(dir ${_dirs})
  file(GLOB_RECURSE _found ${SOURCE_DIR}/${dir}/*.cpp ${SOURCE_DIR}/${dir}/*.h)
  list(APPEND _files ${_found})
endforeach()
list(FILTER _files EXCLUDE REGEX "^${SOURCE_DIR}/platform/edit/")
list(FILTER _files EXCLUDE REGEX "^${SOURCE_DIR}/tests/edit/")
list(FILTER _files EXCLUDE REGEX "^${SOURCE_DIR}/bench/edit/")
list(FILTER _files EXCLUDE REGEX "^${SOURCE_DIR}/bench/print/")
list(FILTER _files EXCLUDE REGEX "^${SOURCE_DIR}/bench/search/")
list(FILTER _files EXCLUDE REGEX "^${SOURCE_DIR}/bench/companion/bench_search_ex\\.cpp$")
set(_text "")
foreach(f ${_files})
  file(STRINGS ${f} _hits REGEX "Qsci|SendScintilla|SCI_[A-Z]|EditWidget|scintillaOf")
  if(_hits)
    file(RELATIVE_PATH _rel ${SOURCE_DIR} ${f})
    string(APPEND _text "  ${_rel}\n")
  endif()
endforeach()
if(_text)
  message(FATAL_ERROR "Scintilla reached outside platform/edit (use EditView/EditDocument):\n${_text}")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()

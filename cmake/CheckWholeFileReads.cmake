# Fails the build when a source of either program reads a whole file other than through the bounded
# reader (platform/RegularFile: regular files only, opened without blocking, a size bound, a reason when
# refused): QIODevice::readAll and readLine loops, std::ifstream and its stream buffers, fread, QTextStream,
# fgets/getline loops, and QSettings, which reads our own ini files whole with no bound. Comment lines
# do not count. The validator engine stands for an outside library and is not looked at; tests and
# benchmarks read their own fixtures.
# Allowed, each for its reason:
#   foundation/FileStoreW.cpp - reads a document into the store's own 16-bit buffer in one fread, the
#     file opened through platform::openRegularFileDescriptor and its size checked against the bound.
# Run as: cmake -DSOURCE_DIR=<root> [-DSTAMP=<file>] -P CheckWholeFileReads.cmake
cmake_policy(SET CMP0057 NEW)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR not given")
endif()
set(_dirs platform foundation core mainwindow companion)
set(_allowed platform/RegularFile.cpp foundation/FileStoreW.cpp)
set(_pattern "readAll\\(\\)|readLine\\(\\)|istreambuf_iterator|rdbuf\\(\\)|ifstream|fread\\(|QTextStream|QSettings|fgets\\(|getline\\(")
set(_files)
foreach(dir ${_dirs})
  file(GLOB_RECURSE _found ${SOURCE_DIR}/${dir}/*.cpp ${SOURCE_DIR}/${dir}/*.h)
  list(APPEND _files ${_found})
endforeach()
set(_text "")
foreach(f ${_files})
  file(RELATIVE_PATH _rel ${SOURCE_DIR} ${f})
  if(_rel IN_LIST _allowed)
    continue()
  endif()
  file(STRINGS ${f} _hits REGEX "${_pattern}")
  set(_code_hits "")
  foreach(line IN LISTS _hits)
    if(NOT line MATCHES "^[ \t]*//")
      string(APPEND _code_hits "    ${line}\n")
    endif()
  endforeach()
  if(_code_hits)
    string(APPEND _text "  ${_rel}:\n${_code_hits}")
  endif()
endforeach()
if(_text)
  message(FATAL_ERROR "Whole-file reads outside the bounded reader (use platform::readWholeFile or "
                      "platform::readOpenedFile from RegularFile.h):\n${_text}")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()

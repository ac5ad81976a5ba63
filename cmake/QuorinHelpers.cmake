# Helpers shared by every folder: precompiled Qt headers, test registration with an isolated home.

# Qt and QScintilla headers are the bulk of every compile; each target precompiles them once.
function(quorin_qt_pch target)
  target_precompile_headers(${target} PRIVATE
    <QtCore/QString> <QtCore/QStringList> <QtCore/QByteArray> <QtCore/QVector> <QtCore/QHash>
    <QtCore/QObject> <QtCore/QFile> <QtCore/QDir> <QtCore/QFileInfo> <QtCore/QTimer>
    <QtWidgets/QWidget> <QtWidgets/QApplication>
    <string> <vector> <memory> <cstdint> <algorithm>)
endfunction()

# Every test runs through tests/run-isolated, which points HOME and every XDG folder at a fresh temporary
# folder and selects the offscreen Qt platform, so no test touches the real user's files or display.
set(QUORIN_TEST_RUNNER ${CMAKE_SOURCE_DIR}/tests/run-isolated)

# The environment of every test (and of the programs a test starts, which inherit it): where the sources,
# the build and the fixtures are, and the switch that has every box answered by the test's script (a
# box without one ends the test at once instead of waiting for a click).
set(QUORIN_TEST_ENVIRONMENT
  "QUORIN_SCRIPTED_DIALOGS=1;QUORIN_SOURCE_DIR=${CMAKE_SOURCE_DIR};QUORIN_BINARY_DIR=${CMAKE_BINARY_DIR};QUORIN_PROGRAM_DIR=${QUORIN_PROGRAM_DIR};MIREX2_PROGRAM_DIR=${MIREX2_PROGRAM_DIR};QUORIN_HTTP_MODULE_DIR=${QUORIN_PROGRAM_DIR};QUORIN_FIXTURES=${CMAKE_SOURCE_DIR}/tests/fixtures")

function(quorin_register_test name)
  add_test(NAME ${name} COMMAND ${QUORIN_TEST_RUNNER} $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES TIMEOUT 600 ENVIRONMENT "${QUORIN_TEST_ENVIRONMENT}")
  # A test that makes HTTP transfers in its own process finds the module in the program folder.
  if(TARGET httpclient)
    add_dependencies(${name} httpclient)
  endif()
endfunction()

# What every test program is compiled with (tests/CMakeLists.txt defines both targets): the flags and
# libraries of quorin_test_base, and the one precompiled header of quorin_test_pch, which fits only
# because every test program has those same flags and definitions.
function(quorin_test_program name)
  target_link_libraries(${name} PRIVATE quorin_test_base)
  set_target_properties(${name} PROPERTIES QT_TESTCASE_BUILDDIR ${CMAKE_BINARY_DIR}/tests)
  target_precompile_headers(${name} REUSE_FROM quorin_test_pch)
  # The meta-object file of a test is empty (its moc output is included by its source): loading the
  # precompiled header would be most of the build step, and its debug information all of the object.
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp
    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# quorin_add_gtest(name SOURCES a.cpp b.cpp LIBS lib1 lib2)
function(quorin_add_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  quorin_test_program(${name})
  quorin_register_test(${name})
endfunction()

# quorin_add_qtest(name SOURCES a.cpp LIBS lib1): a Qt Test executable (QTEST_MAIN in the source).
function(quorin_add_qtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} Qt6::Test Qt6::Widgets)
  quorin_test_program(${name})
  quorin_register_test(${name})
endfunction()

# quorin_test_uses_fake_engine(target): the test loads builds of the fake engine (tests/fakeengine), which
# tests/support/TestEngine.h finds through FAKE_ENGINE_DIR.
function(quorin_test_uses_fake_engine target)
  add_dependencies(${target} fakeengines)
  target_compile_definitions(${target} PRIVATE FAKE_ENGINE_DIR="$<TARGET_FILE_DIR:fakeengine_full>/..")
endfunction()

# The dynamic loader binds every symbol the program and its libraries use at each start (Debian builds
# Qt to bind at load), searching the libraries in the order the program names them. Most symbols live
# in the C and C++ runtimes and Qt's three main libraries: named first, each search ends after a few
# libraries instead of walking past every other one first (about 2 million instructions of a start).
find_library(QUORIN_LIBC_SO NAMES libc.so.6)
find_library(QUORIN_LIBSTDCXX_SO NAMES libstdc++.so.6)
function(quorin_early_symbol_libraries target)
  if(QUORIN_LIBC_SO AND QUORIN_LIBSTDCXX_SO)
    target_link_options(${target} PRIVATE "LINKER:--push-state,--no-as-needed"
      ${QUORIN_LIBC_SO} ${QUORIN_LIBSTDCXX_SO}
      "$<TARGET_FILE:Qt6::Core>" "$<TARGET_FILE:Qt6::Gui>" "$<TARGET_FILE:Qt6::Widgets>"
      "LINKER:--pop-state")
  endif()
endfunction()

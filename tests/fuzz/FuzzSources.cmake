# The sources the fuzz targets reach, compiled again with instrumentation. Keep this list to what the text
# loader and the node tree need: every file here must build with Qt Core, Qt Widgets (the failure notice)
# and ICU only.
set(QUORIN_FUZZ_SOURCES
  ${QUORIN_FUZZ_ROOT}/platform/CodePages.cpp
  ${QUORIN_FUZZ_ROOT}/platform/FailureNotice.cpp
  ${QUORIN_FUZZ_ROOT}/platform/TextUnicodeTest.cpp
  ${QUORIN_FUZZ_ROOT}/platform/WideText.cpp
  ${QUORIN_FUZZ_ROOT}/foundation/ErrorStoreW.cpp
  ${QUORIN_FUZZ_ROOT}/foundation/FileStoreW.cpp
  ${QUORIN_FUZZ_ROOT}/foundation/IntStoreW.cpp
  ${QUORIN_FUZZ_ROOT}/foundation/KvexNodeClassW.cpp
  ${QUORIN_FUZZ_ROOT}/foundation/PathResolve.cpp
  ${QUORIN_FUZZ_ROOT}/foundation/PointerArrayManagerW.cpp
  ${QUORIN_FUZZ_ROOT}/foundation/SpecificLocationW.cpp
  ${QUORIN_FUZZ_ROOT}/foundation/StrStoreExW.cpp
  ${QUORIN_FUZZ_ROOT}/foundation/StrStoreW.cpp
  ${QUORIN_FUZZ_ROOT}/foundation/TextConversions.cpp
)

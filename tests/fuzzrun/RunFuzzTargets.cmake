# cmake -P script: configure and build tests/fuzz with clang, replay the kept crash inputs, then fuzz each
# target for SECONDS seconds. A crash fails the test and names the input file to keep as a fixture.
if(NOT CLANGXX)
  message("fuzzrun: skipped (clang++ not found)")
  return()
endif()
set(targets fuzz_nodetree fuzz_detection)

if(NOT EXISTS ${FUZZ_BUILD}/CMakeCache.txt)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${FUZZ_SOURCE} -B ${FUZZ_BUILD} -G ${GENERATOR}
                          -DCMAKE_CXX_COMPILER=${CLANGXX} -DCMAKE_BUILD_TYPE=Fuzz
                          "-DCMAKE_CXX_FLAGS_FUZZ=-O1 -gline-tables-only"
                  RESULT_VARIABLE rc)
  if(rc)
    file(REMOVE ${FUZZ_BUILD}/CMakeCache.txt)
    message(FATAL_ERROR "fuzzrun: configuring the fuzz targets failed")
  endif()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${FUZZ_BUILD} -j 2 RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "fuzzrun: building the fuzz targets failed")
endif()

foreach(t ${targets})
  set(exe ${FUZZ_BUILD}/${t})
  # Inputs that once crashed a target stay as fixtures and run on every test.
  file(GLOB kept ${FUZZ_SOURCE}/crashes/${t}/*)
  if(kept)
    execute_process(COMMAND ${exe} ${kept} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
    if(rc)
      message(FATAL_ERROR "fuzzrun: ${t} fails on a kept crash input:\n${err}")
    endif()
  endif()
  set(work ${FUZZ_BUILD}/corpus/${t})
  set(artifacts ${FUZZ_BUILD}/artifacts)
  file(MAKE_DIRECTORY ${work} ${artifacts})
  set(dict)
  if(EXISTS ${FUZZ_SOURCE}/${t}.dict)
    set(dict -dict=${FUZZ_SOURCE}/${t}.dict)
  endif()
  execute_process(COMMAND ${exe} -max_total_time=${SECONDS} -timeout=10 -rss_limit_mb=2048 -max_len=65536
                          -print_final_stats=1 -artifact_prefix=${artifacts}/${t}- ${dict}
                          ${work} ${FUZZ_SOURCE}/corpus/${t}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(rc)
    message(FATAL_ERROR "fuzzrun: ${t} crashed; the input is in ${artifacts} (copy it to "
                        "tests/fuzz/crashes/${t}/ once fixed):\n${err}")
  endif()
  string(REGEX MATCH "stat::number_of_executed_units: *[0-9]+" runs "${err}")
  message("fuzzrun: ${t}: ${runs}")
endforeach()

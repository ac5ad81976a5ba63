# cmake -P script: configure and build tests/fuzz with clang (address and undefined-behaviour checks on),
# then, by MODE:
#   replay (the test): run every kept input once - tests/fuzz/corpus/<target> and tests/fuzz/crashes/<target> -
#     so the result depends on the inputs in the repository only, never on chance;
#   fuzz (`make fuzz`): replay, then fuzz each target for SECONDS seconds from the kept inputs and what
#     earlier runs found (build/fuzz-build/corpus). A crash names the input to fix and keep; `make fuzz-keep`
#     folds what was found into the kept corpus, keeping only inputs that reach new code.
#   keep (`make fuzz-keep`): merge build/fuzz-build/corpus/<target> into tests/fuzz/corpus/<target>.
if(NOT MODE)
  set(MODE replay)
endif()
if(NOT MODE MATCHES "^(replay|fuzz|keep)$")
  message(FATAL_ERROR "fuzzrun: MODE is replay, fuzz or keep, not ${MODE}")
endif()
if(NOT CLANGXX)
  find_program(CLANGXX NAMES clang++ clang++-14)
endif()
if(NOT CLANGXX)
  if(MODE STREQUAL "replay")
    message("fuzzrun: skipped (clang++ not found)")
    return()
  endif()
  message(FATAL_ERROR "fuzzrun: the fuzz targets need clang++ with libFuzzer")
endif()
if(NOT GENERATOR)
  set(GENERATOR Ninja)
endif()
if(NOT SECONDS)
  set(SECONDS 60)
endif()
set(targets fuzz_nodetree fuzz_detection fuzz_engine)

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
  set(kept_corpus ${FUZZ_SOURCE}/corpus/${t})
  set(work ${FUZZ_BUILD}/corpus/${t})

  if(MODE STREQUAL "keep")
    if(NOT IS_DIRECTORY ${work})
      message(FATAL_ERROR "fuzzrun: nothing found for ${t} yet: run `make fuzz` first")
    endif()
    file(GLOB before ${kept_corpus}/*)
    list(LENGTH before nbefore)
    # Only inputs that reach code the kept ones do not (edges, not hit counts), and short ones: the kept
    # corpus stays small enough to live in the repository and to replay on every test run.
    execute_process(COMMAND ${exe} -merge=1 -use_counters=0 -use_value_profile=0 -max_len=4096 -timeout=10
                            ${kept_corpus} ${work}
                    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
    if(rc)
      message(FATAL_ERROR "fuzzrun: merging into the kept corpus of ${t} failed:\n${err}")
    endif()
    file(GLOB after ${kept_corpus}/*)
    list(LENGTH after nafter)
    message("fuzzrun: ${t}: ${nbefore} kept inputs before, ${nafter} now")
    continue()
  endif()

  # Generated seeds: the engine's pathological pages, too big to keep, written afresh for each run.
  set(seeds)
  if(t STREQUAL "fuzz_engine")
    set(seeds ${FUZZ_BUILD}/seeds/${t})
    file(REMOVE_RECURSE ${seeds})
    file(MAKE_DIRECTORY ${seeds})
    execute_process(COMMAND ${FUZZ_BUILD}/fuzz_engine_seeds ${seeds} RESULT_VARIABLE rc)
    if(rc)
      message(FATAL_ERROR "fuzzrun: writing the pathological pages failed")
    endif()
  endif()

  # Every kept input runs once: the corpus that shapes the fuzzing, inputs that once crashed a target and
  # the generated seeds.
  set(seed_glob)
  if(seeds)
    set(seed_glob ${seeds}/*)
  endif()
  file(GLOB kept ${kept_corpus}/* ${FUZZ_SOURCE}/crashes/${t}/* ${seed_glob})
  if(NOT kept)
    message(FATAL_ERROR "fuzzrun: ${t} has no kept inputs in ${kept_corpus}")
  endif()
  list(LENGTH kept nkept)
  execute_process(COMMAND ${exe} -timeout=10 -rss_limit_mb=2048 ${kept}
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  if(rc)
    message(FATAL_ERROR "fuzzrun: ${t} fails on a kept input:\n${err}")
  endif()
  message("fuzzrun: ${t}: ${nkept} kept inputs replayed")
  if(MODE STREQUAL "replay")
    continue()
  endif()

  set(artifacts ${FUZZ_BUILD}/artifacts)
  file(MAKE_DIRECTORY ${work} ${artifacts})
  set(dict)
  if(EXISTS ${FUZZ_SOURCE}/${t}.dict)
    set(dict -dict=${FUZZ_SOURCE}/${t}.dict)
  endif()
  execute_process(COMMAND ${exe} -max_total_time=${SECONDS} -timeout=10 -rss_limit_mb=2048 -max_len=65536
                          -print_final_stats=1 -artifact_prefix=${artifacts}/${t}- ${dict}
                          ${work} ${kept_corpus} ${seeds}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(rc)
    message(FATAL_ERROR "fuzzrun: ${t} crashed; the input is in ${artifacts} (copy it to "
                        "tests/fuzz/crashes/${t}/ once fixed, so every test run replays it):\n${err}")
  endif()
  string(REGEX MATCH "stat::number_of_executed_units: *[0-9]+" runs "${err}")
  message("fuzzrun: ${t}: ${runs}")
endforeach()

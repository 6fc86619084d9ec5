# The fuzz targets of the Linux platform's own inputs: adapter profiles, and a terminal's
# answers and keys. Each has a seed corpus in seeds/NAME; the normal build replays it as a
# test through the plain driver, the libFuzzer build (tests/fuzz/run.sh) fuzzes from it.
set(host_fuzz_targets profile terminal_input)
set(host_fuzz_source_profile ${CMAKE_CURRENT_LIST_DIR}/profile_fuzz_target.cpp)
set(host_fuzz_source_terminal_input ${CMAKE_CURRENT_LIST_DIR}/terminal_input_fuzz_target.cpp)

if(NOT GIFVIEW_FUZZER)
  foreach(name ${host_fuzz_targets})
    add_executable(${name}_fuzz_replay ${host_fuzz_source_${name}} ${CMAKE_CURRENT_LIST_DIR}/replay_main.cpp)
    target_link_libraries(${name}_fuzz_replay PRIVATE gifview_host)
    add_test(NAME ${name}_fuzz_seed_replay
             COMMAND ${name}_fuzz_replay ${CMAKE_CURRENT_LIST_DIR}/seeds/${name})
  endforeach()
  return()
endif()

# The code these targets reach, instrumented for coverage within the host library; the rest
# of it stays as the viewer's target has it.
set_property(SOURCE
  ${PROJECT_SOURCE_DIR}/src/platform/host/model/profile_parser.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/host/model/profile_statements.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/host/monitor/terminal_reader.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/host/monitor/terminal_abilities.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/host/monitor/pc_keys.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/host/monitor/pc_characters.cpp
  TARGET_DIRECTORY gifview_host APPEND PROPERTY COMPILE_OPTIONS -fsanitize=fuzzer-no-link)
foreach(name ${host_fuzz_targets})
  add_executable(${name}_fuzzer ${host_fuzz_source_${name}})
  target_compile_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer)
  target_link_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name}_fuzzer PRIVATE gifview_host)
endforeach()

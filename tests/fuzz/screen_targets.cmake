# The fuzz targets of the screen: a GIF with a made-up VESA BIOS (vesa_gif), and a GIF on any
# start-up screen (startup_screen). Each has a seed corpus in seeds/NAME; the normal build
# replays it as a test through the plain driver, the libFuzzer build (tests/fuzz/run.sh)
# fuzzes from it, with giflib compiled into the target as the GIF target has it.
set(screen_fuzz_targets vesa_gif startup_screen)
set(screen_fuzz_common ${CMAKE_CURRENT_LIST_DIR}/program_harness.cpp ${PROJECT_SOURCE_DIR}/tests/program_globals.cpp)

if(NOT GIFVIEW_FUZZER)
  foreach(name ${screen_fuzz_targets})
    add_executable(${name}_fuzz_replay ${CMAKE_CURRENT_LIST_DIR}/${name}_fuzz_target.cpp ${screen_fuzz_common}
                   ${CMAKE_CURRENT_LIST_DIR}/replay_main.cpp)
    target_include_directories(${name}_fuzz_replay PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${name}_fuzz_replay PRIVATE gifview_core)
    add_test(NAME ${name}_fuzz_seed_replay
             COMMAND ${CMAKE_COMMAND} -E env GIFVIEW_DISPLAY=none $<TARGET_FILE:${name}_fuzz_replay>
                     ${CMAKE_CURRENT_LIST_DIR}/seeds/${name})
  endforeach()
  return()
endif()

file(GLOB_RECURSE screen_fuzz_dgif ${PROJECT_SOURCE_DIR}/third_party/*/dgif_lib.c)
foreach(name ${screen_fuzz_targets})
  add_executable(${name}_fuzzer ${CMAKE_CURRENT_LIST_DIR}/${name}_fuzz_target.cpp ${screen_fuzz_common})
  target_include_directories(${name}_fuzzer PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  if(screen_fuzz_dgif)
    list(GET screen_fuzz_dgif 0 screen_fuzz_first)
    get_filename_component(screen_fuzz_giflib ${screen_fuzz_first} DIRECTORY)
    set(screen_fuzz_giflib_sources ${screen_fuzz_giflib}/dgif_lib.c ${screen_fuzz_giflib}/gif_err.c
        ${screen_fuzz_giflib}/gifalloc.c ${screen_fuzz_giflib}/openbsd-reallocarray.c)
    target_sources(${name}_fuzzer PRIVATE ${screen_fuzz_giflib_sources})
    set_source_files_properties(${screen_fuzz_giflib_sources} TARGET_DIRECTORY ${name}_fuzzer
                                PROPERTIES COMPILE_OPTIONS "-w" INCLUDE_DIRECTORIES ${screen_fuzz_giflib})
  endif()
  target_compile_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer)
  target_link_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name}_fuzzer PRIVATE gifview_core)
endforeach()

# What a DOS user downloads: dos/VBECARD.COM, the card report, and dos/GIFVIEW.ZIP, the
# release archive with GIFVIEW.COM, VBECARD.COM, the manual GIFVIEW.TXT and FILE_ID.DIZ
# (`cmake --build build --target dos-release`; also part of the default build, as the
# install takes the archive). Included by this folder's CMakeLists.txt, after GIFVIEW.COM.

gifview_dos_objects(vbecard_objects
  ${PROJECT_SOURCE_DIR}/tools/dos/vbecard/vbecard.cpp
  ${PROJECT_SOURCE_DIR}/tools/dos/vbecard/report_text.cpp)
gifview_dos_program(VBECARD ${runtime_objects} ${vbecard_objects})
add_dependencies(dos_VBECARD dos_GIFVIEW)

find_package(Python3 COMPONENTS Interpreter)
if(NOT Python3_Interpreter_FOUND)
  message(STATUS "DOS release archive left out: no Python 3 to write it")
  return()
endif()
set(release_texts ${PROJECT_SOURCE_DIR}/doc/dos/GIFVIEW.TXT ${PROJECT_SOURCE_DIR}/doc/dos/FILE_ID.DIZ)
add_custom_command(
  OUTPUT ${out_dir}/GIFVIEW.ZIP
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/dos/make_release.py ${out_dir}/GIFVIEW.ZIP
          ${out_dir}/GIFVIEW.COM ${release_texts} ${out_dir}/VBECARD.COM
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/dos/make_release.py ${out_dir}/GIFVIEW.COM ${out_dir}/VBECARD.COM
          ${release_texts}
  COMMENT "DOS: writing GIFVIEW.ZIP"
  VERBATIM)
add_custom_target(dos-release ALL DEPENDS ${out_dir}/GIFVIEW.ZIP)
add_dependencies(dos-release dos_GIFVIEW dos_VBECARD)
install(FILES ${out_dir}/GIFVIEW.ZIP DESTINATION ${CMAKE_INSTALL_DATADIR}/gifview)

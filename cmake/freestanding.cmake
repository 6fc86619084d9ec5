# Compiles the portable sources as the DOS build does, so that a hosted header or a C++
# library feature in them fails the normal build.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=include
                OUTPUT_VARIABLE GIFVIEW_GCC_INCLUDE OUTPUT_STRIP_TRAILING_WHITESPACE)
set(GIFVIEW_FREESTANDING_INCLUDE ${CMAKE_BINARY_DIR}/freestanding-include)
configure_file(${GIF_INCLUDE_DIR}/gif_lib.h ${GIFVIEW_FREESTANDING_INCLUDE}/gif_lib.h COPYONLY)

set(GIFVIEW_FREESTANDING_FLAGS
  -m16 -march=i386 -Os -std=c++17 -ffreestanding -DGIFVIEW_DOS -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables
  -nostdlib -nostdinc -isystem ${GIFVIEW_GCC_INCLUDE} -I${GIFVIEW_FREESTANDING_INCLUDE}
  -Wall -Wextra -Werror)

file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/freestanding)
set(freestanding_objects)
foreach(source ${GIFVIEW_PORTABLE_SOURCES} ${GIFVIEW_ENTRY_SOURCE})
  string(MAKE_C_IDENTIFIER ${source} object_name)
  set(object ${CMAKE_BINARY_DIR}/freestanding/${object_name}.o)
  add_custom_command(
    OUTPUT ${object}
    COMMAND ${CMAKE_CXX_COMPILER} ${GIFVIEW_FREESTANDING_FLAGS} -c ${PROJECT_SOURCE_DIR}/${source} -o ${object}
    DEPENDS ${PROJECT_SOURCE_DIR}/${source}
    IMPLICIT_DEPENDS CXX ${PROJECT_SOURCE_DIR}/${source}
    COMMENT "Freestanding check of ${source}"
    VERBATIM)
  list(APPEND freestanding_objects ${object})
endforeach()
add_custom_target(freestanding_check ALL DEPENDS ${freestanding_objects})

# cmake -DFILE=program -DLIMIT=bytes -P check_size.cmake: fails when the program has grown
# beyond the bytes it may take.
file(SIZE ${FILE} size)
if(size GREATER LIMIT)
  message(FATAL_ERROR "${FILE} is ${size} bytes, more than its ${LIMIT}")
endif()
message(STATUS "${FILE}: ${size} bytes of ${LIMIT}")

# The tools and flags of the DOS build: the host's GNU g++ in -m16 mode (32-bit instructions
# with operand-size prefixes, run in real mode on a 386) and binutils' ld and objcopy.

find_program(GIFVIEW_DOS_CXX NAMES g++)
find_program(GIFVIEW_DOS_LD NAMES ld.bfd ld)
find_program(GIFVIEW_DOS_OBJCOPY NAMES objcopy)

# gifview_dos_tools_present(RESULT): TRUE when the tools are there and g++ accepts -m16;
# otherwise FALSE, with the reason in GIFVIEW_DOS_MISSING.
function(gifview_dos_tools_present result)
  set(${result} FALSE PARENT_SCOPE)
  foreach(tool GIFVIEW_DOS_CXX GIFVIEW_DOS_LD GIFVIEW_DOS_OBJCOPY)
    if(NOT ${tool})
      set(GIFVIEW_DOS_MISSING "${tool} not found" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(probe ${CMAKE_BINARY_DIR}/CMakeFiles/dos-probe.cpp)
  file(WRITE ${probe} "int probe(int x) { return x + 1; }\n")
  execute_process(COMMAND ${GIFVIEW_DOS_CXX} -m16 -march=i386 -ffreestanding -c ${probe} -o ${probe}.o
                  RESULT_VARIABLE probe_result OUTPUT_QUIET ERROR_QUIET)
  if(NOT probe_result EQUAL 0)
    set(GIFVIEW_DOS_MISSING "${GIFVIEW_DOS_CXX} does not compile with -m16" PARENT_SCOPE)
    return()
  endif()
  set(${result} TRUE PARENT_SCOPE)
endfunction()

if(GIFVIEW_DOS_CXX)
  execute_process(COMMAND ${GIFVIEW_DOS_CXX} -print-file-name=include
                  OUTPUT_VARIABLE GIFVIEW_DOS_GCC_INCLUDE OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()

# Everything in one 64 KB segment, so no position independence, no stack protector, no
# unwind tables; sections per function so that ld drops what nobody calls; 4-byte stack
# alignment, as nothing here needs more. Loop distribution stays off so that the compiler
# never turns the runtime's own memset or memcpy loops into calls of themselves. The first
# three arguments of every call go in registers (the assembly that calls C code knows it):
# no pushes, no stack to clean up after a call, 1.1 KB less code. GIFVIEW_DOS gives the seam
# header the DOS platform's inline accesses.
set(GIFVIEW_DOS_COMMON_FLAGS
  -m16 -march=i386 -ffreestanding -nostdlib -nostdinc -isystem ${GIFVIEW_DOS_GCC_INCLUDE}
  -fno-pie -fno-pic -fno-stack-protector -fcf-protection=none -fno-asynchronous-unwind-tables
  -ffunction-sections -fdata-sections -mpreferred-stack-boundary=2 -mregparm=3
  -fno-tree-loop-distribute-patterns -DGIFVIEW_DOS)
# Code is compiled for size, but for giflib's line decoder, whose loop over the LZW codes is
# the time a DOS user waits. DOSBox at fixed cycles, like a 386 near enough, takes time by the
# instructions run, so these flags are those that run the fewest (bench/dos/run.sh measures
# them): -O2; inlining the input of codes and bytes and the walk down a code's prefixes into
# the line loop, one function then, which saves the calls and keeps the decoder's state in
# registers across a code (about 12% fewer instructions on a 256-colour photo); loops
# unrolled twice, above all the table's reset at each clear code (2-7%; four times is larger
# and no faster); no global common subexpressions and no induction variable rewriting, whose
# copies cost more registers than they save (0.5% and 1%); blocks laid out in their simple
# order, which copies fewer of them (1% faster, and smaller); no alignment padding, which on
# this processor buys nothing and is run where it falls inside a path. They are given to the
# one function that loop is in (src/platform/dos/CMakeLists.txt): the rest of giflib,
# compiled so, would grow by a kilobyte and gain nothing.
# The code run once a picture or once a row is compiled for the fewest bytes: -Oz (constants
# through push and pop, zeroing by AND), no value range propagation, whose copied checks
# cost more than they save, and data aligned as the ABI needs, not to 32 bytes (together
# 280 bytes of GIFVIEW.COM against -Os). The code run for every pixel or byte keeps -Os
# (src/platform/dos/CMakeLists.txt), where such a step costs an instruction more.
set(GIFVIEW_DOS_SIZE_FLAGS -Oz -fno-tree-vrp -malign-data=abi)
set(GIFVIEW_DOS_PER_PIXEL_FLAGS -Os)
set(GIFVIEW_DOS_DECODER_FUNCTION DGifGetLine)
set(GIFVIEW_DOS_DECODER_FLAGS -O2 -finline-limit=1000 -funroll-loops --param max-unroll-times=2
  -fno-gcse -fno-ivopts -freorder-blocks-algorithm=simple
  -falign-functions=1 -falign-jumps=1 -falign-loops=1 -falign-labels=1)
# The C++ sources are optimised once more as one program when linked: a function called from
# one place is written into it, constants passed to a function are folded into it, and code
# that no path reaches goes (1 KB of GIFVIEW.COM). Each function keeps the level it was
# compiled at. giflib stays out of it, as its decoder is compiled twice and picked by the
# linker. One partition, so that the program is the same from build to build.
set(GIFVIEW_DOS_CXX_FLAGS ${GIFVIEW_DOS_COMMON_FLAGS}
  -std=c++17 -fno-exceptions -fno-rtti -fno-threadsafe-statics -Wall -Wextra -flto)
# The link, through g++ so that its link-time optimiser runs, then binutils' ld.
set(GIFVIEW_DOS_LINK_FLAGS ${GIFVIEW_DOS_COMMON_FLAGS} -flto -flto-partition=one -no-pie -fuse-ld=bfd
  -Wl,-m,elf_i386 -Wl,--gc-sections -Wl,--no-warn-rwx-segments -Wl,--build-id=none)
set(GIFVIEW_DOS_C_FLAGS ${GIFVIEW_DOS_COMMON_FLAGS} -x c -std=gnu99 -Werror=implicit-function-declaration)
set(GIFVIEW_DOS_ASM_FLAGS -m16 -march=i386)

# The kernels beyond the plain one, a folder for each instruction set under src/simd/, offered
# only where the processor runs them (src/simd/kernel_choice.cpp checks the same instructions at
# run time). SSE2 is the baseline of x86-64, so its files need no options of their own; the AVX2
# and AVX-512 files alone are compiled for the instructions each is offered with.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  set(KUVANE_X86_KERNELS ON)
endif()

# Adds sse2/STEM.cpp, avx2/STEM.cpp and avx512/STEM.cpp of the calling directory to TARGET, for
# each STEM.
function(kuvane_add_kernels target)
  if(NOT KUVANE_X86_KERNELS)
    return()
  endif()
  foreach(stem IN LISTS ARGN)
    target_sources(${target} PRIVATE sse2/${stem}.cpp avx2/${stem}.cpp avx512/${stem}.cpp)
    set_source_files_properties(avx2/${stem}.cpp PROPERTIES COMPILE_OPTIONS
                                "-mavx2;-mbmi2;-mpopcnt")
    set_source_files_properties(avx512/${stem}.cpp PROPERTIES COMPILE_OPTIONS
                                "-mavx512f;-mavx512bw;-mbmi2")
  endforeach()
  target_compile_definitions(${target} PUBLIC KUVANE_X86_KERNELS)
endfunction()

# Kernels beyond the plain one, each in its own file and offered only where the processor runs
# it (src/workfiles/kernel_choice.h checks the same instructions at run time). SSE2 is the
# baseline of x86-64, so its file needs no options of its own; the AVX2 and AVX-512 files alone
# are compiled for the instructions each is offered with.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  set(KUVANE_X86_KERNELS ON)
endif()

# Adds STEM_sse2.cpp, STEM_avx2.cpp and STEM_avx512.cpp of the calling directory to TARGET.
function(kuvane_add_kernels target stem)
  if(NOT KUVANE_X86_KERNELS)
    return()
  endif()
  target_sources(${target} PRIVATE ${stem}_sse2.cpp ${stem}_avx2.cpp ${stem}_avx512.cpp)
  set_source_files_properties(${stem}_avx2.cpp PROPERTIES COMPILE_OPTIONS
                              "-mavx2;-mbmi2;-mpopcnt")
  set_source_files_properties(${stem}_avx512.cpp PROPERTIES COMPILE_OPTIONS
                              "-mavx512f;-mavx512bw;-mbmi2")
  target_compile_definitions(${target} PUBLIC KUVANE_X86_KERNELS)
endfunction()

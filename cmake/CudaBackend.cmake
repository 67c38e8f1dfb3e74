# The CUDA back end is built whenever nvcc is found (EMULSIA_CUDA turns it off). Without it the
# stages have no CUDA path and the plug-in refuses CUDA render requests.
#
# CMAKE_CUDA_ARCHITECTURES names the embedded machine code and PTX. The shipped setting is
# compute capability 5.2 with its PTX; a toolkit too new to target 5.2 (CUDA 13 starts at 7.5)
# gets the oldest architecture it supports, again as machine code plus PTX.
option(EMULSIA_CUDA "Build the CUDA back end when nvcc is found" ON)
set(EMULSIA_WITH_CUDA OFF)
if(NOT EMULSIA_CUDA)
  message(STATUS "CUDA back end: off (EMULSIA_CUDA=OFF); CUDA render requests are refused")
  return()
endif()

find_program(EMULSIA_NVCC nvcc HINTS /usr/local/cuda/bin)
if(NOT EMULSIA_NVCC)
  message(STATUS "CUDA back end: not built, nvcc not found; CUDA render requests are refused")
  return()
endif()

set(EMULSIA_SHIPPED_CUDA_ARCHITECTURE 52)
if(NOT DEFINED CMAKE_CUDA_ARCHITECTURES)
  execute_process(COMMAND ${EMULSIA_NVCC} --list-gpu-arch OUTPUT_VARIABLE arch_list RESULT_VARIABLE listed
                  ERROR_QUIET)
  string(REGEX MATCHALL "compute_[0-9]+" virtual_archs "${arch_list}")
  set(oldest ${EMULSIA_SHIPPED_CUDA_ARCHITECTURE})
  if(listed EQUAL 0 AND virtual_archs)
    set(oldest 9999)
    foreach(arch ${virtual_archs})
      string(REPLACE "compute_" "" number ${arch})
      if(number LESS oldest)
        set(oldest ${number})
      endif()
    endforeach()
    if(oldest LESS ${EMULSIA_SHIPPED_CUDA_ARCHITECTURE})
      set(oldest ${EMULSIA_SHIPPED_CUDA_ARCHITECTURE})
    endif()
  endif()
  # A plain number asks for both the machine code and the PTX of that architecture.
  set(CMAKE_CUDA_ARCHITECTURES ${oldest} CACHE STRING "CUDA architectures of the embedded kernels")
endif()

set(CMAKE_CUDA_COMPILER ${EMULSIA_NVCC})
# The bundle must load on machines without CUDA: the runtime is linked in, never a shared library.
set(CMAKE_CUDA_RUNTIME_LIBRARY Static)
enable_language(CUDA)
find_package(CUDAToolkit REQUIRED)
# Kernel modules are C++20 like the rest (CUDA sources follow CXX_STANDARD); older CMake knows no
# C++20 flag for nvcc, which every toolkit this builds with takes.
if(NOT "cuda_std_20" IN_LIST CMAKE_CUDA_COMPILE_FEATURES)
  set(CMAKE_CUDA20_STANDARD_COMPILE_OPTION "-std=c++20")
  set(CMAKE_CUDA20_EXTENSION_COMPILE_OPTION "-std=c++20")
  set(CMAKE_CUDA20_COMPILE_FEATURES cuda_std_20)
  list(APPEND CMAKE_CUDA_COMPILE_FEATURES cuda_std_20)
endif()
set(EMULSIA_WITH_CUDA ON)
message(STATUS "CUDA back end: built with nvcc ${CMAKE_CUDA_COMPILER_VERSION} for architectures "
               "${CMAKE_CUDA_ARCHITECTURES} (machine code and PTX), runtime linked statically")

# Device code is contracted only where it says fmaf; every nvcc warning is an error, and the host
# side of a kernel module is held to the C++ warnings of the rest of the project.
function(emulsia_cuda_options target)
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CUDA>:--fmad=false -Werror all-warnings
                         -Xcompiler=-ffp-contract=off,-Wall,-Wextra,-Werror>)
endfunction()

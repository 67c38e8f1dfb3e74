# Kernel sources travel inside the library as text. Their includes of the shared per-pixel headers
# (engine/kernels) are resolved at build time, so the device compiler is handed one self-contained
# program and needs no include path.
set(EMULSIA_KERNEL_DIR ${CMAKE_SOURCE_DIR}/engine/kernels)
file(GLOB EMULSIA_KERNEL_HEADERS CONFIGURE_DEPENDS ${EMULSIA_KERNEL_DIR}/*.h)
set(EMULSIA_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/EmbedKernelScript.cmake)

# For each source X.cl: a generated source defining `extern const char kXSource[]`, added to target.
function(emulsia_embed_kernel_sources target)
  foreach(source ${ARGN})
    get_filename_component(source ${source} ABSOLUTE)
    get_filename_component(name ${source} NAME_WE)
    set(output ${CMAKE_CURRENT_BINARY_DIR}/embedded/${name}Source.cpp)
    add_custom_command(
      OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -DSOURCE=${source} -DOUTPUT=${output} -DSYMBOL=k${name}Source
              -DINCLUDE_DIR=${EMULSIA_KERNEL_DIR} -P ${EMULSIA_EMBED_SCRIPT}
      DEPENDS ${source} ${EMULSIA_KERNEL_HEADERS} ${EMULSIA_EMBED_SCRIPT}
      COMMENT "Embedding kernel source ${name}")
    target_sources(${target} PRIVATE ${output})
  endforeach()
endfunction()

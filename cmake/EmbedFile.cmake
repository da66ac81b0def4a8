# venlora_embed_file(<target> <symbol> <file>): compiles <file> into <target> as
#   extern const char <symbol>[]; extern const std::size_t <symbol>_size;
function(venlora_embed_file target symbol file)
  set(output "${CMAKE_CURRENT_BINARY_DIR}/embedded_${symbol}.cpp")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND ${CMAKE_COMMAND} -DINPUT=${file} -DOUTPUT=${output} -DSYMBOL=${symbol}
            -P "${PROJECT_SOURCE_DIR}/cmake/EmbedFileRun.cmake"
    DEPENDS "${file}" "${PROJECT_SOURCE_DIR}/cmake/EmbedFileRun.cmake"
    VERBATIM)
  target_sources(${target} PRIVATE "${output}")
endfunction()

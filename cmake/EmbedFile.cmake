# venlora_embed_file(<target> <symbol> <file>): compiles <file> into <target> as
#   extern const char <symbol>[]; extern const std::size_t <symbol>_size;
# The source is generated when CMake configures; editing <file> makes the next build configure
# again, so the program always carries the file's current content.
function(venlora_embed_file target symbol file)
  set(output "${CMAKE_BINARY_DIR}/embedded/${symbol}.cpp")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${file}")
  file(READ "${file}" content HEX)
  string(LENGTH "${content}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${content}")
  string(CONCAT text
    "#include <cstddef>\n"
    "extern const char ${symbol}[];\nextern const std::size_t ${symbol}_size;\n"
    "const char ${symbol}[] = {${bytes} '\\0'};\n"
    "const std::size_t ${symbol}_size = ${size};\n")
  # Rewriting an unchanged file would rebuild its object for nothing.
  if(EXISTS "${output}")
    file(READ "${output}" previous)
  endif()
  if(NOT previous STREQUAL text)
    file(WRITE "${output}" "${text}")
  endif()
  target_sources(${target} PRIVATE "${output}")
endfunction()

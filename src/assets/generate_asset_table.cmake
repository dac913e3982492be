# Build step: turns every file under the frontend folder into the asset table's constant data.
# Runs on the build host (cmake -P), in the cross build too. For each file:
#   1. stage it in the build tree; HTML files get the configured service start address in place
#      of the one dist/index.html links to, so the page and the manifest always agree;
#   2. compress it with the brotli tool, quality 11, window 2^22 (the stream's first byte is then
#      0x1B, checked here);
#   3. write the stream as a constant array, with its key "/" + the path inside the folder.
# Arguments (-D): DIST_DIR, STAGE_DIR, OUTPUT (header to write), START_ADDRESS, BROTLI.
cmake_minimum_required(VERSION 3.25)

foreach(arg DIST_DIR STAGE_DIR OUTPUT START_ADDRESS BROTLI)
  if(NOT DEFINED ${arg})
    message(FATAL_ERROR "generate_asset_table: ${arg} is not set")
  endif()
endforeach()

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${DIST_DIR}" "${DIST_DIR}/*")
list(SORT files)
if(NOT "index.html" IN_LIST files)
  message(FATAL_ERROR "generate_asset_table: ${DIST_DIR}/index.html is missing")
endif()

# The address the page in the source tree links to.
file(READ "${DIST_DIR}/index.html" page)
string(REGEX MATCHALL "href=\"https://[^\"/]+/home\"" links "${page}")
list(LENGTH links link_count)
if(NOT link_count EQUAL 1)
  message(FATAL_ERROR "generate_asset_table: dist/index.html must link to the service start "
                      "address (https://<host>/home) exactly once; found ${link_count}")
endif()
string(REGEX REPLACE "^href=\"(.*)\"$" "\\1" dist_address "${links}")

# A C++ string literal for a key: safe characters as they are, every other byte as its own
# "\xNN" literal piece (a piece ends after each escape, so no following digit can extend it).
function(key_literal key out_var)
  string(LENGTH "${key}" n)
  set(lit "\"")
  math(EXPR last "${n} - 1")
  foreach(i RANGE 0 ${last})
    string(SUBSTRING "${key}" ${i} 1 c)
    if(c MATCHES "^[A-Za-z0-9._/~ -]$")
      string(APPEND lit "${c}")
    else()
      string(HEX "${c}" h)
      string(APPEND lit "\\x${h}\" \"")
    endif()
  endforeach()
  string(APPEND lit "\"")
  set(${out_var} "${lit}" PARENT_SCOPE)
endfunction()

# Copies `source` to `target` with every occurrence of the text `from` replaced by `to`, byte
# for byte: file(READ) without HEX would drop the CR of every CR LF. The work is done on the
# hex form with a space before each byte, so a match can only start at a byte boundary.
function(replace_bytes source from to target)
  file(READ "${source}" hex HEX)
  string(HEX "${from}" from_hex)
  string(HEX "${to}" to_hex)
  string(REGEX REPLACE "(..)" " \\1" spaced "${hex}")
  string(REGEX REPLACE "(..)" " \\1" from_spaced "${from_hex}")
  string(REGEX REPLACE "(..)" " \\1" to_spaced "${to_hex}")
  string(REPLACE "${from_spaced}" "${to_spaced}" spaced "${spaced}")
  string(REGEX MATCHALL "[0-9a-f][0-9a-f]" bytes "${spaced}")
  set(text "")
  foreach(byte IN LISTS bytes)
    if(byte STREQUAL "00")
      message(FATAL_ERROR "generate_asset_table: ${source} holds a NUL byte")
    endif()
    math(EXPR code "0x${byte}")
    string(ASCII ${code} char)
    string(APPEND text "${char}")
  endforeach()
  file(WRITE "${target}" "${text}")
endfunction()

file(REMOVE_RECURSE "${STAGE_DIR}")
set(arrays "")
set(entries "")
set(index 0)
foreach(rel IN LISTS files)
  set(source "${DIST_DIR}/${rel}")
  set(staged "${STAGE_DIR}/files/${rel}")
  set(stream "${STAGE_DIR}/compressed/${rel}.br")
  get_filename_component(staged_dir "${staged}" DIRECTORY)
  get_filename_component(stream_dir "${stream}" DIRECTORY)
  file(MAKE_DIRECTORY "${staged_dir}" "${stream_dir}")

  if(rel MATCHES "\\.html$" AND NOT dist_address STREQUAL START_ADDRESS)
    replace_bytes("${source}" "${dist_address}" "${START_ADDRESS}" "${staged}")
  else()
    file(COPY_FILE "${source}" "${staged}")
  endif()

  execute_process(
    COMMAND "${BROTLI}" --quality=11 --lgwin=22 --force "--output=${stream}" -- "${staged}"
    RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "generate_asset_table: brotli failed on ${rel}: ${err}")
  endif()

  file(READ "${stream}" hex HEX)
  string(SUBSTRING "${hex}" 0 2 first_byte)
  if(NOT first_byte STREQUAL "1b")
    message(FATAL_ERROR "generate_asset_table: the stream of ${rel} starts with 0x${first_byte}, "
                        "not 0x1b (a 2^22 window)")
  endif()
  file(SIZE "${staged}" plain_size)
  string(LENGTH "${hex}" hex_length)
  math(EXPR stored_size "${hex_length} / 2")

  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REPEAT "0x[0-9a-f][0-9a-f]," 12 one_line)  # CMake regexes have no {n}
  string(REGEX REPLACE "(${one_line})" "\\1\n    " bytes "${bytes}")
  key_literal("/${rel}" key)
  string(APPEND arrays
    "// /${rel}: ${plain_size} bytes, stored as ${stored_size}\n"
    "inline constexpr std::uint8_t kAsset${index}[] = {\n    ${bytes}\n};\n\n")
  string(APPEND entries "    AssetEntry{${key}, kAsset${index}},\n")
  math(EXPR index "${index} + 1")
endforeach()

file(WRITE "${OUTPUT}"
  "// Generated from dist/ by src/assets/generate_asset_table.cmake; do not edit.\n"
  "#pragma once\n\n"
  "#include <array>\n#include <cstdint>\n\n"
  "#include \"assets/asset_table_data.h\"\n\n"
  "namespace duvrel::assets::generated {\n\n"
  "${arrays}"
  "// Every file of the frontend folder, in path order.\n"
  "inline constexpr std::array<AssetEntry, ${index}> kBuiltinAssets = {{\n"
  "${entries}"
  "}};\n\n"
  "}  // namespace duvrel::assets::generated\n")

# The networks built into the engine: every nets/nn-<hash>.tvnn, at most one a game, each
# named by the first 12 hex digits of its SHA-256 and carried into the binary by a
# generated source file (.incbin), so that the engine reads no file of its own.
#
# In: NNUE_NETS_DIR (the folder; it may be missing or empty) and NNUE_EMBED_OUTPUT (the
# source file to write). Out: NNUE_EMBEDDED_FILES, the networks embedded. Included by the
# top-level CMakeLists.txt, or run alone as a check:
#   cmake -DNNUE_NETS_DIR=nets -DNNUE_EMBED_OUTPUT=/tmp/e.cpp -P cmake/embed_networks.cmake

set(NNUE_GAME_NAMES "orthodox chess" "Spartan chess" "Seirawan chess" "Berolina chess")

if(CMAKE_SCRIPT_MODE_FILE)
  file(GLOB NNUE_EMBEDDED_FILES "${NNUE_NETS_DIR}/*.tvnn")
else()
  file(GLOB NNUE_EMBEDDED_FILES CONFIGURE_DEPENDS "${NNUE_NETS_DIR}/*.tvnn")
endif()
list(SORT NNUE_EMBEDDED_FILES)

set(nnue_declarations "")
set(nnue_entries "")
set(nnue_count 0)
foreach(net ${NNUE_EMBEDDED_FILES})
  get_filename_component(name "${net}" NAME)
  file(SHA256 "${net}" digest)
  string(SUBSTRING "${digest}" 0 12 short_digest)
  if(NOT name STREQUAL "nn-${short_digest}.tvnn")
    message(FATAL_ERROR "${net}: a network is named by its content: this one should be nn-${short_digest}.tvnn")
  endif()
  file(SIZE "${net}" size)
  if(size LESS 12)
    message(FATAL_ERROR "${net}: too short for a network's header")
  endif()
  file(READ "${net}" header OFFSET 0 LIMIT 12 HEX)
  string(SUBSTRING "${header}" 0 8 magic)
  string(SUBSTRING "${header}" 16 8 game_hex)
  if(NOT magic STREQUAL "54564e4e")
    message(FATAL_ERROR "${net}: not a network of this engine (no TVNN header)")
  endif()
  if(game_hex STREQUAL "00000000")
    set(game 0)
  elseif(game_hex STREQUAL "01000000")
    set(game 1)
  elseif(game_hex STREQUAL "02000000")
    set(game 2)
  elseif(game_hex STREQUAL "03000000")
    set(game 3)
  else()
    message(FATAL_ERROR "${net}: its header names no game this engine plays")
  endif()
  if(DEFINED nnue_net_of_game_${game})
    list(GET NNUE_GAME_NAMES ${game} game_name)
    message(FATAL_ERROR "Two networks for ${game_name} in ${NNUE_NETS_DIR}: "
                        "${nnue_net_of_game_${game}} and ${name}; keep one")
  endif()
  set(nnue_net_of_game_${game} "${name}")
  set(symbol "tolvaren_network_${nnue_count}")
  if(NOT CMAKE_SCRIPT_MODE_FILE AND WIN32)
    # PE/COFF has no section stack and no hidden symbols: the read-only data section, then
    # back to the code section the compiler takes itself to be in.
    string(APPEND nnue_declarations
           "asm(\".section .rdata,\\\"dr\\\"\\n.balign 64\\n.globl ${symbol}\\n${symbol}:\\n"
           ".incbin \\\"${net}\\\"\\n.text\\n\");\n"
           "extern \"C\" const unsigned char ${symbol}[];\n")
  else()
    string(APPEND nnue_declarations
           "asm(\".pushsection .rodata\\n.balign 64\\n.globl ${symbol}\\n.hidden ${symbol}\\n${symbol}:\\n"
           ".incbin \\\"${net}\\\"\\n.popsection\\n\");\n"
           "extern \"C\" const unsigned char ${symbol}[];\n")
  endif()
  string(APPEND nnue_entries "    {\"${name}\", game_kinds(${game}), ${symbol}, ${size}},\n")
  math(EXPR nnue_count "${nnue_count} + 1")
endforeach()

if(nnue_count EQUAL 0)
  set(nnue_entries "    {nullptr, STANDARD_GAME, nullptr, 0},\n")
endif()
file(CONFIGURE OUTPUT "${NNUE_EMBED_OUTPUT}" CONTENT
"// Written by cmake/embed_networks.cmake from the nets folder: do not edit.

#include \"nnue/embedded.h\"

${nnue_declarations}
const embedded_network_t embedded_networks[] = {
${nnue_entries}};
const int embedded_network_count = ${nnue_count};
" @ONLY)

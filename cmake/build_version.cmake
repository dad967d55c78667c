# The build's own version text, written as a small source file of its own so that a new
# day or another target recompiles that file alone: the version number (the project's
# VERSION in CMakeLists.txt), the day of the build (UTC, YYYY-MM-DD; SOURCE_DATE_EPOCH,
# when set, gives it instead, for a reproducible build) and the target architecture. The
# file is rewritten only when its text changes.
#
# In: TOLVAREN_VERSION, TOLVAREN_ARCH_LABEL and TOLVAREN_VERSION_OUTPUT (the file to write).
# Included by the top-level CMakeLists.txt, and run again before every build of the engine:
#   cmake -DTOLVAREN_VERSION=0.9.0 -DTOLVAREN_ARCH_LABEL=x86-64-v2 \
#         -DTOLVAREN_VERSION_OUTPUT=/tmp/version.cpp -P cmake/build_version.cmake

foreach(input TOLVAREN_VERSION TOLVAREN_ARCH_LABEL TOLVAREN_VERSION_OUTPUT)
  if(NOT ${input})
    message(FATAL_ERROR "build_version.cmake needs ${input}")
  endif()
endforeach()

string(TIMESTAMP tolvaren_build_date "%Y-%m-%d" UTC)
string(CONCAT tolvaren_version_text
       "// Written by cmake/build_version.cmake for this build: do not edit.\n"
       "extern const char *const ENGINE_VERSION = \"${TOLVAREN_VERSION}\";\n"
       "extern const char *const BUILD_DATE = \"${tolvaren_build_date}\";\n"
       "extern const char *const BUILD_ARCH = \"${TOLVAREN_ARCH_LABEL}\";\n")

set(tolvaren_version_old "")
if(EXISTS "${TOLVAREN_VERSION_OUTPUT}")
  file(READ "${TOLVAREN_VERSION_OUTPUT}" tolvaren_version_old)
endif()
if(NOT tolvaren_version_old STREQUAL tolvaren_version_text)
  file(WRITE "${TOLVAREN_VERSION_OUTPUT}" "${tolvaren_version_text}")
endif()

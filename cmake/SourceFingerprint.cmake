# cmake -DOUT=header -DNAME=constant -DROOT=dir -DFILES=a;b;c -DEXTRA=text -P SourceFingerprint.cmake
# Writes a header with one string constant: a SHA-256 over the files' paths (relative to
# ROOT) and contents, and EXTRA (the compiler and its flags), so anything made by that
# code and kept on disk can be told apart from what an edited or differently built
# version of it would make. Also lists the files, for a test to check none is missed.
set(text "${EXTRA}\n")
set(names "")
list(SORT FILES)
foreach(f IN LISTS FILES)
  file(SHA256 "${f}" h)
  file(RELATIVE_PATH rel "${ROOT}" "${f}")
  string(APPEND text "${rel} ${h}\n")
  string(APPEND names "${rel}\\n")
endforeach()
string(SHA256 digest "${text}")
set(content "#pragma once\n// Made by cmake/SourceFingerprint.cmake at build time (dino_code_fingerprint).\ninline constexpr const char ${NAME}[] = \"${digest}\";\ninline constexpr const char ${NAME}Files[] = \"${names}\";\n")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL content)
  file(WRITE "${OUT}" "${content}")
endif()

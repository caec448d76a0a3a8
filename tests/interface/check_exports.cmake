# Fails unless LIBRARY exports the six functions of the public header and nothing else.
execute_process(COMMAND ${NM} --dynamic --defined-only --format=just-symbols ${LIBRARY}
  OUTPUT_VARIABLE exports OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\n" ";" exports "${exports}")
list(SORT exports)
if(NOT exports STREQUAL "Tarnik;TarnikAddFrame;TarnikGetDebugInfo;TarnikInit;TarnikProcess;TarnikRelease")
  message(FATAL_ERROR "${LIBRARY} exports ${exports}")
endif()

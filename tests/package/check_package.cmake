# Installs BUILD_DIR afresh below WORK_DIR, then builds and runs the C client against that copy, both as a
# CMake project and with the flags from pkg-config.
function(run)
  execute_process(COMMAND ${ARGV} COMMAND_ECHO STDOUT COMMAND_ERROR_IS_FATAL ANY)
endfunction()

set(client ${CMAKE_CURRENT_LIST_DIR}/client)
set(prefix ${WORK_DIR}/prefix)

file(REMOVE_RECURSE ${WORK_DIR})
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --config ${CONFIG} --prefix ${WORK_DIR}/staging)
file(RENAME ${WORK_DIR}/staging ${prefix})  # nothing may remember where it was installed

run(${CMAKE_CTEST_COMMAND} --build-and-test ${client} ${WORK_DIR}/cmake_client --build-generator ${GENERATOR}
  --build-config ${CONFIG} --build-options -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_PREFIX_PATH=${prefix}
  --test-command client)

set(ENV{PKG_CONFIG_PATH} ${prefix}/${LIBDIR}/pkgconfig)
execute_process(COMMAND pkg-config --cflags --libs "tarnik >= 3" OUTPUT_VARIABLE flags COMMAND_ERROR_IS_FATAL ANY)
separate_arguments(flags UNIX_COMMAND "${flags}")
run(${C_COMPILER} -std=c99 -Wall -Wextra -Wpedantic -Werror ${client}/client.c ${flags} -o ${WORK_DIR}/pkg_config_client)
run(${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${prefix}/${LIBDIR} ${WORK_DIR}/pkg_config_client)

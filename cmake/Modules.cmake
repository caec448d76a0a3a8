# Compiler settings, and the functions that declare the library's modules.

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
endif()

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

find_package(Threads REQUIRED)
find_package(Eigen3 REQUIRED NO_MODULE)

# The NEON forms are written for 32-bit ARM. Every other processor, 64-bit ARM included, runs the plain ones.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^arm" AND CMAKE_SIZEOF_VOID_P EQUAL 4)  # Android's armeabi-v7a is "armv7-a"
  set(TARNIK_HAS_NEON ON)
else()
  set(TARNIK_HAS_NEON OFF)
endif()

# What all of our code is compiled with. Floating point is never contracted, so that every processor
# computes the same bits; a square root that need not set errno vectorises.
add_library(tarnik_options INTERFACE)
target_include_directories(tarnik_options INTERFACE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/include)
target_compile_definitions(tarnik_options INTERFACE EIGEN_DONT_VECTORIZE TARNIK_HAS_NEON=$<BOOL:${TARNIK_HAS_NEON}>)
target_compile_options(tarnik_options INTERFACE
  -Wall -Wextra -ffp-contract=off -fno-math-errno
  $<$<CXX_COMPILER_ID:GNU>:-Wno-psabi>
  $<$<BOOL:${TARNIK_HAS_NEON}>:-mfpu=neon>
  $<$<BOOL:${TARNIK_NATIVE}>:-march=native>)
target_link_libraries(tarnik_options INTERFACE Threads::Threads Eigen3::Eigen)

add_library(tarnik_sanitizers INTERFACE)
if(TARNIK_SANITIZE)
  target_compile_definitions(tarnik_sanitizers INTERFACE TARNIK_SANITIZED)
  target_compile_options(tarnik_sanitizers INTERFACE
    -fsanitize=${TARNIK_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(tarnik_sanitizers INTERFACE -fsanitize=${TARNIK_SANITIZE})
endif()

# tarnik_add_module(<name> SOURCES <file>... [NEON <file>...] [LINK <target>...])
# Declares the static library tarnik_<name>. The NEON files are compiled for ARM only.
function(tarnik_add_module name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;NEON;LINK")
  add_library(tarnik_${name} STATIC)
  target_link_libraries(tarnik_${name} PUBLIC tarnik_options tarnik_sanitizers ${arg_LINK})
  tarnik_module_sources(${name} SOURCES ${arg_SOURCES} NEON ${arg_NEON})
endfunction()

# tarnik_module_sources(<name> SOURCES <file>... [NEON <file>...])
# Adds the files of a subfolder to a module.
function(tarnik_module_sources name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;NEON")
  if(TARNIK_HAS_NEON)
    list(APPEND arg_SOURCES ${arg_NEON})
  endif()
  list(TRANSFORM arg_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  target_sources(tarnik_${name} PRIVATE ${arg_SOURCES})
  # For a shared library that compiles the files anew, without the sanitizers of the modules.
  set_property(GLOBAL APPEND PROPERTY TARNIK_SOURCES ${arg_SOURCES})
endfunction()

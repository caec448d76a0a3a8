# Installs the library, its header, a CMake package and a pkg-config file. The installed tree can be moved.

include(CMakePackageConfigHelpers)
include(GNUInstallDirs)

install(TARGETS tarnik EXPORT Tarnik LIBRARY INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY include/tarnik TYPE INCLUDE)

block()
  # A client needs no other package, so the exported target is the whole configuration.
  set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Tarnik)
  install(EXPORT Tarnik NAMESPACE Tarnik:: FILE TarnikConfig.cmake DESTINATION ${package_dir})
  write_basic_package_version_file(TarnikConfigVersion.cmake COMPATIBILITY SameMajorVersion)
  install(FILES ${PROJECT_BINARY_DIR}/TarnikConfigVersion.cmake DESTINATION ${package_dir})

  # The paths start from the file's own folder, since `cmake --install --prefix` may still change the prefix.
  cmake_path(RELATIVE_PATH CMAKE_INSTALL_FULL_INCLUDEDIR BASE_DIRECTORY ${CMAKE_INSTALL_FULL_LIBDIR}
    OUTPUT_VARIABLE libdir_to_includedir)
  configure_file(cmake/tarnik.pc.in tarnik.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/tarnik.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endblock()

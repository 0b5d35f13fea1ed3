# What `cmake --install` puts under the prefix, and the Debian packages `make package` builds
# from it (CPack):
#   bin/disc-count, share/man/man1/disc-count.1          component "program"
#   include/disc_count/disc_count.hpp, lib/libdisc_count.a,
#   lib/cmake/disc_count/ (the package: config, version and targets files)
#                                                         component "development"
# Another project then takes the library with
#   find_package(disc_count 1.0 CONFIG REQUIRED)
#   target_link_libraries(app PRIVATE disc_count::disc_count)
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(DISC_COUNT_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/disc_count)

install(TARGETS disc-count RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
install(FILES ${PROJECT_SOURCE_DIR}/man/disc-count.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)

install(TARGETS disc_count EXPORT disc_count_targets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
install(FILES ${PROJECT_SOURCE_DIR}/include/disc_count/disc_count.hpp
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/disc_count COMPONENT development)
install(EXPORT disc_count_targets NAMESPACE disc_count:: FILE disc_count-targets.cmake
        DESTINATION ${DISC_COUNT_CMAKE_DIR} COMPONENT development)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/disc_count-config.cmake.in
  ${PROJECT_BINARY_DIR}/disc_count-config.cmake INSTALL_DESTINATION ${DISC_COUNT_CMAKE_DIR})
# 1.x takes any 1.y request with y no higher; 2.0 would not.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/disc_count-config-version.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/disc_count-config.cmake
              ${PROJECT_BINARY_DIR}/disc_count-config-version.cmake
        DESTINATION ${DISC_COUNT_CMAKE_DIR} COMPONENT development)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT program)

# Debian packages: disc-count (the program and its manual page) and disc-count-dev (the
# header, the library and the CMake package).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME disc-count)
set(CPACK_PACKAGE_VENDOR "the disc-count developers")
set(CPACK_PACKAGE_CONTACT "the disc-count developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL program development)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME disc-count)
set(CPACK_DEBIAN_PROGRAM_DESCRIPTION
    "Counts the integer points in each of a set of disjoint closed discs
 disc-count reads integer points and pairwise-disjoint closed discs from file.in
 and prints, for each disc in input order, how many of the points it holds.")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME disc-count-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
    "disc-count as a C++20 library: header, static library and CMake package
 The counting and the input reader of disc-count for other programs, through
 <disc_count/disc_count.hpp> and find_package(disc_count).")
include(CPack)

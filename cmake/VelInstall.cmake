# `cmake --install` puts the toolkit, the host libraries it needs, their headers and a CMake
# package under the prefix: find_package(VelToolkit) and VelToolkit::VelToolkit for Qt 5,
# find_package(VelToolkitQt6) and VelToolkitQt6::VelToolkit for Qt 6. Libraries, headers folder
# and package of the two have distinct names, so one prefix holds both.
include(CMakePackageConfigHelpers)

set(VEL_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/${VEL_PACKAGE_NAME})
set(VEL_INSTALLED_TARGETS VelPlatform MvCore TaskScheduler RoxCore VelToolkit VelAutomation)
if(TARGET VelInject)
  list(APPEND VEL_INSTALLED_TARGETS VelInject)
endif()
vel_qt_output_name(${VEL_INSTALLED_TARGETS})

install(TARGETS ${VEL_INSTALLED_TARGETS} EXPORT VelToolkitTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})

foreach(dir platform host/mvcore host/taskscheduler host/roxcore devices toolkit automation
    inject)
  file(GLOB headers ${CMAKE_SOURCE_DIR}/${dir}/*.h)
  install(FILES ${headers} DESTINATION ${VEL_INSTALL_INCLUDEDIR})
endforeach()

install(EXPORT VelToolkitTargets NAMESPACE ${VEL_PACKAGE_NAME}::
  FILE ${VEL_PACKAGE_NAME}Targets.cmake DESTINATION ${VEL_PACKAGE_DIR})
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/VelToolkitConfig.cmake.in
  ${CMAKE_BINARY_DIR}/${VEL_PACKAGE_NAME}Config.cmake INSTALL_DESTINATION ${VEL_PACKAGE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/${VEL_PACKAGE_NAME}ConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/${VEL_PACKAGE_NAME}Config.cmake
  ${CMAKE_BINARY_DIR}/${VEL_PACKAGE_NAME}ConfigVersion.cmake DESTINATION ${VEL_PACKAGE_DIR})

# The Python client and its pytest plugin, beside the libraries: PYTHONPATH=<prefix>/lib/python,
# or `pip install --no-build-isolation <prefix>/lib/python` into a virtual environment.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/python/vel DESTINATION ${CMAKE_INSTALL_LIBDIR}/python
  PATTERN __pycache__ EXCLUDE)
install(FILES ${CMAKE_SOURCE_DIR}/python/pyproject.toml DESTINATION ${CMAKE_INSTALL_LIBDIR}/python)

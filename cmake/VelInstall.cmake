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

# The search path: in the build tree the libraries find each other by the absolute path of
# build/lib, installed beside themselves ($ORIGIN). CMake's own rewrite at install would pad the
# build tree's path with empty entries to make room, and the loader reads an empty entry as the
# current directory. So the libraries are linked with the build tree's path as it stays, and the
# installed copies get $ORIGIN in its place (shorter, so it fits).
if(NOT WIN32 AND CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
  set_target_properties(${VEL_INSTALLED_TARGETS} PROPERTIES
    BUILD_WITH_INSTALL_RPATH ON INSTALL_RPATH "${CMAKE_LIBRARY_OUTPUT_DIRECTORY}")
  foreach(target ${VEL_INSTALLED_TARGETS})
    install(CODE "file(RPATH_CHANGE
      FILE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:${target}>\"
      OLD_RPATH \"${CMAKE_LIBRARY_OUTPUT_DIRECTORY}\" NEW_RPATH \"\\$ORIGIN\")")
  endforeach()
endif()

# The API headers, by name: what the installed example and an application of its own include,
# and what those headers include in turn. Each library's internal headers are in its internal/
# folder and are not installed; the automation server has no API (it starts by itself).
set(VEL_API_HEADERS
  platform/Vel_InputBackend.h
  platform/Vel_InputRecords.h
  platform/Vel_PlatformExport.h
  platform/Vel_RecordingBackend.h
  host/mvcore/Bim_Assert.h
  host/mvcore/MvCoreExport.h
  host/mvcore/Mv_ConnectionDict.h
  host/mvcore/Mv_ConnectionEnvironment.h
  host/mvcore/Mv_ConnectionToModel.h
  host/mvcore/Mv_Interfaces.h
  host/mvcore/Mv_ListenerBase.h
  host/mvcore/Mv_MessageInterface.h
  host/mvcore/Mv_Messages.h
  host/mvcore/Mv_ModelBase.h
  host/mvcore/Mv_NotificationDispatcher.h
  host/mvcore/Mv_Utils.h
  host/mvcore/Mve_SimpleValue.h
  host/mvcore/Mvt_SimpleValue.h
  host/taskscheduler/TaskScheduler.h
  host/taskscheduler/TaskSchedulerExport.h
  host/taskscheduler/TaskSchedulerTask.h
  host/roxcore/RoxCoreExport.h
  host/roxcore/Rox_ActionMatching.h
  host/roxcore/Rox_Application.h
  host/roxcore/Rox_ButtonClickPoint.h
  host/roxcore/Rox_IPointOfInterestFinder.h
  host/roxcore/Rox_LazyTreeWidgetItem.h
  host/roxcore/Rox_MenuBar.h
  host/roxcore/Rox_PointOfInterest.h
  host/roxcore/Rox_RevealButton.h
  host/roxcore/Rox_TreeWidget.h
  host/roxcore/Rox_TreeWidgetItem.h
  host/roxcore/Rox_WindowOrder.h
  devices/Vel_FailureReason.h
  devices/Vel_KeyCodeTables.h
  devices/Vel_KeyboardDevice.h
  devices/Vel_MouseDevice.h
  devices/Vel_ToolkitExport.h
  toolkit/Vel_Accelerators.h
  toolkit/Vel_ActivateWindow.h
  toolkit/Vel_DataModelWait.h
  toolkit/Vel_DragAndDrop.h
  toolkit/Vel_Fill.h
  toolkit/Vel_HierarchyNames.h
  toolkit/Vel_ImageComparison.h
  toolkit/Vel_Inspector.h
  toolkit/Vel_KeyOperations.h
  toolkit/Vel_KeySequence.h
  toolkit/Vel_MenuItemState.h
  toolkit/Vel_Menus.h
  toolkit/Vel_NameResolution.h
  toolkit/Vel_PointerOperations.h
  toolkit/Vel_Recorder.h
  toolkit/Vel_Scheduling.h
  toolkit/Vel_ThreadMouseAction.h
  toolkit/Vel_TreeOperations.h
  toolkit/Vel_Waits.h
  toolkit/Vel_WidgetAddressing.h
  inject/Vel_TestScript.h)
list(TRANSFORM VEL_API_HEADERS PREPEND ${CMAKE_SOURCE_DIR}/)
install(FILES ${VEL_API_HEADERS} DESTINATION ${VEL_INSTALL_INCLUDEDIR})

install(EXPORT VelToolkitTargets NAMESPACE ${VEL_PACKAGE_NAME}::
  FILE ${VEL_PACKAGE_NAME}Targets.cmake DESTINATION ${VEL_PACKAGE_DIR})
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/VelToolkitConfig.cmake.in
  ${CMAKE_BINARY_DIR}/${VEL_PACKAGE_NAME}Config.cmake INSTALL_DESTINATION ${VEL_PACKAGE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/${VEL_PACKAGE_NAME}ConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/${VEL_PACKAGE_NAME}Config.cmake
  ${CMAKE_BINARY_DIR}/${VEL_PACKAGE_NAME}ConfigVersion.cmake DESTINATION ${VEL_PACKAGE_DIR})

# The Python client and its pytest plugin, beside the libraries: PYTHONPATH=<prefix>/lib/python,
# or `pip install <prefix>/lib/python` into a virtual environment (its own backend, no index).
install(DIRECTORY ${CMAKE_SOURCE_DIR}/python/vel DESTINATION ${CMAKE_INSTALL_LIBDIR}/python
  PATTERN __pycache__ EXCLUDE)
install(FILES ${CMAKE_SOURCE_DIR}/python/pyproject.toml DESTINATION ${CMAKE_INSTALL_LIBDIR}/python)
install(FILES ${CMAKE_SOURCE_DIR}/python/_build/vel_backend.py
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/python/_build)

# SPDX-FileCopyrightText: 2026 The Varnel developers
# SPDX-License-Identifier: MIT
# The desktop entry and the icon the desktop shows for it, drawn from the
# program's own picture at build time.
add_executable(varnel_icon ${CMAKE_CURRENT_LIST_DIR}/WriteIcon.cpp)
target_link_libraries(varnel_icon PRIVATE varnel_ui)
set_target_properties(varnel_icon PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
set(VARNEL_ICONS)
foreach(side 48 256)
  set(icon ${CMAKE_BINARY_DIR}/desktop/${side}/varnel.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/desktop/${side}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:varnel_icon> ${side} ${icon}
    DEPENDS varnel_icon VERBATIM)
  list(APPEND VARNEL_ICONS ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${side}x${side}/apps)
endforeach()
add_custom_target(varnel_desktop_icons ALL DEPENDS ${VARNEL_ICONS})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/varnel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

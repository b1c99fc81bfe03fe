# SPDX-FileCopyrightText: 2026 The Varnel developers
# SPDX-License-Identifier: MIT
# Every dialog of the editor. Each talks to its feature through the
# feature's headless interface (cleanup/, prefs/, script/, spell/, about/).
target_sources(varnel_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/About.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AddConv.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AddTag.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BookDetailsForm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FindDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kivSpellerF.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Prefs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RecipesDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScriptStopper.cpp
)
# The script typeface of the About box: Dancing Script Bold (SIL Open Font
# Licence; the licence travels in the font's own name table) from Debian's
# fonts-dancingscript, built into the program as a Qt resource. Without the
# package the box falls back to a bold italic serif.
find_file(VARNEL_SCRIPT_FONT DancingScript-Bold.otf
  PATHS /usr/share/fonts/opentype/dancingscript NO_DEFAULT_PATH)
if(VARNEL_SCRIPT_FONT)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/ScriptFont.qrc.in
    ${CMAKE_BINARY_DIR}/generated/about/ScriptFont.qrc @ONLY)
  target_sources(varnel_ui PRIVATE ${CMAKE_BINARY_DIR}/generated/about/ScriptFont.qrc)
  set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/About.cpp
    APPEND PROPERTY COMPILE_DEFINITIONS VARNEL_SCRIPT_FONT_RESOURCE)
endif()

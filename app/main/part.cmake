# SPDX-FileCopyrightText: 2026 The Varnel developers
# SPDX-License-Identifier: MIT
target_sources(varnel_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AnsiCodec.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Application.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FileCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainForm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MenuLayout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RecipeCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SearchCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SpellCheck.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Session.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextBoxAdapter.cpp
)

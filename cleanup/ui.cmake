# SPDX-FileCopyrightText: 2026 The Varnel developers
# SPDX-License-Identifier: MIT
# The clean-up commands' dialogs: Add Conversion, Find and Replace.
target_sources(varnel_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AddConv.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FindDialog.cpp
)

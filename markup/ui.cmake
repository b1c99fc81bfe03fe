# SPDX-FileCopyrightText: 2026 The Varnel developers
# SPDX-License-Identifier: MIT
target_sources(varnel_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AnsiCodec.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HtmlView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RtfView.cpp
)

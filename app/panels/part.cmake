# SPDX-FileCopyrightText: 2026 The Varnel developers
# SPDX-License-Identifier: MIT
# The views beside the editor: the HTML preview and the rich-text view,
# fed by the headless renderers and the RTF reader (formats/, markup/), and
# the results panels of Reflow Book (cleanup/Reflow.h's report) and of the
# checks (checks/).
target_sources(varnel_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ChecksPanel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HtmlView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReflowPanel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RtfView.cpp
)

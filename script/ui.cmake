# SPDX-FileCopyrightText: 2026 The Varnel developers
# SPDX-License-Identifier: MIT
# The Qt half of the script host: the Stop box of a long-running script.
target_sources(varnel_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ScriptStopper.cpp
)

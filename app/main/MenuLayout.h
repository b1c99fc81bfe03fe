// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// The menu bar and tool bar as data: which command each item runs and the
// caption the menu shows for it (its "&" letter may differ from the
// command's own caption).

#include <span>

namespace varnel {

struct MenuItem {
    // Action name; nullptr for a separator; "" for a submenu.
    const char* action;
    const char* caption;
    // Items of a submenu.
    std::span<const MenuItem> submenu = {};
};

struct Menu {
    const char* caption;
    std::span<const MenuItem> items;
};

std::span<const Menu> MenuBarLayout();

// Action names of the tool bar, left to right; nullptr for a separator.
std::span<const char* const> ToolBarLayout();

}  // namespace varnel

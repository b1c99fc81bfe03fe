// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QIcon>

namespace varnel {

QIcon CommandPicture(int index);
QIcon ProgramIcon();

}  // namespace varnel

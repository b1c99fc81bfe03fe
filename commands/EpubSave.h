// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// Saving a document as an EPUB book, for the editor and varnel-batch alike:
// the markup the EPUB format (formats/EpubFile.h) cannot read by itself,
// since it lives in markup/, above formats/: the tag table's text marks as
// Text 2 Html converts them, and RTF's control words stripped.

#include "core/Settings.h"
#include "formats/EpubFile.h"

namespace varnel {

// Sets `info`'s convertMarks (the tag table of `settings`, which must
// outlive `info`'s use) and stripRtf (StripRtf).
void SetEpubMarkup(EpubInfo& info, const TConfig& settings);

}  // namespace varnel

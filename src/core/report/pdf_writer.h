// A small PDF writer for page models: texts in the standard Helvetica faces (WinAnsi
// encoding), lines and rectangles; pictures are drawn as their frame. No font files needed.
#pragma once

#include <string>

#include "base/error.h"
#include "report/page.h"

namespace lomira {

// The PDF file of a document as bytes (PDF 1.4, one page object per page).
std::string PdfBytes(const TPageDocument& document);

// Writes the PDF atomically: an existing file is replaced only when the new one is complete.
TResult<void> WritePdf(const TPageDocument& document, const std::string& path);

}  // namespace lomira

// Reading back printed PDF files with the poppler command-line tools.
#pragma once

#include <QString>

// The text of a PDF (pdftotext -layout) with ligatures undone, or an empty string when it
// cannot be read.
QString PdfText(const QString &pdf);
// A field of pdfinfo's output ("Pages", "Title"), trimmed; empty when missing.
QString PdfInfo(const QString &pdf, const QString &field);
// Renders one page (1-based) to pngPath at the given resolution; true on success.
bool RenderPdfPage(const QString &pdf, int page, const QString &pngPath, int dpi = 60);
// Copies a rendered sample into the folder named by DORV_PRINT_SAMPLES, when that is set, for a
// look at it outside the test.
void KeepSample(const QString &file);

// Paints the core's page model: one painter for the preview, the printer and PDF files.
#pragma once

#include <QRectF>

#include "report/page.h"

class QPainter;
class QPagedPaintDevice;

namespace lomira::gui {

// Paints a page into target (device coordinates), the page's millimetres stretched over it.
void paintPage(QPainter& painter, const TPage& page, const QRectF& target);

// Paints every page of the document on a paged device (printer, QPdfWriter), one device page
// per document page, each stretched over the device's printable area; pages from..to
// (1-based, 0 = all). False when the painter cannot begin.
bool paintDocument(QPagedPaintDevice& device, const TPageDocument& document, int from = 0,
                   int to = 0);

}  // namespace lomira::gui

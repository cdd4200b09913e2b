/*
 * Writes the chart to a PNG or PDF file by painting it through ChartPlot::PaintChart, onto an
 * image or a page sized from the plot's widget size. Both write through QSaveFile, so nothing
 * replaces the named file until commit succeeds. Any failing step returns false through Fail with
 * its reason.
 */
#include "ui/chart/ChartSave.h"

#include <QCoreApplication>
#include <QImage>
#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include "base/Version.h"
#include "ui/chart/ChartPlot.h"

namespace {
// Points a screen pixel takes in the PDF (at 96 pixels an inch).
constexpr double PointsPerPixel = 0.75;

// The context lupdate files these texts under.
struct Words {
    Q_DECLARE_TR_FUNCTIONS(ChartSave)
};

// Sets error only when the caller passed one, and returns false so that each failure is a single
// return statement.
bool Fail(QString *error, const QString &why) {
    if (error) *error = why;
    return false;
}
}  // namespace

bool SaveChartPng(ChartPlot &plot, const QString &path, QString *error) {
    const qreal ratio = plot.devicePixelRatioF();
    // The image is in device pixels, e.g. an 800x400 widget at ratio 1.5 gives 1200x600. With the
    // ratio set on the image, PaintChart still works in the widget's 800x400 logical pixels.
    QImage image((QSizeF(plot.size()) * ratio).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    {
        // The painter is scoped so that it ends before the image is written.
        QPainter painter(&image);
        plot.PaintChart(painter, QRectF(QPointF(0, 0), QSizeF(plot.size())));
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return Fail(error, file.errorString());
    QImageWriter writer(&file, "png");
    if (!writer.write(image)) return Fail(error, writer.errorString());
    if (!file.commit()) return Fail(error, file.errorString());
    return true;
}

bool SaveChartPdf(ChartPlot &plot, const QString &path, QString *error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return Fail(error, file.errorString());
    QPdfWriter pdf(&file);
    pdf.setTitle(Words::tr("Dorv Meter Chart"));
    pdf.setCreator(QStringLiteral("Dorv Meter ") + QLatin1String(ProductVersionText));
    // The page is the plot's size times 0.75 points, e.g. 800x400 pixels give 600x300 pt.
    // ExactMatch keeps that size instead of a near standard paper size.
    pdf.setPageSize(QPageSize(QSizeF(plot.size()) * PointsPerPixel, QPageSize::Point, QString(),
                              QPageSize::ExactMatch));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(&pdf)) return Fail(error, Words::tr("the PDF could not be started"));
    const QRect page = pdf.pageLayout().paintRectPixels(pdf.resolution());
    plot.PaintChart(painter, QRectF(0, 0, page.width(), page.height()));
    if (!painter.end()) return Fail(error, Words::tr("the PDF could not be finished"));
    if (!file.commit()) return Fail(error, file.errorString());
    return true;
}

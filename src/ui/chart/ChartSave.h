// The chart saved as shown: a PNG image of the plot at its size on screen, or a one-page PDF of
// the same proportions, both drawn through ChartPlot::PaintChart as printing is. The file takes
// its name only once it is complete.
#pragma once

#include <QString>

class ChartPlot;

// Each returns false, with the reason in error, when the file could not be written.
bool SaveChartPng(ChartPlot &plot, const QString &path, QString *error);
bool SaveChartPdf(ChartPlot &plot, const QString &path, QString *error);
